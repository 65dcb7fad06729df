"""One row of the desktop table: the same checks on every desktop run_e2e.py --desktop
starts (openbox, xfwm4, icewm, fluxbox, i3, mutter and kwin on X11; mutter, GNOME Shell,
kwin_wayland and weston with the program on their Xwayland or a Wayland client of
theirs). Window managers place and size windows as they like: the checks look for the
program's window where the window manager put it, in the picture the desktop shows (a
compositor's own, read on the Xvfb it draws into)."""

import os
import time

from PIL import Image, ImageChops

from harness import (SCREEN_SIZE, STEP_TIMEOUT, Case, Config, _runs, keep_pictures, lit_fraction,
                     textured_cube_at, wait_for)

# From the start to the cube on screen: generous, for a loaded machine with two cores
# running other tests beside this one. How fast the first frame comes is measured by
# bench/run.sh --only desktops, not here.
FIRST_FRAME_TIMEOUT = 15.0
# Full screen letterboxes an 800 x 600 frame on the 1280 x 1024 screen: 32 rows of black
# above and below, where a panel left over the window would show.
BAR_ROWS = 28
# A screenshot is what the screen showed when it was taken: the same pixels, but for
# this many (a colour conversion's rounding, a pointer that moved).
SCREENSHOT_DIFFERENT_PIXELS = 200
# The pointer is no part of a screenshot (on Windows neither: the front buffer has
# none), but a compositor may draw it into its own picture (weston 14 does): this much
# of the screen right and below its hot spot, and a little left and above, is not
# compared.
POINTER_REACH = 48
POINTER_BACK = 8
SCREENSHOT_BYTES = 54 + 3 * SCREEN_SIZE[0] * SCREEN_SIZE[1]  # 24 bits, rows need no padding
KEPT_PICTURES = 12  # of the desktop, taken while screenshots are written
F12_ATTEMPTS = 3


class DesktopRow(Case):

    group = "wm"
    desktops = None  # every desktop

    def test_window_screenshot_wireframe_f4_and_a_key_during_a_rebuild(self):
        run = self.start(b"fullscreen=n\n")
        started = time.monotonic()
        self.wait_program_window(run, full_screen=False)
        run.wait_cube(timeout=FIRST_FRAME_TIMEOUT)
        self.assertLess(time.monotonic() - started, FIRST_FRAME_TIMEOUT + 1.5)

        with self.subTest("F12 in a window"):
            self.check_windowed_screenshot(run)
        with self.subTest("P held"):
            self.check_wireframe(run)
        for switch in range(4):
            full_screen = switch % 2 == 0
            with self.subTest("F4", to_full_screen=full_screen, time=switch // 2 + 1):
                old = run.window[0]
                run.press("F4")
                # A new window: the old one may pass through the new one's state
                # while its device lets go. (A Wayland client's windows have no ids
                # to tell them apart: old is None.)
                self.wait_program_window(run, full_screen, replacing=old)
                run.wait_cube()
                if full_screen:
                    self.check_covers_everything(run)
        with self.subTest("Esc during a rebuild"):
            # Esc a moment after F4, while window and device are rebuilt: it must
            # reach the new window and end the program.
            run.focus()
            self.server.run(["xdotool", "keydown", "F4", "sleep", "0.08", "keyup", "F4",
                             "sleep", "0.15", "keydown", "Escape", "sleep", "0.3",
                             "keyup", "Escape"])
            self.assertEqual(run.exit_code(), 0)

    def test_close_button_ends_with_exit_code_0(self):
        run = self.start(b"fullscreen=n\n")
        wid, _info = self.wait_program_window(run, full_screen=False)
        run.wait_cube(timeout=FIRST_FRAME_TIMEOUT)
        if wid is None:
            # A Wayland client's title bar (libdecor's, drawn by SDL, or the
            # compositor's own) is in the compositor's picture only: its close
            # button is found there and clicked, as a user would.
            # Found the same in two pictures a moment apart: a compositor that
            # animates a new window (GNOME Shell zooms it in) has it in place.
            def settled_button():
                first = close_button(self.server.grab(), run.client_box())
                time.sleep(0.3)
                picture = self.server.grab()
                found = close_button(picture, run.client_box())
                return (found if found is not None and found == first else None), picture

            button, picture = settled_button()
            deadline = time.monotonic() + STEP_TIMEOUT
            while button is None and time.monotonic() < deadline:
                button, picture = settled_button()
            if button is None:
                self.fail("no close button found above the frame at %s (%s)"
                          % (run.client_box(), ", ".join(keep_pictures("title", picture))))
            # One click: a program that lets the first close request go is at fault.
            self.server.desktop.click(*button)
            if not run.ended_within(STEP_TIMEOUT):
                self.fail("the program did not end within %.0f s of a click at %s, on the "
                          "close button of the title bar above its frame at %s (%s)"
                          % (STEP_TIMEOUT, button, run.client_box(),
                             ", ".join(keep_pictures("close", picture))))
            self.assertEqual(run.exit_code(), 0)
            return
        supported = self.server.run(["xprop", "-root", "_NET_SUPPORTED"], check=False).stdout
        if "_NET_CLOSE_WINDOW" in supported:
            self.server.run(["wmctrl", "-i", "-c", wid])  # the window manager closes it
        else:
            # weston's window manager takes no close request from other clients: what
            # its close button sends, sent directly.
            self.server.run([Config.probe, "close", wid])
        self.assertEqual(run.exit_code(), 0)

    # --- the checks ----------------------------------------------------------------

    def wait_program_window(self, run, full_screen, replacing=None):
        width, height = SCREEN_SIZE
        if full_screen:
            def placed(info):
                return (info["x"], info["y"], info["width"], info["height"]) == (0, 0, width, height)
            what = "the program's window covering the screen"
        else:
            def placed(info):
                # Where the window manager put it, wholly on screen, at a size of its
                # choosing no larger than the screen: never the full screen's.
                return (info["width"], info["height"]) != (width, height) and info["x"] >= 0 \
                    and info["y"] >= 0 and info["width"] >= 200 and info["height"] >= 150
            what = "the program's window"
        if replacing is not None:
            return run.wait_window(
                lambda info: placed(info) and run_window_is_new(self.server, info, replacing),
                what=what + " (a new one)")
        return run.wait_window(placed, what=what)

    def check_windowed_screenshot(self, run):
        """F12 held writes a screenshot every frame. One of them is, pixel for pixel,
        what the desktop showed at one of the moments it was looked at meanwhile: the
        whole screen where the program can read it; else black but for its own frame,
        where the desktop shows that frame or, on Wayland itself (which tells no
        client where its window is), at the top left."""
        frame = run.client_box()
        at = frame
        if self.server.wayland_client:
            at = (0, 0, frame[2] - frame[0], frame[3] - frame[1])

        def expected(picture):
            if self.server.readable_screen:
                return picture
            shot = Image.new("RGB", SCREEN_SIZE)
            shot.paste(picture.crop(frame), at[:2])
            return shot

        pointer = self.server.desktop_pointer()
        ignored = (pointer[0] - POINTER_BACK, pointer[1] - POINTER_BACK,
                   pointer[0] + POINTER_REACH, pointer[1] + POINTER_REACH)
        best = None
        seen = 0
        # A slow machine looks at the desktop a few times only while F12 is held, and
        # may catch no moment a screenshot was taken of: F12 again, up to a few times,
        # each time the new screenshots against the new pictures.
        for attempt in range(F12_ATTEMPTS):
            pictures = self.pictures_with_f12_held(run)
            every = screenshots(run.directory)
            shots, seen = every[seen:], len(every)
            if attempt == 0:
                first = Image.open(shots[0]).convert("RGB")
                self.assertEqual(first.size, SCREEN_SIZE)
                self.assertTrue(
                    textured_cube_at(first, ((at[0] + at[2]) // 2, (at[1] + at[3]) // 2)),
                    "no cube in the screenshot at the centre of %s" % (at,))
            for path in shots:
                shot = Image.open(path).convert("RGB")
                for picture in pictures:
                    changed = different_pixels(shot, expected(picture), ignored)
                    if best is None or changed < best[0]:
                        best = (changed, path, picture)
                if best[0] < SCREENSHOT_DIFFERENT_PIXELS:
                    return
        evidence = ", ".join(keep_pictures("f12", expected(best[2])))
        self.fail("in %d holds of F12, none of the screenshots was what the desktop showed "
                  "at one of the moments meanwhile (the last: %d screenshots, %d moments): the "
                  "nearest, %s, differs in %d pixels from %s (frame at %s on the screen, %s in "
                  "the screenshot; the pointer at %s not compared)"
                  % (F12_ATTEMPTS, len(shots), len(pictures), best[1], best[0], evidence, frame,
                     at, ignored))

    def pictures_with_f12_held(self, run):
        """Pictures of the desktop taken with F12 held, until the program has written
        a few screenshots and the desktop has been looked at a few times since the
        first; F12 up, once the program is done writing."""
        pictures = []
        before = len(screenshots(run.directory))
        run.focus()
        self.server.run(["xdotool", "keydown", "F12"])
        try:
            def enough():
                written = len(screenshots(run.directory, complete=False)) - before
                if written:
                    pictures.append(self.server.grab())
                    del pictures[:-KEPT_PICTURES]  # a slow writer: the latest are enough
                return written >= 3 and len(pictures) >= 4
            wait_for(enough, what="screenshots with F12 held")
        finally:
            self.server.run(["xdotool", "keyup", "F12"])
        last = []

        def done():
            names = screenshots(run.directory, complete=False)
            settled = names == last and names == screenshots(run.directory)
            last[:] = names
            return settled
        wait_for(done, interval=0.3, what="the program to finish its screenshots")
        return pictures

    def check_wireframe(self, run):
        box = run.client_box()
        solid = max(lit_fraction(self.server.grab(), box) for _ in range(3))
        run.focus()
        self.server.run(["xdotool", "keydown", "p"])
        try:
            wireframe = wait_for(
                lambda: (lambda f: f if f < solid * 0.6 else None)(
                    lit_fraction(self.server.grab(), box)),
                what="the wireframe (lit fraction below %.2f)" % (solid * 0.6))
        finally:
            self.server.run(["xdotool", "keyup", "p"])
        self.assertGreater(wireframe, 0.002, "nothing drawn with P held")

    def check_covers_everything(self, run):
        # The program asks and goes on: the window manager sets the state, and stops
        # drawing its panels, when it gets to it. (A Wayland client's state is between
        # it and the compositor: the picture tells.)
        wid = run.window[0]
        if wid is not None:
            wait_for(lambda: "_NET_WM_STATE_FULLSCREEN" in self.server.window_property(
                wid, "_NET_WM_STATE"), what="the window manager's full-screen state on the window")
        else:
            # A Wayland client's full-screen window may have grown under a pointer at
            # rest (one toplevel, made full screen): GNOME Shell, nested on the Xvfb,
            # then draws a pointer at its output's top-left corner, in the bar, until
            # the pointer next moves. Moved to where no check looks, as a person's
            # hand would move it.
            self.server.desktop.park_pointer()
        width, height = SCREEN_SIZE
        bars = ((0, 0, width, BAR_ROWS), (0, height - BAR_ROWS, width, height))

        def lit_bars():
            picture = self.server.grab()
            return [bar for bar in bars if lit_fraction(picture, bar) >= 0.001]
        wait_for(lambda: not lit_bars(), what="nothing over the full-screen window in the "
                 "letterbox bars %s" % (bars,))


TITLE_BAR_MAX = 60  # rows above the frame a title bar may take
GLYPH_CONTRAST = 60  # how far a button's glyph is from the title bar's own colour


def close_button(picture, frame):
    """The centre of the close button on the title bar above frame (the client area),
    or None: the title bar is the run of rows above the frame whose left end has the
    colour of the row just above it; the close button is the rightmost glyph on it."""
    left, top, right, _bottom = frame
    colour = picture.getpixel((left + 4, top - 1))
    bar_top = top - 1
    while bar_top > 0 and top - bar_top < TITLE_BAR_MAX and \
            picture.getpixel((left + 4, bar_top - 1)) == colour:
        bar_top -= 1
    if top - bar_top < 12:
        return None

    def glyph(x, y):
        return sum(abs(a - b) for a, b in zip(picture.getpixel((x, y)), colour)) > GLYPH_CONTRAST

    # The border's or shadow's last columns aside: from a little inside the right edge.
    columns = [any(glyph(x, y) for y in range(bar_top + 2, top - 2))
               for x in range(left, right - 2)]
    runs = [(start, end) for start, end in _runs(columns) if end - start >= 4]
    if not runs:
        return None
    start, end = runs[-1]
    rows = [y for y in range(bar_top, top)
            if any(glyph(x, y) for x in range(left + start, left + end))]
    return (left + (start + end) // 2, (rows[0] + rows[-1]) // 2)


def run_window_is_new(server, info, old):
    """True when the viewable program window with this geometry is not the old one."""
    for wid, other in server.program_windows():
        if other == info:
            return wid != old
    return False


def screenshots(directory, complete=True):
    """The screenshots in directory, in the order written; complete: only those
    written whole."""
    names = sorted(name for name in os.listdir(directory)
                   if name.startswith("screen") and name.endswith(".bmp"))
    paths = [os.path.join(directory, name) for name in names]
    if complete:
        paths = [path for path in paths if os.path.getsize(path) >= SCREENSHOT_BYTES]
    return paths


def different_pixels(first, second, ignored=None):
    """How many pixels differ, those in the box ignored aside."""
    difference = ImageChops.difference(first, second).convert("L")
    if ignored is not None:
        difference.paste(0, ignored)
    return difference.point(lambda v: 255 if v > 24 else 0).histogram()[255]

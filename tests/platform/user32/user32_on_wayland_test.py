#!/usr/bin/python3
"""The user32 half on native Wayland (SDL_VIDEODRIVER=wayland), on a compositor that
draws no title bars itself, started headless on a private Xvfb:

  user32_on_wayland_test.py --probe build/tests/user32_rebuild_probe --compositor weston

The probe's window is rebuilt as the program's F4 rebuilds it, windowed and full screen
in turn, many times, with keys and pointer motion arriving during each rebuild: every
rebuild must show its window, alone on the screen (none of an old one left beside it),
each new window must hear what Windows tells a new one and the old one its WM_DESTROY
(the probe checks), every key pressed during a rebuild must reach the probe, and the
probe must live through them all. Each decorated
window must have a title bar drawn around it (by libdecor, on the client's side) whose
close button ends the probe with 0; full screen must cover the whole output.

The compositor draws its output into an X window of the Xvfb, so the Xvfb's screen is
what a person would see. A compositor that does not start fails the test, with what it
logged: the install step installs both.
"""

import argparse
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from PIL import ImageChops, ImageGrab

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import desktops  # noqa: E402
import polling  # noqa: E402
import x_server  # noqa: E402

REBUILDS = 24
# The compositor's output, an X window at the Xvfb's top-left, leaves rows of the Xvfb
# below it: a pointer that never entered that window from outside (it was there when
# the window came) is not always passed on by weston.
OUTPUT_SIZE = (desktops.SCREEN_SIZE[0], desktops.SCREEN_SIZE[1] - 64)
CLIENT_SIZE = (640, 480)  # the probe's client area when windowed
MAGENTA = (255, 0, 255)  # what the probe draws
STEP_TIMEOUT = 20.0
SOCKET = "velmorin-native"
# Pixels further apart than this (summed over the channels) are told apart.
DISTINCT = 96


class NativeCompositor(desktops.Desktop):
    """A Wayland compositor drawing into an Xvfb window, without Xwayland: its clients
    are native Wayland ones. As in the desktop table's compositor rows, the window
    leaves room for the pointer outside it (OUTPUT_SIZE); started as the table starts
    a window manager (kind "x11"), so the test finds that window itself."""

    def launch(self):
        self.spawn(self.argv(), self.compositor_env(), "compositor.log")
        socket = os.path.join(self.runtime_dir, SOCKET)
        self._wait(lambda: self._check_alive(self.name) or os.path.exists(socket),
                   "%s's Wayland socket" % self.name)

    def compositor_env(self):
        return self._x_env(self.host_display)

    def client_env(self):
        env = self._x_env(self.host_display)
        del env["DISPLAY"]
        env.update(WAYLAND_DISPLAY=SOCKET, SDL_VIDEODRIVER="wayland")
        return env


class Weston(NativeCompositor):
    name = "weston"
    packages = ("weston",)

    def commands(self):
        return ["weston"]

    def argv(self):
        return ["weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + SOCKET,
                "--width=%d" % OUTPUT_SIZE[0], "--height=%d" % OUTPUT_SIZE[1],
                "--idle-time=0"]


class Mutter(NativeCompositor):
    name = "mutter"
    packages = ("mutter", "dbus")

    def commands(self):
        return ["dbus-run-session", "mutter"]

    def compositor_env(self):
        env = NativeCompositor.compositor_env(self)
        env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = "%dx%d" % OUTPUT_SIZE
        return env

    def argv(self):
        return ["dbus-run-session", "--", "mutter", "--nested", "--wayland", "--no-x11",
                "--wayland-display=" + SOCKET, "--sm-disable"]


COMPOSITORS = {kind.name: kind for kind in (Weston, Mutter)}


class Config:
    probe = None
    compositor = None


def magenta_box(picture):
    """The bounding box of the probe's colour on the screen, and whether it fills it
    (but for the pointer, which a nested compositor draws into its output); (None,
    False) where none shows."""
    bands = [band.point(lambda v, want=want: 255 if v == want else 0)
             for band, want in zip(picture.split(), MAGENTA)]
    mask = ImageChops.multiply(ImageChops.multiply(bands[0], bands[1]), bands[2])
    box = mask.getbbox()
    if box is None:
        return None, False
    area = (box[2] - box[0]) * (box[3] - box[1])
    return box, mask.crop(box).histogram()[255] >= area - 32 * 32


def distance(first, second):
    return sum(abs(a - b) for a, b in zip(first, second))


def dominant(pixels):
    """The commonest colour of a run of pixels and the share it has."""
    counts = {}
    for pixel in pixels:
        counts[pixel] = counts.get(pixel, 0) + 1
    colour = max(counts, key=counts.get)
    return colour, counts[colour] / len(pixels)


def close_button(picture, background, box):
    """Where the close button of the title bar above the client area box is; raises
    AssertionError saying what is missing. The bar is the run of rows above the client
    area, as wide as it, that are mostly one colour, which is not what the compositor
    showed there before the window came; the button, the marks at its right end."""
    left, top, right, _bottom = box
    width = right - left
    rows = []
    for y in range(top - 1, max(-1, top - 64), -1):
        row = [picture.getpixel((x, y)) for x in range(left, right)]
        colour, share = dominant(row)
        if share < 0.6 or (rows and distance(colour, rows[0][1]) > 8):
            break
        rows.append((y, colour))
    assert len(rows) >= 12, "no title bar above the window at %s: %d uniform rows" % (
        box, len(rows))
    bar_colour = rows[0][1]
    bar_top = rows[-1][0]
    band = (left, bar_top, right, top)
    changed = ImageChops.difference(picture.crop(band), background.crop(band)).convert("L")
    changed = changed.point(lambda v: 255 if v > DISTINCT // 6 else 0).histogram()[255]
    assert changed > 0.9 * width * (top - bar_top), (
        "the rows above the window at %s are the compositor's own: %d of their pixels changed"
        % (box, changed))
    marks = [(x, y) for y in range(bar_top, top) for x in range(right - 28, right)
             if distance(picture.getpixel((x, y)), bar_colour) > DISTINCT]
    assert len(marks) >= 8, "no close button at the right of the title bar above %s" % (box,)
    return sum(x for x, _ in marks) // len(marks), sum(y for _, y in marks) // len(marks)


class ProbeRun:
    """The probe on the compositor, its lines read as they come."""

    def __init__(self, compositor):
        # What it says on standard error, for the messages (a pipe left unread could
        # fill up and stop it).
        self.errors = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen([Config.probe], env=compositor.client_env(),
                                        stdout=subprocess.PIPE, stderr=self.errors, text=True)
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())
        self.lines.put(None)

    def expect(self, line):
        try:
            got = self.lines.get(timeout=STEP_TIMEOUT)
        except queue.Empty:
            raise AssertionError("the probe did not say %r within %.0f s%s" % (
                line, STEP_TIMEOUT, self.said()))
        if got is None:
            raise AssertionError("the probe ended (exit %s) before saying %r%s" % (
                self.process.wait(STEP_TIMEOUT), line, self.said()))
        assert got == line, "the probe said %r, not %r" % (got, line)

    def assert_alive(self):
        code = self.process.poll()
        if code is not None:
            raise AssertionError("the probe ended with %s%s" % (code, self.said()))

    def said(self):
        """The end of what the probe wrote on standard error, for a message."""
        self.errors.seek(0)
        text = self.errors.read()[-2000:].strip()
        return "; it wrote: " + text if text else ""

    def exit_code(self):
        try:
            return self.process.wait(STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self.reader.join(10)
        self.process.stdout.close()
        self.errors.close()


class NativeWaylandTest(unittest.TestCase):
    def setUp(self):
        self.compositor = COMPOSITORS[Config.compositor]().start()
        self.addCleanup(self.compositor.stop)
        self.background = polling.wait_for(self.settled_picture, STEP_TIMEOUT, 0.1,
                                           "the compositor's picture of its empty desktop")
        output = polling.wait_for(self.output_window, STEP_TIMEOUT, 0.1,
                                  "the compositor's window on the Xvfb")
        # The compositor hears the keyboard and the pointer through its window. The X
        # focus goes to it once, before any client: weston may lose the keyboard focus
        # of a client for good when the X focus changes under it. The pointer then
        # enters it from outside (see OUTPUT_SIZE).
        self.run_tool("xdotool", "windowfocus", "--sync", output)
        self.run_tool("xdotool", "mousemove", str(OUTPUT_SIZE[0] // 2), str(OUTPUT_SIZE[1] + 32),
                      "sleep", "0.1", "mousemove", str(OUTPUT_SIZE[0] // 2),
                      str(OUTPUT_SIZE[1] // 2))

    def run_tool(self, *argv):
        return subprocess.run(list(argv), env=self.compositor.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, timeout=STEP_TIMEOUT)

    def grab(self):
        return ImageGrab.grab(xdisplay=self.compositor.host_display).convert("RGB")

    def settled_picture(self):
        """What the compositor shows, once it shows something and stays with it."""
        first = self.grab()
        time.sleep(0.3)
        second = self.grab()
        if first.getbbox() is None or ImageChops.difference(first, second).getbbox() is not None:
            return None
        return second

    def output_window(self):
        def run(argv, check=False):
            return subprocess.run(argv, env=self.compositor.env(), stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, timeout=STEP_TIMEOUT,
                                  check=check)

        def wait(condition, what):
            return polling.wait_for(condition, STEP_TIMEOUT, 0.1, what)

        outputs = [wid for wid, _name, w, h, _x, _y in x_server.window_tree(run, wait)
                   if (w, h) == OUTPUT_SIZE]
        return outputs[0] if len(outputs) == 1 else None

    def wait_shown(self, probe, fullscreen):
        """The build on the screen, once all of it shows: full screen, the box of the
        output; windowed, where the close button of its title bar is."""
        expected = OUTPUT_SIZE if fullscreen else CLIENT_SIZE
        missing = ["nothing of the probe on the screen"]

        def shown():
            probe.assert_alive()
            picture = self.grab()
            box, filled = magenta_box(picture)
            if box is None or not filled or (box[2] - box[0], box[3] - box[1]) != expected:
                missing[0] = "the probe's colour covers %s, filled: %s" % (box, filled)
                return None
            if fullscreen:
                return box
            try:
                return close_button(picture, self.background, box)
            except AssertionError as what:  # the title bar may come a frame later
                missing[0] = str(what)
                return None

        kind = ("in full screen" if fullscreen
                else "as a %d x %d window with a title bar" % CLIENT_SIZE)
        return polling.wait_for(shown, STEP_TIMEOUT, 0.1, "the probe %s on the screen" % kind,
                                evidence=lambda: ": %s%s" % (missing[0], self.evidence()))

    def evidence(self):
        """Where the screen's picture at a failed wait went, for the message."""
        handle, path = tempfile.mkstemp(prefix="velmorin-wayland-", suffix=".png")
        os.close(handle)
        self.grab().save(path)
        return " (the screen then: %s)" % path

    def test_rebuilds_keep_the_title_bar_and_the_close_button(self):
        probe = ProbeRun(self.compositor)
        self.addCleanup(probe.stop)
        probe.expect("built 0 windowed")
        close = self.wait_shown(probe, False)
        inside = (close[0] - 100, close[1] + 100)
        for build in range(1, REBUILDS + 1):
            fullscreen = build % 2 == 1
            self.run_tool("xdotool", "keydown", "r", "sleep", "0.06", "keyup", "r")
            # Input while the old window goes and the new one comes.
            self.run_tool("xdotool", "mousemove", str(inside[0]), str(inside[1]),
                          "keydown", "a", "mousemove", str(inside[0] - 30), str(inside[1] + 20),
                          "keyup", "a")
            probe.expect("built %d %s" % (build, "fullscreen" if fullscreen else "windowed"))
            shown = self.wait_shown(probe, fullscreen)
            if fullscreen:
                self.assertEqual(shown, (0, 0) + OUTPUT_SIZE)
            else:
                close = shown
        # Straight onto the button: mutter does not always pass on motion that follows.
        self.run_tool("xdotool", "mousemove", str(close[0]), str(close[1]), "sleep", "0.2",
                      "click", "1")
        probe.expect("keys A %d" % REBUILDS)
        self.assertEqual(probe.exit_code(), 0,
                         "the close button did not end the probe with 0" + probe.said())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--compositor", choices=sorted(COMPOSITORS), required=True)
    args, rest = parser.parse_known_args()
    Config.probe = os.path.abspath(args.probe)
    Config.compositor = args.compositor
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and not result.skipped else 1)


if __name__ == "__main__":
    main()

"""Drives the real program on a private X server, the way a person would.

Everything waits for a condition with a time-out; fixed sleeps are only used where a
person would pause too (a key held down, a second before the first key).
"""

import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageChops, ImageGrab

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import desktops  # noqa: E402
import polling  # noqa: E402
from pictures import distinct_colours  # noqa: E402
import x_server  # noqa: E402

SCREEN_SIZE = (1280, 1024)
WINDOW_TITLE = "Velmorin"
CLIENT_ORIGIN = (20, 30)

# Generous: the suite must pass on a machine busy with other tests.
START_TIMEOUT = 30.0
STEP_TIMEOUT = 20.0
DIALOG_READ_TIMEOUT = 10.0  # a box with the wrong words never reads right: no need of more


class Config:
    """Set once by run_e2e.py."""

    program = None
    probe = None
    message_box = None  # shows the stand-in's MessageBoxA: the reference dialogs
    server = None  # the XServer of the group being run
    data_dir = None
    picture_reference = None  # draws the frame the program should show
    picture_hold = None  # the preload that holds the program on a frame
    images_dir = None  # where the README's pictures go, or None


def wait_for(condition, timeout=STEP_TIMEOUT, interval=0.05, what="condition"):
    """polling.wait_for with this suite's step and a picture of the screen on timeout."""
    return polling.wait_for(condition, timeout, interval, what, evidence=_evidence)


def _evidence():
    """Saves what the screen showed when a wait failed; returns where, for the message."""
    server = Config.server
    if server is None or server.xvfb is None:
        return ""
    try:
        picture = server.grab()
    except Exception:  # the evidence is a courtesy; never hide the real failure
        return ""
    paths = keep_pictures("timeout", picture)
    return " (the screen then: %s)" % paths[0] if paths else ""


def keep_pictures(what, *pictures):
    """Saves pictures for a look after a failure, as velmorin-e2e-WHAT-*.png in the
    temporary directory; returns their paths (none where saving failed: the evidence
    is a courtesy, and must never hide the real failure)."""
    paths = []
    try:
        for picture in pictures:
            handle, path = tempfile.mkstemp(prefix="velmorin-e2e-%s-" % what, suffix=".png")
            os.close(handle)
            picture.save(path)
            paths.append(path)
    except Exception:
        pass
    return paths


class XServer:
    """A private Xvfb with a black root window, optionally under openbox, or one of the
    desktops of tests/support/desktops.py (start() raises desktops.StartFailed where
    it does not start); xvfb_args go on the private Xvfb's command line."""

    def __init__(self, window_manager=False, desktop=None, xvfb_args=()):
        self.window_manager = window_manager
        self.desktop_name = desktop
        self.desktop = None
        self.xvfb_args = tuple(xvfb_args)
        self.xvfb = None
        self.openbox = None
        self.display = None

    @property
    def readable_screen(self):
        """The program can read the screen (for its screenshots)."""
        return self.desktop is None or self.desktop.readable_screen

    @property
    def wayland_client(self):
        """The program runs as a Wayland client: it has no X window to look for."""
        return self.desktop is not None and self.desktop.kind == "wayland"

    def start(self):
        if self.desktop_name:
            self.desktop = desktops.start(self.desktop_name)
            self.xvfb, self.display = self.desktop.xvfb, self.desktop.display
            return self
        self.xvfb, self.display = x_server.start_xvfb(SCREEN_SIZE, extra_args=self.xvfb_args)
        wait_for(lambda: self.run(["xdpyinfo"], check=False).returncode == 0,
                 START_TIMEOUT, 0.1, "Xvfb to answer")
        self.run(["xsetroot", "-solid", "black"])
        if self.window_manager:
            self.openbox = subprocess.Popen(
                ["openbox", "--sm-disable"], env=self.env(),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: self.run(["wmctrl", "-m"], check=False).returncode == 0,
                     START_TIMEOUT, 0.1, "openbox to manage the screen")
        return self

    def stop(self):
        if self.desktop:
            self.desktop.stop()
            self.desktop = self.xvfb = None
        if self.openbox:
            x_server.terminate(self.openbox)
            self.openbox = None
        if self.xvfb:
            x_server.terminate(self.xvfb)
            self.xvfb = None

    def env(self, **extra):
        """The program's environment."""
        if self.desktop:
            return self.desktop.env(**extra)
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"):
            env.pop(name, None)
        env["DISPLAY"] = self.display
        env.update(extra)
        return env

    def run(self, argv, check=True):
        """An X tool that looks or types, where the program's windows can be reached."""
        env = self.desktop.tools_env() if self.desktop else self.env()
        return subprocess.run(argv, env=env, check=check, timeout=STEP_TIMEOUT,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    # --- what the screen shows -------------------------------------------------------

    def grab(self):
        """The screen as the desktop shows it: a compositor's own picture, read on the
        Xvfb it draws into, or the X server's screen."""
        if self.desktop:
            return self.desktop.picture()
        return ImageGrab.grab(xdisplay=self.display).convert("RGB")

    def program_windows(self):
        """[(id, client geometry)] of the program's windows on screen. A Wayland client
        has no X window: its frame is found in the compositor's picture (id None)."""
        if not self.wayland_client:
            return self.viewable_windows(WINDOW_TITLE, program_class())
        box = frame_box(self.grab())
        if box is None:
            return []
        return [(None, {"x": box[0], "y": box[1], "width": box[2] - box[0],
                        "height": box[3] - box[1], "viewable": True})]

    def keyboard_window(self, wid):
        """The X window that takes keys for the program's window wid: a compositor's
        own window for a Wayland client, which passes them on to the window it has
        focused."""
        return wid if wid is not None else self.desktop.output[0]

    def window_property(self, wid, name):
        return self.run(["xprop", "-id", wid, name], check=False).stdout

    def top_windows(self):
        """Every named window: (id, name, width, height, absolute x, absolute y)."""
        return x_server.window_tree(self.run, wait_for)

    def window_info(self, wid):
        """Client geometry and map state of one window, or None once it is gone."""
        result = self.run(["xwininfo", "-id", wid], check=False)
        if result.returncode != 0:
            return None
        fields = dict(_INFO_LINE.findall(result.stdout))
        try:
            return {
                "x": int(fields["Absolute upper-left X"]),
                "y": int(fields["Absolute upper-left Y"]),
                "width": int(fields["Width"]),
                "height": int(fields["Height"]),
                "viewable": fields["Map State"].strip() == "IsViewable",
            }
        except KeyError:
            return None

    def window_class(self, wid):
        """The class half of the window's WM_CLASS, or None."""
        match = re.search(r'= ".*?", "(.*)"', self.window_property(wid, "WM_CLASS"))
        return match.group(1) if match else None

    def viewable_windows(self, name, wm_class=None):
        """[(id, info)] of the viewable windows called name, of this class where given:
        a window manager's frame may carry its client's title (mutter 44 and later draw
        each frame as a window of their own, class "mutter-x11-frames")."""
        windows = []
        for wid, window_name, _w, _h, _x, _y in self.top_windows():
            if window_name != name:
                continue
            if wm_class is not None and self.window_class(wid) != wm_class:
                continue
            info = self.window_info(wid)
            if info and info["viewable"]:
                windows.append((wid, info))
        return windows

    def cursor_hidden(self):
        output = self.run([Config.probe, "cursor"]).stdout.strip()
        if output not in ("hidden", "visible"):
            raise AssertionError("cursor probe said %r" % output)
        return output == "hidden"

    # --- what a person does ----------------------------------------------------------

    def hold_key(self, key, seconds=0.08):
        """Down, held long enough for the program's loop to see it, up."""
        self.run(["xdotool", "keydown", key])
        time.sleep(seconds)
        self.run(["xdotool", "keyup", key])

    def focus(self, wid):
        """Gives wid the keyboard and waits until it has it: keys sent before would go
        to whatever window lies under the pointer. A window that has it keeps it
        untouched (a compositor's window passes it on to its own clients)."""

        def has_it():
            focused = self.run(["xdotool", "getwindowfocus"], check=False).stdout.strip()
            return focused.isdigit() and int(focused) == int(wid, 16)

        tries = [0]

        def given():
            if has_it():
                return True
            tries[0] += 1
            if tries[0] % 40 == 0:
                self._click_to_focus(wid)
            self.run(["xdotool", "windowfocus", wid], check=False)
            return has_it()

        wait_for(given, interval=0.1, what="the keyboard focus on window %s" % wid)

    def _click_to_focus(self, wid):
        """weston's window manager puts Xwayland's focus back on the window weston
        itself gave the keyboard, so a window it did not activate (seen once in a while
        after rebuilds on a busy machine) never takes a windowfocus: a user clicks it.
        The click comes through the compositor, from the screen below it."""
        if self.desktop is None or self.desktop.kind != "xwayland" or wid is None:
            return
        info = self.window_info(wid)
        if info is not None and info["viewable"]:
            self.desktop.click(info["x"] + info["width"] // 2, info["y"] + info["height"] // 2)

    def pointer(self):
        return _pointer_location(self.run(["xdotool", "getmouselocation", "--shell"]).stdout)

    def desktop_pointer(self):
        """Where the pointer is on the screen the desktop shows: a compositor on the
        Xvfb follows the Xvfb's pointer over its window, not its Xwayland's."""
        env = self.desktop.host_env() if self.desktop else self.env()
        output = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=env, check=True,
                                timeout=STEP_TIMEOUT, stdout=subprocess.PIPE, text=True).stdout
        x, y = _pointer_location(output)
        if self.desktop and self.desktop.output:
            _wid, left, top = self.desktop.output
            x, y = x - left, y - top
        return x, y

    def move_pointer(self, x, y):
        # Not "mousemove --sync": that waits 15 s when the pointer is already there.
        self.run(["xdotool", "mousemove", str(x), str(y)])
        wait_for(lambda: self.pointer() == (x, y), what="the pointer at (%d, %d)" % (x, y))

    def click(self, x, y):
        self.move_pointer(x, y)
        self.run(["xdotool", "click", "1"])


_INFO_LINE = re.compile(r"^\s*([A-Za-z -]+):\s+(.*)$", re.M)


class Dialog:
    """A message box of the stand-in on the screen, found by its caption."""

    def __init__(self, server, wid, caption, info):
        self.server = server
        self.wid = wid
        self.caption = caption
        self.box = (info["x"], info["y"], info["x"] + info["width"], info["y"] + info["height"])

    def picture(self):
        return self.server.grab().crop(self.box)

    def follow(self):
        """Where the box is now: a window manager may move it after it maps."""
        info = self.server.window_info(self.wid)
        if info is not None and info["viewable"]:
            self.box = (info["x"], info["y"], info["x"] + info["width"], info["y"] + info["height"])

    def buttons(self):
        """Centres of the buttons, left to right, found by their lighter fill."""
        picture = self.picture().convert("L")
        width, height = picture.size
        background = picture.getpixel((1, height - 2))

        def drawn(x, y):
            return abs(picture.getpixel((x, y)) - background) > 8

        # The lowest drawn row is the buttons' bottom edge; the first button's left
        # border leads up to their top edge.
        lower_half = range(height - 1, height // 2, -1)
        bottom = next((y for y in lower_half if any(drawn(x, y) for x in range(width))), None)
        if bottom is None:
            return []
        left = next(x for x in range(width) if drawn(x, bottom))
        top = bottom
        while top > height // 2 and drawn(left, top - 1):
            top -= 1
        middle = (top + bottom) // 2
        return [(self.box[0] + (start + end) // 2, self.box[1] + middle)
                for start, end in _runs([drawn(x, middle) for x in range(width)])
                if end - start > 20]

    def bring_forward(self):
        """Raised above everything, as a person would click it into view: without a
        window manager nothing keeps a dialog above its owner window."""
        self.server.run(["xdotool", "windowraise", self.wid], check=False)

    def press(self, index):
        self.bring_forward()
        buttons = self.buttons()
        if index >= len(buttons):
            raise AssertionError("dialog %r has %d buttons" % (self.caption, len(buttons)))
        self.server.click(*buttons[index])

    def dismiss(self):
        """Return, as a person would on a box with one OK button; a click on it if the
        box is still there a while later (a busy machine may be slow to close it)."""
        self.bring_forward()
        self.server.focus(self.wid)
        self.words = self.text_area()
        self.server.run(["xdotool", "key", "Return"], check=False)
        try:
            wait_for(self.gone, 5.0, what="the dialog %r to close" % self.caption)
            return
        except AssertionError:
            pass
        buttons = self.buttons()
        if buttons and not self.gone():
            self.server.click(*buttons[0])
        wait_for(self.gone, what="the dialog %r to close" % self.caption)

    def text_area(self):
        """The upper half of the box, where its words are (its buttons are below)."""
        picture = self.picture()
        return picture.crop((0, 0, picture.width, picture.height // 2))

    def gone(self):
        """Closed; or replaced by the program's next box, which may come so soon that
        no poll sees the gap and, made by a new client of the X server, may be given
        the ids the closed one had: another place, size or wording tells it apart."""
        info = self.server.window_info(self.wid)
        if info is None or not info["viewable"]:
            return True
        return self.replaced((info["x"], info["y"], info["x"] + info["width"],
                              info["y"] + info["height"]))

    def replaced(self, box):
        """True when the box now at box is another one: another place or size, or,
        where the words were kept as the box was dismissed, other words."""
        if box != self.box:
            return True
        words = getattr(self, "words", None)
        return words is not None and \
            ImageChops.difference(self.text_area(), words).getbbox() is not None

    def has_focus(self):
        focused = self.server.run(["xdotool", "getwindowfocus"], check=False).stdout.strip()
        return focused.isdigit() and int(focused) == int(self.wid, 16)


# The box's colours (user32_dialog_sdl.cpp): its message on white, its buttons on a
# band of this grey below, which none of the compositors' desktops or title bars has.
DIALOG_WHITE = (255, 255, 255)
DIALOG_BAND = (240, 240, 240)


class PictureDialog(Dialog):
    """A message box of a Wayland client, as the compositor's picture shows it: its
    client area is the white message above the grey band of buttons. The compositor
    stacks it and gives it the keyboard as it maps (the program cannot ask for
    either); keys reach it through the compositor's window on the Xvfb."""

    @classmethod
    def find(cls, server, caption):
        picture = server.grab()
        box = dialog_box(picture)
        if box is None:
            return None
        info = {"x": box[0], "y": box[1], "width": box[2] - box[0], "height": box[3] - box[1]}
        return cls(server, None, caption, info)

    def bring_forward(self):
        pass

    def follow(self):
        box = dialog_box(self.server.grab())
        if box is not None:
            self.box = box

    def has_focus(self):
        """The compositor's window has the X keyboard; it hands it on to the box."""
        output = self.server.desktop.output[0]
        self.server.focus(output)
        return True

    def dismiss(self):
        self.server.focus(self.server.desktop.output[0])
        self.words = self.text_area()
        self.server.run(["xdotool", "key", "Return"], check=False)
        wait_for(self.gone, what="the dialog %r to close" % self.caption)

    def gone(self):
        return self.replaced(dialog_box(self.server.grab()))


def dialog_box(picture):
    """The client area of the one message box in a picture, or None: the band of its
    grey (the longest run of rows with a long stretch of it, then of columns with it in
    the band's first rows: a pixel of that grey elsewhere, in a panel's lettering, is
    no band), up to the top of the white above it."""
    r, g, b = picture.split()

    def exactly(channel, value):
        return channel.point(lambda v: 255 if v == value else 0)

    mask = ImageChops.multiply(
        ImageChops.multiply(exactly(r, DIALOG_BAND[0]), exactly(g, DIALOG_BAND[1])),
        exactly(b, DIALOG_BAND[2]))
    width, height = mask.size
    rows = mask.resize((1, height), Image.BOX).getdata()
    band_top, bottom = _longest_run([v * width / 255.0 >= 100 for v in rows])
    if bottom - band_top < 10:
        return None
    # The band's first rows are above its buttons: the grey from edge to edge.
    columns = mask.crop((0, band_top, width, band_top + 4)).resize((width, 1), Image.BOX).getdata()
    left, right = _longest_run([v >= 250 for v in columns])
    if right - left < 100:
        return None
    top = band_top
    while top > 0 and picture.getpixel((left + 1, top - 1)) == DIALOG_WHITE:
        top -= 1
    if band_top - top < 20:
        return None
    return (left, top, right, bottom)


def _runs(flags):
    runs, start = [], None
    for i, flag in enumerate(flags + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            runs.append((start, i))
            start = None
    return runs


def _pointer_location(output):
    """(x, y) from what "xdotool getmouselocation --shell" printed."""
    fields = dict(line.split("=", 1) for line in output.split())
    return int(fields["X"]), int(fields["Y"])


def program_class():
    """The class SDL gives the program's windows, its own dialogs' among them: the name
    of its executable."""
    return os.path.basename(Config.program)


def window_pid(server, wid):
    """The process that made the window (_NET_WM_PID), or None."""
    output = server.run(["xprop", "-id", wid, "_NET_WM_PID"], check=False).stdout
    match = re.search(r"= (\d+)", output)
    return int(match.group(1)) if match else None


def find_dialog(server, caption, pid=None):
    """The viewable dialog called caption, of process pid where given: the program's
    dialog and its reference picture have the same caption. A Wayland client's box has
    no X window to name it: it is the one box in the compositor's picture (the suite
    shows one at a time), found by its colours."""
    if server.wayland_client:
        return PictureDialog.find(server, caption)
    for wid, info in server.viewable_windows(caption):
        if pid is None or window_pid(server, wid) == pid:
            return Dialog(server, wid, caption, info)
    return None


_reference_pictures = {}


def reference_picture(server, message):
    """The picture of the stand-in's message box with this caption, text and type,
    shown by a process of our own."""
    if message not in _reference_pictures:
        caption, text, style = message
        probe = subprocess.Popen([Config.message_box, str(style), caption, text],
                                 env=server.env(), stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True)
        try:
            dialog = wait_for(lambda: find_dialog(server, caption, probe.pid), START_TIMEOUT,
                              what="the reference box for %r" % caption)
            _reference_pictures[message] = wait_for(
                lambda: _settled_picture(dialog), what="the reference box to draw")
            dialog.dismiss()
            probe.wait(STEP_TIMEOUT)
        finally:
            x_server.terminate(probe)
    return _reference_pictures[message]


def _settled_picture(dialog):
    """The box's picture once it stays the same: a compositor may be showing the box
    grow into place (weston's zoom), with frames far apart on a busy machine, and a
    window manager may move it after it maps (kwin, weston on Xwayland)."""
    box = dialog.box
    dialog.follow()
    if dialog.box != box:
        return None
    first = dialog.picture()
    for pause in (0.05, 0.25):
        time.sleep(pause)
        if ImageChops.difference(first, dialog.picture()).getbbox() is not None:
            return None
    if first.getextrema() != ((0, 0), (0, 0), (0, 0)):
        return first
    return None


def same_text(picture, reference):
    """True when the upper part of two dialogs (icon and text, above the buttons) is
    identical.

    The same code draws both boxes, so the same words give the same pixels."""
    if picture.size != reference.size:
        return False
    width, height = picture.size
    region = (0, 0, width, height * 11 // 20)
    return ImageChops.difference(picture.crop(region), reference.crop(region)).getbbox() is None


# --- pictures --------------------------------------------------------------------------

def lit_fraction(picture, box=None):
    region = picture.crop(box) if box else picture
    grey = region.convert("L").point(lambda v: 255 if v > 30 else 0)
    histogram = grey.histogram()
    total = region.size[0] * region.size[1]
    return histogram[255] / total if total else 0.0


# A textured face under perspective and trilinear filtering shows hundreds of colours
# in TEXTURE_BOX; a white, untextured or flat-coloured cube shows a handful.
TEXTURE_BOX_HALF = 40
TEXTURE_COLOURS = 24


def textured_cube_at(picture, centre):
    """True when the cube covers centre and shows a texture around it, not one colour."""
    return (lit_fraction(picture, centre_box(*centre)) > 0.5 and
            distinct_colours(picture.crop(centre_box(*centre, half=TEXTURE_BOX_HALF))) >= TEXTURE_COLOURS)


def lit_bbox(picture, box):
    """Bounding box of the drawn (non-black) pixels inside box, in screen coordinates."""
    region = picture.crop(box).convert("L").point(lambda v: 255 if v > 30 else 0)
    found = region.getbbox()
    if not found:
        return None
    return (found[0] + box[0], found[1] + box[1], found[2] + box[0], found[3] + box[1])


# Black for the frame finder: the program's clear colour, nowhere on the compositors'
# desktops (mutter's blue, weston's grey pattern and panel) but in the pointer's outline
# and a few pixels of the panel's icons. Not the near-black (8, 7, 6) of the title bar
# libdecor draws above a Wayland client's frame.
BLACK_LEVEL = 4
FRAME_LINE = 64  # black pixels a row or column of the frame has at least


def frame_box(picture):
    """The program's client area in a compositor's picture (left, top, right, bottom),
    or None: the longest runs of rows and of columns with FRAME_LINE black pixels or
    more. The frame has black margins round the cube, and the corners are always
    black; a black rectangle on a desktop with none."""
    r, g, b = picture.split()
    black = ImageChops.lighter(ImageChops.lighter(r, g), b).point(
        lambda v: 255 if v <= BLACK_LEVEL else 0)
    width, height = picture.size
    # A box filter down to one column (row) averages each row (column).
    rows = black.resize((1, height), Image.BOX).getdata()
    columns = black.resize((width, 1), Image.BOX).getdata()
    top, bottom = _longest_run([v * width / 255.0 >= FRAME_LINE for v in rows])
    left, right = _longest_run([v * height / 255.0 >= FRAME_LINE for v in columns])
    if bottom - top < 100 or right - left < 100:
        return None
    return (left, top, right, bottom)


def _longest_run(flags):
    return max(_runs(list(flags)), key=lambda run: run[1] - run[0], default=(0, 0))


def centre_box(x, y, half=10):
    return (x - half, y - half, x + half + 1, y + half + 1)


def differs(first, second, box, minimum_fraction=0.005):
    """True when enough pixels inside box changed between two pictures."""
    difference = ImageChops.difference(first.crop(box), second.crop(box)).convert("L")
    changed = difference.point(lambda v: 255 if v > 24 else 0).histogram()[255]
    area = (box[2] - box[0]) * (box[3] - box[1])
    return changed > area * minimum_fraction


def save_picture(picture, name):
    if Config.images_dir:
        os.makedirs(Config.images_dir, exist_ok=True)
        picture.save(os.path.join(Config.images_dir, name), optimize=True)


def zenity_states():
    """The two kinds of machine the dialogs must not tell apart, as PATHs for the program:
    one with zenity (which SDL hands a box without an owner to): a stand-in first on PATH
    that notes it ran; one with no zenity anywhere on PATH.

    [(what, PATH, the file the stand-in writes when run, or None)]"""
    stub_dir = tempfile.mkdtemp(prefix="velmorin-e2e-zenity-")
    called = os.path.join(stub_dir, "called")
    stub = os.path.join(stub_dir, "zenity")
    with open(stub, "w") as handle:
        handle.write('#!/bin/sh\necho "$@" >> %s\nexit 0\n' % called)
    os.chmod(stub, stat.S_IRWXU)
    path = os.environ.get("PATH", "")
    without = os.pathsep.join(d for d in path.split(os.pathsep)
                              if d and not os.access(os.path.join(d, "zenity"), os.X_OK))
    return [("zenity on PATH", stub_dir + os.pathsep + path, called),
            ("no zenity on PATH", without or "/nonexistent", None)]


# --- the program -----------------------------------------------------------------------

class Run:
    """One start of the program in its own working directory with its own data/:
    init.txt with the bytes given (none for None), and textura.jpg a copy of the
    repository's ("copy"), the bytes given, or missing (None)."""

    def __init__(self, server, init_txt=None, texture="copy", env=None):
        self.server = server
        self.directory = tempfile.mkdtemp(prefix="velmorin-e2e-")
        data = os.path.join(self.directory, "data")
        os.mkdir(data)
        if init_txt is not None:
            with open(os.path.join(data, "init.txt"), "wb") as handle:
                handle.write(init_txt)
        texture_path = os.path.join(data, "textura.jpg")
        if texture == "copy":
            shutil.copyfile(os.path.join(Config.data_dir, "textura.jpg"), texture_path)
        elif isinstance(texture, bytes):
            with open(texture_path, "wb") as handle:
                handle.write(texture)
        self.stdout_path = os.path.join(self.directory, "stdout.txt")
        self.stderr_path = os.path.join(self.directory, "stderr.txt")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(
                [Config.program], cwd=self.directory,
                env=env if env is not None else server.env(), stdout=out, stderr=err)
        self.window = None

    # --- life --------------------------------------------------------------------

    def exit_code(self, timeout=STEP_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end within %.0f s" % timeout)

    def ended_within(self, seconds):
        """True when the program ends within seconds; False when it is still running."""
        try:
            self.process.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stderr(self):
        with open(self.stderr_path, "rb") as handle:
            return handle.read().decode("latin-1")

    def alive(self):
        return self.process.poll() is None

    def close(self, windows=True):
        """Stops the program if it still runs (SIGTERM) and removes its directory,
        then waits until none of its windows are left on the screen (unless told
        there is no screen left to look at)."""
        children = _descendants(self.process.pid)
        x_server.terminate(self.process)
        for pid in children:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            if windows:
                wait_for(lambda: not self.server.program_windows(), 10.0,
                         what="the program's windows to go")
        except AssertionError:
            pass
        shutil.rmtree(self.directory, ignore_errors=True)

    def files(self, pattern):
        return sorted(name for name in os.listdir(self.directory) if re.fullmatch(pattern, name))

    # --- the window ----------------------------------------------------------------

    def wait_window(self, check=None, timeout=START_TIMEOUT, what="the program's window"):
        """The program's viewable window (id, info); check(info) narrows it down."""

        def found():
            if not self.alive():
                raise AssertionError("the program ended (exit code %s) while waiting for %s;"
                                     " stderr: %s" % (self.process.returncode, what,
                                                      self.stderr()))
            for wid, info in self.server.program_windows():
                if check is None or check(info):
                    return wid, info
            return None

        self.window = wait_for(found, timeout, 0.05, what)
        return self.window

    def wait_windowed(self, width, height, timeout=START_TIMEOUT):
        if self.server.desktop is not None:  # its window manager places it: the size tells
            return self.wait_window(lambda info: (info["width"], info["height"]) == (width, height),
                                    timeout, "a %d x %d window" % (width, height))
        return self.wait_window(
            lambda info: (info["x"], info["y"], info["width"], info["height"]) ==
            (CLIENT_ORIGIN[0], CLIENT_ORIGIN[1], width, height), timeout,
            "a %d x %d window at (%d, %d)" % ((width, height) + CLIENT_ORIGIN))

    def wait_full_screen(self, timeout=START_TIMEOUT):
        return self.wait_window(
            lambda info: (info["x"], info["y"], info["width"], info["height"]) ==
            (0, 0) + SCREEN_SIZE, timeout, "a window covering the whole screen")

    def client_box(self):
        _wid, info = self.window
        return (info["x"], info["y"], info["x"] + info["width"], info["y"] + info["height"])

    def client_centre(self):
        box = self.client_box()
        return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)

    def wait_cube(self, timeout=STEP_TIMEOUT):
        """Waits until the cube is drawn at the centre of the window, where the window
        is now (a window manager may still be placing it), then lets the program
        settle for a second before the first key, as a person would, and notes where
        the window has come to rest (a compositor may have been showing it grow)."""
        def drawn():
            self.follow_window()
            return textured_cube_at(self.server.grab(), self.client_centre())
        wait_for(drawn, timeout, what="the textured cube at the centre of the window")
        time.sleep(1.0)
        self.follow_window()

    def follow_window(self):
        """The window's geometry as it is now, while the window lives."""
        wid, _info = self.window
        if wid is None:  # a Wayland client's: where the compositor shows its frame now
            self.window = next(iter(self.server.program_windows()), self.window)
            return
        info = self.server.window_info(wid)
        if info is not None and info["viewable"]:
            self.window = (wid, info)

    def focus(self):
        self.server.focus(self.server.keyboard_window(self.window[0]))

    def press(self, key, seconds=0.08):
        self.focus()
        self.server.hold_key(key, seconds)

    def wait_dialog(self, caption, timeout=START_TIMEOUT):
        def found():
            dialog = find_dialog(self.server, caption, self.process.pid)
            if dialog:
                return dialog
            if not self.alive():
                raise AssertionError("the program ended (exit code %s) without showing %r;"
                                     " stderr: %s" % (self.process.returncode, caption,
                                                      self.stderr()))
            return None

        dialog = wait_for(found, timeout, 0.05, "the dialog %r" % caption)
        dialog.bring_forward()
        wait_for(lambda: _settled_picture(dialog), what="the dialog %r to draw" % caption)
        if isinstance(dialog, PictureDialog):
            # The next box may come at the same place: its words tell it apart.
            dialog.words = dialog.text_area()
        return dialog

    def llvmpipe_ticks(self):
        """CPU ticks spent so far by the GL rasteriser's threads: they work only while
        frames are drawn (the main loop itself polls without drawing when minimised)."""
        total = 0
        task_dir = "/proc/%d/task" % self.process.pid
        for task in os.listdir(task_dir):
            try:
                with open(os.path.join(task_dir, task, "comm")) as handle:
                    if not handle.read().startswith("llvmpipe"):
                        continue
                with open(os.path.join(task_dir, task, "stat")) as handle:
                    fields = handle.read().rsplit(")", 1)[1].split()
                total += int(fields[11]) + int(fields[12])  # utime + stime
            except (FileNotFoundError, ProcessLookupError):
                continue
        return total

    def has_llvmpipe_threads(self):
        task_dir = "/proc/%d/task" % self.process.pid
        for task in os.listdir(task_dir):
            try:
                with open(os.path.join(task_dir, task, "comm")) as handle:
                    if handle.read().startswith("llvmpipe"):
                        return True
            except FileNotFoundError:
                continue
        return False


def _descendants(pid):
    """Child processes (an SDL dialog runs in a forked child), found before we stop pid."""
    found = []
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as handle:
                for child in handle.read().split():
                    found.append(int(child))
                    found.extend(_descendants(int(child)))
    except (FileNotFoundError, ProcessLookupError):
        pass
    return found


# --- what the program says -------------------------------------------------------------

MB_OK, MB_YESNO = 0x0, 0x4
MB_ICONERROR, MB_ICONQUESTION, MB_ICONEXCLAMATION = 0x10, 0x20, 0x30
# (caption, text, MessageBoxA type)
QUESTION_EN = ("Start FullScreen?", "Would You Like To Run In Fullscreen Mode?",
               MB_YESNO | MB_ICONQUESTION)
QUESTION_SK = ("Nastavenie obrazovky (pocas behu pomocou F4)", "Cela obrazovka?",
               MB_YESNO | MB_ICONQUESTION)
NO_TEXTURE = ("Error", "Textura Nenajdena", MB_OK)
NO_SCENE_EN = ("ERROR", "Couldn't initialize scene.", MB_OK | MB_ICONEXCLAMATION)
NO_SCENE_SK = ("ERROR", "Chyba pri vytvarani sceny.", MB_OK | MB_ICONEXCLAMATION)
NO_DEVICE_EN = ("Error", "Couldn't create Direct3D device interface.", MB_OK | MB_ICONERROR)
NO_DIRECT3D_EN = ("Error", "Couldn't initialize Direct3D",
                  "Make sure you have DirectX 8.1 or later installed.")
YES, NO = 0, 1  # the question's buttons, left to right


class _HeldVerdicts:
    """A case's result, passed on to the run's as it comes but for its failures and its
    end, which wait for pass_on() (or are dropped, where the case runs again)."""

    def __init__(self, result):
        self.result = result
        self.held = []

    def __getattr__(self, name):
        return getattr(self.result, name)

    def addFailure(self, test, err):
        self.held.append(("addFailure", (test, err)))

    def addError(self, test, err):
        self.held.append(("addError", (test, err)))

    def addSubTest(self, test, subtest, err):
        if err is None:
            self.result.addSubTest(test, subtest, err)
        else:
            self.held.append(("addSubTest", (test, subtest, err)))

    def stopTest(self, test):
        self.held.append(("stopTest", (test,)))

    def failure_lines(self):
        """The first line of each failure held (its error's message, or its kind)."""
        said = []
        for name, args in self.held:
            if name != "stopTest":
                kind, error, _traceback = args[-1]
                said.append(str(error).splitlines()[0] if str(error) else kind.__name__)
        return said

    def pass_on(self):
        for name, args in self.held:
            getattr(self.result, name)(*args)


# A case's runs in all where each failed one lost a window. weston 14 loses a window
# mapped while Xwayland is busy with another's end far more often than any other: the
# program's error box after its window goes, in about one run of six on a loaded
# machine, and in two runs in a row now and then.
RUNS_WHILE_LOST = 6


class Case(unittest.TestCase):
    """A case runs on the X server of its group; every program it starts is stopped and
    its windows gone before the next case begins.

    A case that fails where the desktop lost one of the program's windows by a fault of
    its own (desktops.Desktop.lost_windows) runs again, saying so, up to RUNS_WHILE_LOST
    runs in all: the program's faults fail it at its first run without a loss, the
    compositor's race only where it strikes every run."""

    group = "desktop"

    def setUp(self):
        self.server = Config.server

    def run(self, result=None):
        desktop = Config.server.desktop if Config.server else None
        if result is None or desktop is None:
            return super().run(result)
        for attempt in range(1, RUNS_WHILE_LOST + 1):
            lost_before = set(desktop.lost_windows())
            held = _HeldVerdicts(result)
            super().run(held)
            lost = [loss for loss in desktop.lost_windows() if loss not in lost_before]
            failures = held.failure_lines()
            if not (failures and lost):
                break
            said = ("\n  %s lost the program's window %s by a fault of its own (its log: a "
                    "window paired and never shown), and the case failed (%s)"
                    % (desktop.name, ", ".join("0x%x" % wid for wid, _paired in lost),
                       "; ".join(failures)))
            if attempt == RUNS_WHILE_LOST:
                print(said + "; that was its last run, each of the %d with a window lost"
                      % attempt, flush=True)
                break
            print(said + "; running it again", flush=True)
            result.testsRun -= 1  # the runs again count once
        held.pass_on()
        return result

    def start(self, init_txt, **options):
        run = Run(self.server, init_txt, **options)
        self.addCleanup(run.close)
        return run

    def assert_dialog_says(self, dialog, message):
        """The box reads the message within a while, not at once: the wait for the box
        to draw takes any picture that stays the same for 0.3 s, and a compositor stalled
        by a loaded machine can hold one of the box still on its way into place. Where it
        never reads right, both pictures are kept for a look."""
        reference = reference_picture(self.server, message)
        seen = []

        def reads():
            dialog.follow()
            seen[:] = [dialog.picture()]
            return same_text(seen[0], reference)

        try:
            wait_for(reads, DIALOG_READ_TIMEOUT, what="the dialog %r to read %r"
                     % (message[0], message[1]))
        except AssertionError:
            kept = keep_pictures("compared", seen[0], reference)
            self.fail("the dialog %r does not read %r (compared: %s)"
                      % (message[0], message[1], ", ".join(kept) or "not saved"))
        if isinstance(dialog, PictureDialog):
            # Its words as they now stand tell it from the next box at its place.
            dialog.words = dialog.text_area()

    def assert_turning(self, run, box):
        first = self.server.grab()
        wait_for(lambda: differs(first, self.server.grab(), box), what="the cube to turn")

    def end_with_escape(self, run):
        run.press("Escape")
        self.assertEqual(run.exit_code(), 0, "standard error: %r" % run.stderr())

"""The frame the user sees, pixel for pixel: the program is held still on a frame it has
just shown (picture_hold.c, preloaded), the screen is read, and the picture compared
with what the reference renderer (picture_reference.cpp, no code of the program or the
stand-in) draws for that frame, within llvmpipe's rounding (tests/support/pictures.py):
in a window, and in full screen at the screen's size, scaled to it, and in a display mode
of the frame's size, in 32 and 16 bits."""

import os
import shutil
import subprocess
import tempfile

from PIL import Image, ImageChops

import x_server
from harness import SCREEN_SIZE, START_TIMEOUT, Case, Config, XServer, wait_for
from pictures import reference_difference

SCREEN = "%dx%d" % SCREEN_SIZE
# (what, init.txt, full screen (True: covering the screen; (width, height): in a mode of
# that size, at the top left), the reference's arguments, the frame's colour bits).
# The program's default colour depth is 16, which in a window sets only the depth
# buffer's (the window keeps the desktop's 24-bit colour).
WINDOW_640 = ("a 640 x 480 window", b"fullscreen=n\nwidth=640\nheight=480\n", False,
              ["--size", "640x480", "--depth", "16"], 32)
WINDOW_800 = ("an 800 x 600 window", b"fullscreen=n\ncolorbit=32\n", False,
              ["--size", "800x600", "--depth", "24"], 32)
SCALED_32 = ("full screen 800 x 600, 32 bits, scaled to the screen", b"fullscreen=y\ncolorbit=32\n",
             True, ["--size", "800x600", "--screen", SCREEN, "--depth", "24"], 32)
SCALED_16 = ("full screen 800 x 600, 16 bits, scaled to the screen", b"fullscreen=y\ncolorbit=16\n",
             True, ["--size", "800x600", "--screen", SCREEN, "--bits", "16", "--depth", "16"], 16)
UNSCALED_32 = ("full screen at the screen's size, 32 bits",
               b"fullscreen=y\nwidth=%d\nheight=%d\ncolorbit=32\n" % SCREEN_SIZE, True,
               ["--size", SCREEN, "--depth", "24"], 32)
UNSCALED_16 = ("full screen at the screen's size, 16 bits",
               b"fullscreen=y\nwidth=%d\nheight=%d\ncolorbit=16\n" % SCREEN_SIZE, True,
               ["--size", SCREEN, "--bits", "16", "--depth", "16"], 16)


# The display mode full screen switches to on Xorg's dummy driver, which offers it.
MODE_800 = (800, 600)
SWITCHED_32 = ("full screen 800 x 600, 32 bits, in a mode of its size", b"fullscreen=y\ncolorbit=32\n",
               MODE_800, ["--size", "800x600", "--depth", "24"], 32)
SWITCHED_16 = ("full screen 800 x 600, 16 bits, in a mode of its size", b"fullscreen=y\ncolorbit=16\n",
               MODE_800, ["--size", "800x600", "--bits", "16", "--depth", "16"], 16)
XORG_DUMMY_CONF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform",
                               "modeswitch", "xorg-dummy.conf")


class PictureCase(Case):
    """Starts the program with the hold preloaded and compares the frames it holds on."""

    def check_rows(self, rows):
        for what, init_txt, full_screen, arguments, bits in rows:
            with self.subTest(what):
                run = self.start_held(init_txt)
                try:
                    if full_screen is True:
                        run.wait_full_screen()
                    elif full_screen:
                        run.wait_window(lambda info: (info["x"], info["y"], info["width"],
                                                      info["height"]) == (0, 0) + full_screen,
                                        what="a window in the %d x %d mode" % full_screen)
                        self.assertEqual(self.server.current_mode(), full_screen,
                                         "the display did not switch mode")
                    else:  # where the window manager puts it, at the size asked
                        size = tuple(int(v) for v in arguments[1].split("x"))
                        run.wait_window(lambda info: (info["width"], info["height"]) == size,
                                        what="a %d x %d window" % size)
                    run.wait_cube()
                    if not full_screen:  # out of the picture, where a compositor draws it
                        self.server.move_pointer(SCREEN_SIZE[0] - 1, SCREEN_SIZE[1] - 1)
                    self.check_held_frame(run, arguments, bits)
                    self.end_with_escape(run)
                finally:
                    run.close()

    def start_held(self, init_txt):
        hold_dir = tempfile.mkdtemp(prefix="velmorin-e2e-hold-")
        self.addCleanup(shutil.rmtree, hold_dir, True)
        env = self.server.env(LD_PRELOAD=Config.picture_hold, VELMORIN_PICTURE_HOLD=hold_dir)
        run = self.start(init_txt, env=env)
        run.hold_dir = hold_dir
        return run

    def check_held_frame(self, run, arguments, bits):
        box = run.client_box()
        hold = os.path.join(run.hold_dir, "hold")
        held = os.path.join(run.hold_dir, "held")
        open(hold, "w").close()
        try:
            wait_for(lambda: os.path.exists(held) or not run.alive(),
                     what="the program to hold on a frame")
            self.assertTrue(run.alive(), "the program ended: %s" % run.stderr())
            with open(held) as handle:
                frame = int(handle.read())
            picture = self.settled_picture(box)
        finally:
            os.remove(hold)
        reference = self.reference(frame, arguments)
        difference = reference_difference(picture, reference, bits)
        if difference:
            kept = tempfile.mkdtemp(prefix="velmorin-e2e-picture-")
            picture.save(os.path.join(kept, "screen.png"))
            reference.save(os.path.join(kept, "reference.png"))
            ImageChops.difference(picture, reference).save(os.path.join(kept, "difference.png"))
            self.fail("frame %d: %s (the pictures: %s)" % (frame, difference, kept))

    def settled_picture(self, box):
        """The box as the screen shows it once two looks in a row agree: a compositor
        may still be drawing the held frame into its own picture."""
        seen = [self.server.grab().crop(box)]

        def settled():
            seen.append(self.server.grab().crop(box))
            return ImageChops.difference(seen[-2], seen[-1]).getbbox() is None

        wait_for(settled, interval=0.1, what="the held frame to settle on the screen")
        return seen[-1]

    def reference(self, frame, arguments):
        handle, path = tempfile.mkstemp(prefix="velmorin-e2e-reference-", suffix=".ppm")
        os.close(handle)
        try:
            argv = [Config.picture_reference, "--frame", str(frame), "--texture",
                    os.path.join(Config.data_dir, "textura.jpg"), "--out", path] + arguments
            result = subprocess.run(argv, env=self.server.env(), stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, "the reference failed: %s" % result.stdout)
            with Image.open(path) as image:
                return image.convert("RGB")
        finally:
            os.remove(path)


class FrameOnBareServer(PictureCase):
    """No window manager: Xvfb's screen of 1280 x 1024 has no other mode, so full screen
    at 800 x 600 is scaled and at 1280 x 1024 is not."""

    def test_window_and_full_screen_show_the_reference_frame(self):
        self.check_rows([WINDOW_640, UNSCALED_32, UNSCALED_16, SCALED_32, SCALED_16])


class FrameOnDesktops(PictureCase):
    """A window manager's frame round the window, and a compositor's picture of it."""

    group = "wm"
    desktops = ("openbox", "kwin-x11", "weston-xwayland")

    def test_window_and_full_screen_show_the_reference_frame(self):
        self.check_rows([WINDOW_800, SCALED_16])


class XorgDummy(XServer):
    """Xorg on the dummy video driver (the mode-switch tests' configuration: 1280 x 1024,
    and 800 x 600 offered), with a black root window; start() raises
    x_server.Unavailable where it cannot start."""

    def start(self):
        handle, self.log = tempfile.mkstemp(prefix="velmorin-e2e-xorg-", suffix=".log")
        os.close(handle)
        self.xvfb, self.display = x_server.start_xorg_dummy(XORG_DUMMY_CONF, self.log)
        wait_for(lambda: self.run(["xdpyinfo"], check=False).returncode == 0,
                 START_TIMEOUT, 0.1, "Xorg to answer")
        self.run(["xsetroot", "-solid", "black"])
        return self

    def stop(self):
        super().stop()
        os.remove(self.log)

    def current_mode(self):
        """(width, height) of the mode xrandr marks current, or None."""
        for line in self.run(["xrandr", "--current"]).stdout.splitlines():
            fields = line.split()
            if len(fields) > 1 and "x" in fields[0] and any("*" in f for f in fields[1:]):
                width, _, height = fields[0].partition("x")
                return int(width), int(height.split("_")[0])
        return None


class FrameAfterModeSwitch(PictureCase):
    """Full screen in a display mode of the frame's size: shown as drawn, unscaled."""

    def setUp(self):
        super().setUp()
        try:
            self.server = XorgDummy().start()
        except x_server.Unavailable as reason:
            # Only root can run it headless; as root, not starting is a fault.
            if os.geteuid() != 0:
                self.skipTest("[skip: not-root] %s" % reason)
            raise AssertionError("Xorg on the dummy driver did not start: %s" % reason)
        self.addCleanup(self.server.stop)

    def test_full_screen_in_a_mode_of_its_size_shows_the_reference_frame(self):
        self.check_rows([SWITCHED_32, SWITCHED_16])

"""velmorin.exe under Wine, driven as a user drives it: the textured cube in a window, F4
to full screen and back, P for wireframe, F12 screenshots, Esc; and the missing-texture
path with both message boxes answered.

Pixels come from an X screenshot of the root window: Wine's front buffer reads black on
Mesa's llvmpipe, so the BMP files are checked by their headers only.
"""

import os
import shutil
import tempfile
import unittest

import wine_host
from wine_host import bmp_header, distinct_colours, textured_fraction, wait_for

WINDOW_TITLE = "Velmorin"
CLIENT_ORIGIN = (20, 30)
MODE = (800, 600)

SETTINGS = """width = %d
height = %d
colorbit = 16
fullscreen = n
language = 0
synchronization = n
multisample = 0
""" % MODE


def centre_box(origin, size, half=150):
    cx, cy = origin[0] + size[0] // 2, origin[1] + size[1] // 2
    return (cx - half, cy - half, cx + half, cy + half)


class WineSmokeTest(unittest.TestCase):
    host = None

    @classmethod
    def setUpClass(cls):
        exe = os.path.join(wine_host.RELEASE_DIR, "velmorin.exe")
        if not os.path.exists(exe):
            raise unittest.SkipTest("no Windows build at %s" % exe)
        cls.host = wine_host.shared_host()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="velmorin-run-")
        shutil.copytree(wine_host.RELEASE_DIR, self.work, dirs_exist_ok=True)
        with open(os.path.join(self.work, "data", "init.txt"), "w") as f:
            f.write(SETTINGS)
        self.process = None

    def tearDown(self):
        wine_host.terminate(self.process)
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self):
        self.process = self.host.start_program("velmorin.exe", self.work)

    def exit_code(self):
        self.process.wait(wine_host.STEP_TIMEOUT)
        return self.process.returncode

    def main_window(self):
        windows = wait_for(lambda: self.host.windows(WINDOW_TITLE), wine_host.START_TIMEOUT,
                           what="the program's window")
        return windows[0][0]

    def wait_for_cube(self, box, what):
        """The cube is there when the region is well covered with the texture's colours."""
        def shown():
            image = self.host.grab(box)
            return textured_fraction(image) > 0.2 and distinct_colours(image) > 40 and image
        return wait_for(shown, wine_host.START_TIMEOUT, what=what)

    def screenshots(self):
        return sorted(n for n in os.listdir(self.work) if n.startswith("screen"))

    def test_window_fullscreen_and_back_wireframe_screenshots_escape(self):
        self.start()
        window = self.main_window()
        windowed_box = centre_box(CLIENT_ORIGIN, MODE)
        first = self.wait_for_cube(windowed_box, "the textured cube in the window")
        # It turns: a later frame differs.
        wait_for(lambda: self.host.grab(windowed_box).tobytes() != first.tobytes(),
                 what="the cube to turn")

        with self.subTest("P draws a wireframe while held"):
            self.host.focus(window)
            solid = textured_fraction(self.host.grab(windowed_box))
            self.host.run(["xdotool", "keydown", "p"])
            try:
                wait_for(lambda: textured_fraction(self.host.grab(windowed_box)) < solid / 2,
                         what="the wireframe")
            finally:
                self.host.run(["xdotool", "keyup", "p"])
            self.wait_for_cube(windowed_box, "the solid cube after P")

        with self.subTest("F12 writes the next free numbered BMP"):
            self.host.hold_key("F12")
            wait_for(lambda: "screen000.bmp" in self.screenshots(), what="screen000.bmp")
            self.host.hold_key("F12")
            wait_for(lambda: "screen001.bmp" in self.screenshots(),
                     what="screen001.bmp beside screen000.bmp")
            for name in self.screenshots():
                # The last capture may still be on its way to the disk.
                path = os.path.join(self.work, name)
                header = wait_for(lambda: bmp_header(path), what="%s written" % name)
                self.assertEqual(header, wine_host.SCREEN_SIZE + (24,), name)

        with self.subTest("F4 to full screen at 800 x 600, 16-bit"):
            self.host.hold_key("F4")
            wait_for(lambda: self.host.desktop_size() == MODE, what="the display mode 800 x 600")
            window = self.main_window()
            self.wait_for_cube(centre_box((0, 0), MODE), "the cube in full screen")

        with self.subTest("F4 back to the window"):
            self.host.focus(window)
            self.host.hold_key("F4")
            wait_for(lambda: self.host.desktop_size() == wine_host.SCREEN_SIZE,
                     what="the desktop's own mode")
            window = self.main_window()
            self.wait_for_cube(windowed_box, "the cube in the window again")

        self.host.focus(window)
        self.host.hold_key("Escape")
        self.assertEqual(self.exit_code(), 0, self.process.stdout.read())

    def test_missing_texture_shows_both_messages_and_fails(self):
        os.remove(os.path.join(self.work, "data", "textura.jpg"))
        self.start()
        # The texture's own message first, then the shell's: each answered with Enter.
        for caption in ("Error", "ERROR"):
            boxes = wait_for(lambda: self.host.windows(caption), wine_host.START_TIMEOUT,
                             what="the message box %r" % caption)
            self.host.focus(boxes[0][0])
            self.host.run(["xdotool", "key", "Return"])
            wait_for(lambda: not self.host.windows(caption), what="%r to close" % caption)
        self.assertEqual(self.exit_code(), 1, self.process.stdout.read())


if __name__ == "__main__":
    unittest.main()

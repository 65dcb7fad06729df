#!/usr/bin/env python3
"""The Debian package installed as a user installs it: `apt-get install ./velmorin_*.deb`
into a fresh minimal chroot of the release it was built on, then `velmorin` started
from the menu's command by a user of that system, from a folder that is not the
prefix, on a private Xvfb, driven with xdotool from outside the chroot.

    install_test.py CHROOT DEB

CHROOT is a new copy of a minbase debootstrap, to be changed at will; the script runs
as root (chroot and mount namespaces need it). Exits non-zero, saying what went wrong,
on the first check that fails.
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from pictures import distinct_colours  # noqa: E402
import polling  # noqa: E402
import x_server  # noqa: E402

from PIL import Image  # noqa: E402

ENTER = os.path.join(HERE, "enter.sh")
USER_ID = 1000
USER_HOME = "/home/player"
START_TIMEOUT = 30.0


class Chroot:
    def __init__(self, root, display):
        self.root = root
        self.display = display

    def path(self, inside):
        return os.path.join(self.root, inside.lstrip("/"))

    def _argv(self, user, home, command):
        return ["unshare", "--mount", "--propagation", "private", "--",
                "sh", ENTER, self.root, user, home, command]

    def _env(self):
        return dict(os.environ, DISPLAY=self.display)

    def as_root(self, command, timeout=900):
        done = subprocess.run(self._argv("0:0", "/root", command), env=self._env(),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              timeout=timeout)
        if done.returncode != 0:
            raise AssertionError("in the chroot, %r failed (%d):\n%s"
                                 % (command, done.returncode, done.stdout[-4000:]))
        return done.stdout

    def start_as_user(self, command):
        return subprocess.Popen(self._argv("%d:%d" % (USER_ID, USER_ID), USER_HOME, command),
                                env=self._env(), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)


class InstalledPackage(unittest.TestCase):
    """One chroot, one installation: the cases run in order, each on what the last left."""

    chroot = None
    deb = None

    @classmethod
    def setUpClass(cls):
        cls.xvfb, cls.display = x_server.start_xvfb((1280, 1024))
        try:
            cls.root = Chroot(cls.chroot, cls.display)
            shutil.copy(cls.deb, cls.root.path("/root"))
            name = os.path.basename(cls.deb)
            cls.install_log = cls.root.as_root(
                "cd /root && apt-get -q update && apt-get -q -y install ./%s" % name.replace("'", ""))
            cls.root.as_root("useradd --create-home --home-dir %s --uid %d --user-group player"
                             % (USER_HOME, USER_ID))
        except BaseException:
            # tearDownClass does not run after a failed setUpClass: the server ends here.
            x_server.terminate(cls.xvfb)
            raise

    @classmethod
    def tearDownClass(cls):
        x_server.terminate(cls.xvfb)

    # --- helpers ----------------------------------------------------------------------

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.display),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              check=check).stdout

    def user_folder(self, *parts):
        return self.root.path(os.path.join(USER_HOME, ".local/share/velmorin", *parts))

    def client_centre(self, wid):
        """The window's centre on the screen, from xdotool's Position and Geometry."""
        fields = dict(line.strip().split(": ", 1) for line in
                      self.xdotool("getwindowgeometry", wid).splitlines()[1:] if ": " in line)
        x, y = (int(v) for v in fields["Position"].split()[0].split(","))
        width, height = (int(v) for v in fields["Geometry"].split("x"))
        return (x + width // 2, y + height // 2), (width, height)

    def start(self):
        """velmorin as the menu starts it (Exec=velmorin), from the user's /var/tmp."""
        program = self.root.start_as_user("cd /var/tmp && exec velmorin")
        self.addCleanup(self._stop, program)

        def window():
            if program.poll() is not None:
                raise AssertionError("velmorin ended at start (%d):\n%s"
                                     % (program.returncode, program.stdout.read()))
            found = self.xdotool("search", "--onlyvisible", "--name", "^Velmorin$", check=False)
            return found.split()[0] if found.split() else None

        wid = polling.wait_for(window, START_TIMEOUT, what="the program's window")
        self.xdotool("windowfocus", "--sync", wid, check=False)
        time.sleep(1.0)  # a second of turning, as a person would look before pressing
        return program, wid

    @staticmethod
    def _stop(program):
        if program.poll() is None:
            program.terminate()
            program.wait(10)

    def press(self, key, until=None):
        """Holds key until the condition holds (or briefly), as the program polls keys."""
        self.xdotool("keydown", key)
        try:
            if until:
                polling.wait_for(until, 20.0, interval=0.02, what="%s's effect" % key)
            else:
                time.sleep(0.15)
        finally:
            self.xdotool("keyup", key)

    def quit(self, program):
        self.press("Escape")
        self.assertEqual(program.wait(20), 0, "Esc should end the program with 0")

    # --- the cases, in order --------------------------------------------------------

    def test_1_installed_as_the_system_expects(self):
        self.assertTrue(os.access(self.root.path("/usr/bin/velmorin"), os.X_OK))
        for shipped in ("init.txt", "textura.jpg"):
            self.assertTrue(os.path.isfile(self.root.path("/usr/share/velmorin/data/" + shipped)))
        entry = self.root.path("/usr/share/applications/velmorin.desktop")
        subprocess.run(["desktop-file-validate", entry], check=True)
        self.assertTrue(os.path.isfile(self.root.path("/usr/share/icons/hicolor/48x48/apps/velmorin.png")))

    def test_2_first_start_makes_the_user_folder_and_f12_lands_there(self):
        program, wid = self.start()
        centre, _ = self.client_centre(wid)
        shot = self.user_folder("screen000.bmp")
        self.press("F12", until=lambda: os.path.exists(shot))
        self.quit(program)

        # The screenshot is of the whole screen: the cube sits at the window's centre.
        picture = Image.open(shot).convert("RGB")
        box = (centre[0] - 40, centre[1] - 40, centre[0] + 41, centre[1] + 41)
        lit = sum(1 for v in picture.crop(box).convert("L").getdata() if v > 30) / (81 * 81)
        self.assertGreater(lit, 0.5, "the screenshot's centre should show the cube")
        self.assertGreaterEqual(distinct_colours(picture.crop(box)), 24,
                                "the cube should show its texture, not one colour")
        with open(self.root.path("/usr/share/velmorin/data/init.txt"), "rb") as f:
            shipped = f.read()
        with open(self.user_folder("data", "init.txt"), "rb") as f:
            self.assertEqual(f.read(), shipped)
        self.assertEqual([n for n in os.listdir(self.root.path("/var/tmp")) if n.endswith(".bmp")], [],
                         "the screenshot belongs in the user folder, not where it was started")

    def test_3_an_edited_init_txt_is_kept_and_read(self):
        settings = self.user_folder("data", "init.txt")
        edited = b"width = 640\nheight = 480\nfullscreen = n\n"
        with open(settings, "wb") as f:
            f.write(edited)
        program, wid = self.start()
        _, size = self.client_centre(wid)
        self.quit(program)
        self.assertEqual(size, (640, 480), "the program should read the user's own init.txt")
        with open(settings, "rb") as f:
            self.assertEqual(f.read(), edited, "a start must not overwrite the user's init.txt")

    def test_4_removing_the_package_leaves_the_user_folder(self):
        self.root.as_root("apt-get -q -y remove velmorin")
        self.assertFalse(os.path.exists(self.root.path("/usr/bin/velmorin")))
        self.assertTrue(os.path.isfile(self.user_folder("screen000.bmp")))
        self.assertTrue(os.path.isfile(self.user_folder("data", "init.txt")))
        self.assertTrue(os.path.isfile(self.user_folder("data", "textura.jpg")))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        return 2
    InstalledPackage.chroot, InstalledPackage.deb = sys.argv[1], os.path.abspath(sys.argv[2])
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(InstalledPackage)
    result = unittest.TextTestRunner(verbosity=2, failfast=True).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

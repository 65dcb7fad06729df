#!/usr/bin/env python3
"""The launcher as `cmake --install` lays it out, with the program swapped for a probe
that records where it was started and what it found there.

    launcher_test.py BUILD_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

PROBE = """#!/bin/sh
pwd > "$PROBE_LOG"
cat data/init.txt >> "$PROBE_LOG"
"""


class Launcher(unittest.TestCase):
    build = None

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="velmorin-launcher-")
        self.addCleanup(shutil.rmtree, self.scratch)
        self.prefix = os.path.join(self.scratch, "prefix")
        subprocess.run(["cmake", "--install", self.build, "--prefix", self.prefix],
                       check=True, stdout=subprocess.DEVNULL)
        program = os.path.join(self.prefix, "libexec", "velmorin", "velmorin")
        with open(program, "w") as f:
            f.write(PROBE)
        os.chmod(program, 0o755)
        self.home = os.path.join(self.scratch, "home")
        os.mkdir(self.home)
        self.log = os.path.join(self.scratch, "probe.log")
        with open(os.path.join(self.prefix, "share", "velmorin", "data", "init.txt")) as f:
            self.shipped = f.read()

    def launch(self, *args, xdg=None, launcher=None):
        env = {"HOME": self.home, "PATH": "/usr/bin:/bin", "PROBE_LOG": self.log}
        if xdg is not None:
            env["XDG_DATA_HOME"] = xdg
        return subprocess.run([launcher or os.path.join(self.prefix, "bin", "velmorin")] + list(args),
                              env=env, cwd=self.scratch, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)

    def probe(self):
        with open(self.log) as f:
            where, settings = f.read().split("\n", 1)
        return where, settings

    def test_runs_the_program_in_the_user_folder_with_the_shipped_data(self):
        for xdg, folder in ((None, "home/.local/share/velmorin"),
                            ("", "home/.local/share/velmorin"),
                            ("relative/dir", "home/.local/share/velmorin"),
                            ("@/xdg", "xdg/velmorin")):
            with self.subTest(XDG_DATA_HOME=xdg):
                if os.path.exists(self.log):
                    os.remove(self.log)
                xdg_value = xdg.replace("@", self.scratch) if xdg else xdg
                done = self.launch(xdg=xdg_value)
                self.assertEqual(done.returncode, 0, done.stderr)
                where, settings = self.probe()
                self.assertEqual(where, os.path.join(self.scratch, folder))
                self.assertEqual(settings, self.shipped)
                self.assertTrue(os.path.isfile(os.path.join(where, "data", "textura.jpg")))

    def test_keeps_what_the_user_has_and_restores_what_is_missing(self):
        data = os.path.join(self.home, ".local", "share", "velmorin", "data")
        os.makedirs(data)
        with open(os.path.join(data, "init.txt"), "w") as f:
            f.write("width = 640\n")
        # A texture of the user's own, linked from elsewhere, even one that dangles.
        os.symlink("/nowhere/texture.jpg", os.path.join(data, "textura.jpg"))
        done = self.launch()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.probe()[1], "width = 640\n")
        self.assertEqual(os.readlink(os.path.join(data, "textura.jpg")), "/nowhere/texture.jpg")

        os.remove(os.path.join(data, "textura.jpg"))
        self.assertEqual(self.launch().returncode, 0)
        self.assertTrue(os.path.isfile(os.path.join(data, "textura.jpg")))

    def test_found_through_a_link_on_path(self):
        link = os.path.join(self.scratch, "velmorin-link")
        os.symlink(os.path.join(self.prefix, "bin", "velmorin"), link)
        done = self.launch(launcher=link)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.probe()[1], self.shipped)

    def test_help_names_the_folder_and_starts_nothing(self):
        done = self.launch("--help", xdg=os.path.join(self.scratch, "xdg"))
        self.assertEqual(done.returncode, 0)
        self.assertIn(os.path.join(self.scratch, "xdg", "velmorin"), done.stdout)
        self.assertFalse(os.path.exists(self.log))
        done = self.launch("--fullscreen")
        self.assertEqual(done.returncode, 2)
        self.assertIn("--fullscreen", done.stderr)
        self.assertFalse(os.path.exists(self.log))


if __name__ == "__main__":
    Launcher.build = sys.argv.pop(1)
    unittest.main(verbosity=2)

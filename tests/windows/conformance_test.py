"""The conformance program's measurements on Wine's Direct3D 8 and on our stand-in, on
the same Xvfb, must agree within each measurement's tolerance."""

import os
import subprocess
import sys
import tempfile
import unittest

import wine_host

sys.path.insert(0, os.path.join(wine_host.ROOT, "tools", "conformance"))
import compare  # noqa: E402

LINUX_CONFORMANCE = os.environ.get(
    "VELMORIN_CONFORMANCE_LINUX",
    os.path.join(wine_host.ROOT, "build-conformance", "velmorin_conformance"))


class ConformanceTest(unittest.TestCase):
    host = None

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(wine_host.CONFORMANCE_EXE):
            raise unittest.SkipTest("no Windows build of the conformance program")
        cls.host = wine_host.shared_host()
        cls.work = tempfile.mkdtemp(prefix="velmorin-conformance-")

    def run_and_read(self, argv, out_name, **env):
        out = os.path.join(self.work, out_name)
        result = subprocess.run(argv + [out_name], cwd=self.work, env=self.host.env(**env),
                                timeout=wine_host.START_TIMEOUT, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        self.assertTrue(os.path.exists(out), result.stdout)
        return compare.read_results(out), result.returncode

    def test_wine_runs_every_pattern(self):
        (results, errors), code = self.run_and_read(
            ["wine", wine_host.CONFORMANCE_EXE], "wine.txt")
        self.assertEqual(errors, [])
        self.assertEqual(code, 0)
        self.assertIn("fullscreen16.format", results)

    def test_standin_agrees_with_wine(self):
        self.assertTrue(os.path.exists(LINUX_CONFORMANCE),
                        "no stand-in build of the conformance program at %s" % LINUX_CONFORMANCE)
        (reference, ref_errors), _ = self.run_and_read(
            ["wine", wine_host.CONFORMANCE_EXE], "wine.txt")
        (measured, got_errors), _ = self.run_and_read([LINUX_CONFORMANCE], "standin.txt")
        self.assertEqual(ref_errors, [])
        self.assertEqual(got_errors, [])
        self.assertEqual(list(compare.disagreements(reference, measured)), [])


if __name__ == "__main__":
    unittest.main()

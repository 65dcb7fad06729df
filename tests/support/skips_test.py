#!/usr/bin/python3
"""The test command's skip table: which skips it lets pass on a machine, from CTest's
JUnit files and the stages' logs, with the machine's answers made up per case."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import skips  # noqa: E402


def junit(*cases):
    """A CTest JUnit file of (name, status, output)."""
    body = "".join(
        '<testcase name="%s" status="%s">%s<system-out>%s</system-out></testcase>'
        % (name, status, '<skipped message="SKIP_RETURN_CODE=77"/>' if status == "notrun" else "",
           output)
        for name, status, output in cases)
    return '<?xml version="1.0"?><testsuite>%s</testsuite>' % body


class Machine:
    """holds() answers for one made-up machine."""

    def __init__(self, **holding):
        self.holding = {key.replace("_", "-"): value for key, value in holding.items()}

    def __enter__(self):
        self.saved = skips.CHECKS
        skips.CHECKS = {key: (lambda value=value: (value, "made up"))
                        for key, value in self.holding.items()}
        skips._seen.clear()
        return self

    def __exit__(self, *exc):
        skips.CHECKS = self.saved
        skips._seen.clear()


class SkipTableTest(unittest.TestCase):
    def table(self, junit_text=None, stages=()):
        """(exit status, printed table) of `skips.py table` over the given files."""
        with tempfile.TemporaryDirectory() as folder:
            argv = ["table"]
            if junit_text is not None:
                path = os.path.join(folder, "ctest.xml")
                with open(path, "w") as handle:
                    handle.write(junit_text)
                argv += ["--junit", "ctest=" + path]
            for index, (name, status, log) in enumerate(stages):
                path = os.path.join(folder, "stage%d.log" % index)
                with open(path, "w") as handle:
                    handle.write(log)
                argv += ["--stage", name, str(status), path]
            printed = io.StringIO()
            with redirect_stdout(printed):
                status = skips.main(argv)
            return status, printed.getvalue()

    def test_a_skip_passes_only_where_its_reason_holds_on_the_machine(self):
        root = dict(not_root=False, no_i386=False, archive_unreachable=False)
        user = dict(root, not_root=True)
        offline = dict(root, archive_unreachable=True)
        xorg_skipped = junit(("modeswitch_on_xorg_test", "notrun",
                              "Skipped\n[skip: not-root] Xorg starts headless only as root\n"))
        cases = [
            # (what, machine, JUnit, stages, passes)
            ("nothing skipped", root, junit(("app_test", "run", "ok")), [], True),
            ("not root, as a user", user, xorg_skipped, [], True),
            ("not root, as root", root, xorg_skipped, [], False),
            ("a CTest skip naming no reason", user,
             junit(("e2e_wm_icewm", "notrun", "SKIPPED: icewm did not start")), [], False),
            ("a reason not on the list", user,
             junit(("e2e_wm_icewm", "notrun", "[skip: no-desktop] icewm is missing")), [], False),
            ("a case skipped inside a passing run", root,
             junit(("e2e_wm", "run", "... skipped '[skip: not-root] needs unshare'")), [], False),
            ("Windows, the archive out of reach", offline, None,
             [("windows", 77, "windows: skipped: [skip: archive-unreachable] apt failed\n")], True),
            ("Windows, the archive in reach", root, None,
             [("windows", 77, "windows: skipped: [skip: archive-unreachable] apt failed\n")], False),
            ("a stage's 77 naming no reason", user, None,
             [("debian13", 77, "debian13: skipped: no git\n")], False),
            ("a stage that ran", root, None, [("debian13", 0, "== debian13 (sdl2): passed\n")], True),
        ]
        for what, machine, junit_text, stages, passes in cases:
            with self.subTest(what), Machine(**machine):
                status, printed = self.table(junit_text, stages)
                self.assertEqual(status == 0, passes, printed)
                self.assertEqual("skipped: none" in printed, what in ("nothing skipped",
                                                                     "a stage that ran"), printed)

    def test_each_skip_is_one_row_with_its_test_and_unquoted_reason(self):
        output = ("[ SKIPPED ] A.B\n[skip: not-root] needs root to become another user\n"
                  "test_c ... skipped '[skip: not-root] needs root to become another user'\n")
        with Machine(not_root=True, no_i386=False, archive_unreachable=False):
            status, printed = self.table(junit(("hostile_files_test", "notrun", output)))
        self.assertEqual(status, 0, printed)
        self.assertEqual(printed.count("hostile_files_test"), 1, printed)
        self.assertIn("[skip: not-root] needs root to become another user\n", printed)

    def test_the_readme_lists_the_reasons_there_are_checks_for(self):
        self.assertEqual(sorted(skips.reasons()), sorted(skips.CHECKS))
        with self.assertRaises(ValueError):
            skips.marker("no-display", "a reason of no list")


if __name__ == "__main__":
    unittest.main()

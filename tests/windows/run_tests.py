#!/usr/bin/env python3
"""Runs every *_test.py here and closes with one line: "windows: N passed, N failed".

  run_tests.py [--allow-skip TEXT]...

A skipped test is a failure of the run (a missing build or Wine is not a pass) unless
its reason contains one of the TEXTs given, for a run by hand that leaves a part out:
--allow-skip "conformance program".
"""
import argparse
import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)


class CountingResult(unittest.TextTestResult):
    passed = 0

    def addSuccess(self, test):
        super().addSuccess(test)
        self.passed += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--allow-skip", action="append", default=[], metavar="TEXT")
    options = parser.parse_args()
    suite = unittest.defaultTestLoader.discover(here, pattern="*_test.py", top_level_dir=here)
    result = unittest.TextTestRunner(verbosity=2, resultclass=CountingResult).run(suite)
    failed = len(result.failures) + len(result.errors)
    allowed = [(test, why) for test, why in result.skipped
               if any(text in why for text in options.allow_skip)]
    refused = [(test, why) for test, why in result.skipped if (test, why) not in allowed]
    for test, why in refused:
        print("windows: skipped, not allowed (--allow-skip): %s: %s" % (test.id(), why))
    print("windows: %d passed, %d failed, %d skipped (%d not allowed)"
          % (result.passed, failed, len(result.skipped), len(refused)))
    return 0 if result.wasSuccessful() and not refused else 1


if __name__ == "__main__":
    sys.exit(main())

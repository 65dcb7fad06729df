#!/usr/bin/env python3
"""Runs every *_test.py here and closes with one line: "windows: N passed, N failed"."""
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


suite = unittest.defaultTestLoader.discover(here, pattern="*_test.py", top_level_dir=here)
result = unittest.TextTestRunner(verbosity=2, resultclass=CountingResult).run(suite)
failed = len(result.failures) + len(result.errors)
skipped = len(result.skipped)
passed = result.passed
print("windows: %d passed, %d failed, %d skipped" % (passed, failed, skipped))
sys.exit(0 if result.wasSuccessful() else 1)

#!/usr/bin/env python3
"""A case runs again only where it failed and the desktop lost one of the program's
windows meanwhile: a failure of the program's own is reported at its first run."""

import io
import os
import sys
import unittest
from contextlib import redirect_stdout

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class Desktop:
    """Loses the windows of `losing` (one list per run of the case) during those runs,
    each loss at a time of its own."""

    name = "a desktop"

    def __init__(self):
        self.lost = []
        self.losing = []

    def lost_windows(self):
        return [(window, when) for when, window in enumerate(self.lost)]


class Server:
    def __init__(self):
        self.desktop = Desktop()


def case_of(outcomes, subtest=False):
    """A case whose runs fail or pass as `outcomes` says, in turn; returns it with the
    list of its runs."""
    runs = []

    class Made(harness.Case):
        def test_it(self):
            outcome = outcomes[len(runs)]
            desktop = harness.Config.server.desktop
            if len(runs) < len(desktop.losing):
                desktop.lost += desktop.losing[len(runs)]
            runs.append(outcome)
            if subtest:
                with self.subTest("a step"):
                    self.assertTrue(outcome, "the step failed")
            else:
                self.assertTrue(outcome, "the case failed")

    return Made("test_it"), runs


class RunAgain(unittest.TestCase):
    def setUp(self):
        self.saved = harness.Config.server
        harness.Config.server = Server()
        self.desktop = harness.Config.server.desktop

    def tearDown(self):
        harness.Config.server = self.saved

    def run_case(self, outcomes, losing, subtest=False, lost_before=()):
        self.desktop.losing = losing
        self.desktop.lost = list(lost_before)
        case, runs = case_of(outcomes, subtest)
        result = unittest.TestResult()
        said = io.StringIO()
        with redirect_stdout(said):
            case.run(result)
        return result, runs, said.getvalue()

    def test_when_a_case_runs_again(self):
        last = harness.RUNS_WHILE_LOST
        cases = [
            # (what, outcomes, windows lost per run, subtest, runs, failures, says so)
            ("lost a window and failed: again, and passed", [False, True], [[7]], False, 2, 0, True),
            ("a step failed after a loss: again", [False, True], [[7]], True, 2, 0, True),
            ("failed, nothing lost: once", [False, True], [], False, 1, 1, False),
            ("passed though a window was lost: once", [True], [[7]], False, 1, 0, False),
            ("failed again with nothing lost: that failure stands", [False, False, True],
             [[7], []], False, 2, 1, True),
            # The window ids recur from run to run: each loss is one of its own.
            ("lost the same window each run but the last: passed at the last",
             [False] * (last - 1) + [True], [[7]] * (last - 1), False, last, 0, True),
            ("lost one each run: the last failure stands", [False] * last + [True],
             [[7]] * last, False, last, 1, True),
        ]
        for what, outcomes, losing, subtest, runs, failures, says in cases:
            with self.subTest(what):
                result, ran, said = self.run_case(outcomes, losing, subtest)
                self.assertEqual(len(ran), runs)
                self.assertEqual(len(result.failures), failures, result.failures)
                self.assertEqual(result.testsRun, 1)
                self.assertEqual("0x7" in said and "again" in said, says, said)
                self.assertEqual("last run" in said, runs == last and failures == 1, said)

    def test_a_window_lost_before_the_case_is_not_its_loss(self):
        result, ran, _said = self.run_case([False, True], [[]], lost_before=[5])
        self.assertEqual(len(ran), 1)
        self.assertEqual(len(result.failures), 1)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/python3
"""The benchmark table's verdicts and frame statistics (bench/harness/verdicts.py) fed
what broken and noisy measurements give: a row must never read as met from a
non-positive measurement, a made-up refresh rate, an interval that reaches across its
target or the few runs left when many were lost, and a stall must show in the frame
rate it is judged on."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "bench", "harness"))
import verdicts  # noqa: E402
from verdicts import MET, NOT_DECIDED, NOT_MEASURED, NOT_MET  # noqa: E402


def kind(verdict):
    """The verdict without its reason."""
    return verdict.split(":")[0]


class MedianVerdictTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            # (what, ours, theirs, target, verdict)
            ("under the bound", [1.0, 1.1, 1.2], [1.0, 1.0, 1.0], "<= 1.2", MET),
            ("over the bound", [1.3, 1.4, 1.5], [1.0, 1.0, 1.0], "<= 1.2", NOT_MET),
            ("at least, met", [0.96, 1.0, 1.1], [1.0, 1.0, 1.0], ">= 0.95", MET),
            ("at least, not met", [0.80, 0.9, 0.93], [1.0, 1.0, 1.0], ">= 0.95", NOT_MET),
            # A noisy F12: the held frames came out quicker than the plain ones.
            ("negative cost", [-0.8, -0.2, 0.1], [10.0, 10.0, 10.0], "<= 1.5", NOT_MET),
            ("one zero among good pairs", [5.0, 0.0, 5.0], [10.0, 10.0, 10.0], "<= 1.5", NOT_MET),
            ("zero reference", [5.0, 5.0, 5.0], [10.0, 0.0, 10.0], "<= 1.5", NOT_MET),
            # Two negatives make a positive ratio; still not a measurement.
            ("both sides negative", [-1.0, 1.0, 1.0], [-10.0, 10.0, 10.0], "<= 1.5", NOT_MET),
            ("not a number", [float("nan"), 1.0, 1.0], [1.0, 1.0, 1.0], "<= 1.5", NOT_MET),
            ("nothing measured", [], [], "<= 1.2", NOT_MEASURED),
        ]
        for what, ours, theirs, target, expected in cases:
            with self.subTest(what):
                verdict = verdicts.median_verdict(ours, theirs, target)
                self.assertEqual(kind(verdict), expected, verdict)

    def test_a_refused_row_says_how_many_were_not_positive(self):
        verdict = verdicts.median_verdict([-0.8, 3.0, -0.2], [10.0, 10.0, 10.0], "<= 1.5")
        self.assertIn("2 of 6 measurements not positive", verdict)

    def test_ratios_leave_out_pairs_that_are_not_positive(self):
        self.assertEqual(verdicts.pair_ratios([2.0, -1.0, 3.0, 4.0], [1.0, 1.0, 0.0, 2.0]),
                         [2.0, 2.0])


class WholeReferenceVerdictTest(unittest.TestCase):
    STEPS = ("decode", "mips", "upload")

    def test_cases(self):
        full = {"decode": 0.23, "mips": 0.06, "upload": 0.10}
        no_upload = {"decode": 0.23, "mips": 0.06}
        cases = [
            # (what, ours, the reference's whole load, its steps, verdict)
            ("every step, met", [0.30, 0.31], [0.37, 0.38], [full, full], MET),
            ("every step, not met", [0.60, 0.61], [0.37, 0.38], [full, full], NOT_MET),
            # djpeg and the mips alone: no upload, as the loader does.
            ("a step not timed", [0.30, 0.31], [0.37, 0.38], [full, no_upload], NOT_MEASURED),
            ("a step timed as zero", [0.30], [0.37], [dict(full, upload=0.0)], NOT_MEASURED),
            # Its whole loop skipped the upload that it timed apart.
            ("whole less than its steps", [0.30, 0.31], [0.28, 0.29], [full, full],
             NOT_MEASURED),
            ("whole not positive", [0.30, 0.31], [-0.1, 0.38], [full, full], NOT_MET),
        ]
        for what, ours, whole, steps, expected in cases:
            with self.subTest(what):
                verdict = verdicts.whole_reference_verdict(ours, whole, steps, self.STEPS,
                                                           "<= 1.2")
                self.assertEqual(kind(verdict), expected, verdict)


class MedianIntervalTest(unittest.TestCase):
    def test_order_statistics_of_the_sign_test(self):
        values = list(range(1, 21))
        cases = [
            # (values, interval): 5 values cannot give 95 % (min-max covers 93.75 %).
            (values[:5], None),
            (values[:6], (1, 6)),
            (values[:9], (2, 8)),
            (values, (6, 15)),
        ]
        for sample, expected in cases:
            with self.subTest(n=len(sample)):
                self.assertEqual(verdicts.median_interval(list(reversed(sample))), expected)


class SpreadVerdictTest(unittest.TestCase):
    def test_cases(self):
        ones = [1.0] * 12
        cases = [
            # (what, ratios, verdict): the reference is 1 in every pair.
            ("the wide spread of a loaded machine", [0.85, 1.0, 1.05, 1.1, 1.2, 1.3, 1.4, 0.98],
             NOT_DECIDED),
            ("narrow, above the bound", [0.99, 1.0, 1.01, 1.02, 0.98, 1.0, 1.03, 0.99], MET),
            ("narrow, below the bound", [0.85, 0.86, 0.88, 0.87, 0.84, 0.86, 0.9, 0.85], NOT_MET),
            ("narrow, across the bound", [0.93, 0.94, 0.95, 0.96, 0.97, 0.95, 0.94, 0.96],
             NOT_DECIDED),
            # Far from the bound an interval wider than 5 % of the ratio still decides:
            # 0.15-0.18 is wholly below 0.95 (it read "not decided" when the margin
            # was a fraction of the median ratio).
            ("far below, interval 0.15-0.18", [0.15, 0.16, 0.16, 0.17, 0.16, 0.18, 0.16], NOT_MET),
            ("far above, wide", [2.0, 2.6, 3.1, 3.5, 2.9, 3.0, 2.4], MET),
            ("too few pairs", [1.0, 1.0, 1.01, 0.99, 1.0], NOT_DECIDED),
            ("a pair not positive", [1.0, 1.0, 1.01, 0.99, 1.0, 0.0, 1.0], NOT_MET),
        ]
        for what, ratios, expected in cases:
            with self.subTest(what):
                verdict, _ = verdicts.spread_verdict(ratios, ones[:len(ratios)], ">= 0.95")
                self.assertEqual(kind(verdict), expected, verdict)
                # The frame-rate rows add pairs until this holds.
                self.assertEqual(verdicts.decided(verdict), expected in (MET, NOT_MET))

    def test_interval_is_returned_with_the_verdict(self):
        ratios = [0.15, 0.16, 0.16, 0.17, 0.16, 0.18, 0.16]
        _, interval = verdicts.spread_verdict(ratios, [1.0] * 7, ">= 0.95")
        self.assertEqual(interval, (0.15, 0.18))


class LostPairsTest(unittest.TestCase):
    """Pairs where a run ended before it measured anything: the row says how many, and
    more than one in five lost leaves it not decided, whatever the rest say."""

    def test_cases(self):
        good = [1.0, 1.01, 0.99, 1.02, 1.0, 0.98, 1.0, 1.01]
        cases = [
            # (what, kept ratios, lost pairs, verdict, text the row must hold)
            ("none lost", good, 0, MET, None),
            ("one of nine lost", good, 1, MET, "1 of 9 pairs lost"),
            ("two of ten lost: one in five", good, 2, MET, "2 of 10 pairs lost"),
            ("three of eleven lost", good, 3, NOT_DECIDED, "3 of 11 pairs lost"),
            # The start-up row once judged 1 pair of 5 and called it met.
            ("four of five lost", [1.0], 4, NOT_DECIDED, "4 of 5 pairs lost"),
            ("every pair lost", [], 5, NOT_MEASURED, "5 of 5 pairs lost"),
        ]
        for what, ratios, lost, expected, text in cases:
            ones = [1.0] * len(ratios)
            for name, verdict in (
                    ("spread", verdicts.spread_verdict(ratios, ones, ">= 0.95", lost)[0]),
                    ("median", verdicts.median_verdict(ratios, ones, ">= 0.95", lost))):
                with self.subTest(what, verdict=name):
                    self.assertEqual(kind(verdict).split(" (")[0], expected, verdict)
                    if text:
                        self.assertIn(text, verdict)
                    else:
                        self.assertNotIn("lost", verdict)
                    self.assertEqual(verdicts.decided(verdict), expected in (MET, NOT_MET))

    def test_runs_lost_from_a_row_judged_on_several_measurements_a_run(self):
        cases = [
            # (what, verdict of the kept runs, runs lost, runs kept, verdict, text)
            ("none lost", MET, 0, 4, MET, None),
            ("one of five", MET, 1, 4, MET, "1 of 5 runs lost"),
            ("two of five", NOT_MET, 2, 3, NOT_DECIDED, "2 of 5 runs lost"),
            ("every run", "", 4, 0, NOT_MEASURED, "4 of 4 runs lost"),
            ("not positive stands", NOT_MET + ": a measurement not positive", 2, 3, NOT_MET,
             "2 of 5 runs lost"),
        ]
        for what, kept_verdict, lost, kept, expected, text in cases:
            with self.subTest(what):
                verdict = verdicts.with_lost(kept_verdict, lost, kept)
                self.assertEqual(kind(verdict).split(" (")[0], expected, verdict)
                if text:
                    self.assertIn(text, verdict)
                else:
                    self.assertNotIn("lost", verdict)

    def test_the_texture_row_counts_its_lost_pairs(self):
        steps = {"decode": 0.23, "mips": 0.06, "upload": 0.10}
        verdict = verdicts.whole_reference_verdict([0.30], [0.37], [steps], tuple(steps),
                                                   "<= 1.2", lost=4)
        self.assertEqual(kind(verdict), NOT_DECIDED, verdict)

    def test_a_measurement_not_positive_outweighs_lost_pairs(self):
        verdict = verdicts.median_verdict([1.0, -1.0], [1.0, 1.0], ">= 0.95", lost=3)
        self.assertEqual(kind(verdict), NOT_MET)


class FrameStatisticsTest(unittest.TestCase):
    def test_a_stall_every_fourth_frame_counts_in_the_mean_rate(self):
        # 2 ms frames with a 40 ms stall every 4th: 4 frames each 46 ms, 87 frames/s
        # drawn, where the median interval (2 ms) reads 500.
        times, now = [0], 0
        for i in range(400):
            now += 40_000_000 if i % 4 == 3 else 2_000_000
            times.append(now)
        self.assertAlmostEqual(verdicts.mean_rate(times), 4 / 0.046, places=3)
        intervals = [(b - a) / 1e6 for a, b in zip(times, times[1:])]
        self.assertEqual(verdicts.percentile(intervals, 0.99), 40.0)
        self.assertEqual(verdicts.percentile(intervals, 0.5), 2.0)

    def test_mean_rate_needs_time_between_two_presents(self):
        for times in ([], [5], [5, 5]):
            with self.subTest(times=times):
                self.assertIsNone(verdicts.mean_rate(times))
        self.assertEqual(verdicts.mean_rate([0, 500_000_000, 1_000_000_000]), 2.0)

    def test_percentile_is_a_measured_value_by_nearest_rank(self):
        cases = [
            # (values, fraction, percentile)
            (list(range(1, 101)), 0.99, 99),
            (list(range(1, 11)), 0.99, 10),  # fewer than 100: the largest
            (list(range(1, 11)), 0.5, 5),
            ([7.0], 0.99, 7.0),
            ([], 0.99, None),
        ]
        for values, fraction, expected in cases:
            with self.subTest(n=len(values), fraction=fraction):
                self.assertEqual(verdicts.percentile(list(reversed(values)), fraction), expected)


class RefreshVerdictTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            # (what, frames/s of each run, Hz the display reports, verdict)
            ("paced at the display's rate", [74.9, 75.0, 75.1], 75.0, MET),
            # The old circular row: Xvfb says 0 Hz and the pacer falls back to 60.
            ("the display reports no rate", [60.0, 60.0], 0.0, NOT_MEASURED),
            ("no rate at all", [60.0, 60.0], None, NOT_MEASURED),
            ("paced at a guessed 60 on a 75 Hz display", [60.0, 60.0, 60.0], 75.0, NOT_MET),
            ("not paced", [500.0, 480.0], 75.0, NOT_MET),
            ("no frames", [], 75.0, NOT_MEASURED),
            ("a run without a rate", [75.0, 0.0, 75.0], 75.0, NOT_MET),
        ]
        for what, rates, hz, expected in cases:
            with self.subTest(what):
                verdict = verdicts.refresh_verdict(rates, hz, 0.02)
                self.assertEqual(kind(verdict), expected, verdict)

    def test_runs_without_frames_are_counted(self):
        cases = [
            # (rates of the runs with frames, runs without, verdict)
            ([75.0] * 4, 1, MET),
            ([75.0] * 2, 1, NOT_DECIDED),
            ([], 3, NOT_MEASURED),
        ]
        for rates, lost, expected in cases:
            with self.subTest(kept=len(rates), lost=lost):
                verdict = verdicts.refresh_verdict(rates, 75.0, 0.02, lost)
                self.assertEqual(kind(verdict).split(" (")[0], expected, verdict)
                self.assertIn("%d of %d runs lost" % (lost, lost + len(rates)), verdict)


class AlternatePairsTest(unittest.TestCase):
    def run_pairs(self, least, most, enough):
        order = []

        def side(name):
            def run():
                order.append(name)
                return name
            return run
        pairs = verdicts.alternate_pairs(side("ours"), side("theirs"), least, most, enough)
        return order, pairs

    def test_each_side_runs_first_in_turn(self):
        order, pairs = self.run_pairs(4, 4, lambda pairs: False)
        self.assertEqual(order, ["ours", "theirs", "theirs", "ours"] * 2)
        self.assertEqual(pairs, [("ours", "theirs")] * 4)

    def test_stops_once_enough_but_not_before_the_least(self):
        order, pairs = self.run_pairs(3, 20, lambda pairs: True)
        self.assertEqual(len(pairs), 3)
        order, pairs = self.run_pairs(3, 20, lambda pairs: len(pairs) >= 7)
        self.assertEqual(len(pairs), 7)

    def test_stops_at_the_most_when_never_enough(self):
        order, pairs = self.run_pairs(3, 9, lambda pairs: False)
        self.assertEqual(len(pairs), 9)
        self.assertEqual(len(order), 18)


if __name__ == "__main__":
    unittest.main()

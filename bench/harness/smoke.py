#!/usr/bin/python3
"""The benchmark smoke that CTest runs: a few seconds of the frame-rate and start-up
rows of bench.py against their raw-OpenGL reference, on a private Xvfb, failing only
when the program is slower than half the reference.

Not a timing test of the machine: each figure is a ratio of the program to the
reference in alternating runs of the same length under the same load, and the line
(0.5) is far from where the program stands (about 1), so a loaded machine moves both
sides and not the verdict; a stall of 10 ms in every present, which leaves the program
a fraction of the reference's frame rate, crosses it. A run that draws no frame fails.

    smoke.py --build build [--repo .] [--program build/velmorin]
"""
import argparse
import os
import statistics
import sys

import bench
import verdicts

PAIRS = 3
SECONDS = 1.0
SIZE = (800, 600)
FRAME_TARGET = ">= 0.5"  # ours / reference frames per second
STARTUP_TARGET = "<= 2.0"  # ours / reference time to the first frame


def judge(name, pairs, measure, unit, target):
    """(line, passed) for a row of (ours, reference) runs measured by measure(run)."""
    ours = [measure(a) for a, _ in pairs]
    theirs = [measure(b) for _, b in pairs]
    lost = [(a.rc, b.rc) for (a, b), x, y in zip(pairs, ours, theirs) if x is None or y is None]
    if lost:
        return ("%s: %d of %d pairs without a frame (exit statuses, ours and the "
                "reference's: %s)" % (name, len(lost), len(pairs), lost)), False
    ratios = verdicts.pair_ratios(ours, theirs)
    verdict = verdicts.median_verdict(ours, theirs, target)
    line = "%s: ours %s, reference %s %s, ratio %s (pairs: %s), target %s: %s" % (
        name, bench.summary(ours), bench.summary(theirs), unit,
        "%.2f" % statistics.median(ratios) if ratios else "n/a",
        ", ".join("%.2f" % r for r in ratios), target, verdict)
    return line, verdict == verdicts.MET


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--repo", default=".")
    parser.add_argument("--program", default="", help="executable to measure (build/velmorin)")
    parser.add_argument("--lp-threads", type=int, default=2,
                        help="llvmpipe rasteriser threads on both sides (CI may have 2 cores)")
    given = parser.parse_args()
    args = argparse.Namespace(build=given.build, repo=given.repo, program=given.program,
                              lp_threads=given.lp_threads, seconds=SECONDS, keep=False)
    width, height = SIZE

    xvfb = bench.Xvfb()
    runner = bench.Bench(args, xvfb)
    try:
        directory = runner.program_dir("smoke", width, height)
        timed = {"VELMORIN_BENCH_ESC_MS": str(int(SECONDS * 1000))}
        frames = verdicts.alternate_pairs(
            lambda: runner.run_program(directory, "", timeout=60, extra_env=timed),
            lambda: runner.run_reference(width, height, 10 ** 9, extra_env=timed),
            PAIRS, PAIRS)
        startups = verdicts.alternate_pairs(
            lambda: runner.run_program(directory, "3:down:ESC", timeout=60),
            lambda: runner.run_reference(width, height, 3),
            PAIRS, PAIRS)
    finally:
        xvfb.stop()
        runner.cleanup()

    results = [
        judge("frame rate %dx%d vs raw OpenGL" % SIZE, frames, bench.Run.settled_fps,
              "frames/s", FRAME_TARGET),
        judge("start-up to first frame", startups, bench.Run.first_present_ms, "ms",
              STARTUP_TARGET),
    ]
    for line, passed in results:
        print(("ok     " if passed else "FAILED ") + line, flush=True)
    return 0 if all(passed for _, passed in results) else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The texture load on the stand-in's own device against djpeg plus a box mip chain,
in alternating runs on a private Xvfb: the texture rows of bench/run.sh on their own,
for a quick look after a change to the loader or the device.

    bench/texture/standin_load.py [--build build] [--pairs 5]

Needs a build with texture_load_standin_bench and reference_mips, djpeg
(libjpeg-turbo-progs) and python3-pil. Prints one line per file: the load's median
over the pairs, the device's share of it, the reference's and their ratio.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import bench  # noqa: E402  (the harness's Xvfb, test files and timing)


def standin_times(binary, path, env):
    """Median ms of the load and of the device's share, from one benchmark run."""
    out = subprocess.run([binary, "--file", path, "--benchmark_format=csv",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, env=env, timeout=300).stdout
    times = {}
    for line in out.splitlines():
        fields = line.split(",")
        match = re.match(r'^"?(\w+)/.*_median"?$', fields[0])
        if match and len(fields) > 4:
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}.get(fields[4].strip('"'), 1)
            times[match.group(1)] = float(fields[2]) * scale
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--repo", default=".")
    parser.add_argument("--pairs", type=int, default=5)
    args = parser.parse_args()
    loader = os.path.join(args.build, "bench", "texture", "texture_load_standin_bench")
    mips_tool = os.path.join(args.build, "bench", "reference_mips")
    xvfb = bench.Xvfb()
    try:
        env = dict(os.environ, DISPLAY=xvfb.display, LP_NUM_THREADS="4")
        with tempfile.TemporaryDirectory() as scratch:
            big, tiny = os.path.join(scratch, "big1024.jpg"), os.path.join(scratch, "tiny.jpg")
            bench.make_test_jpegs(big, tiny)
            files = (("textura.jpg", os.path.join(args.repo, "data", "textura.jpg")),
                     ("1024x1024 JPEG", big))
            for label, path in files:
                loads, uploads, references = [], [], []
                for _ in range(args.pairs):
                    djpeg = (bench.time_command(["djpeg", "-outfile", "/dev/null", path], 9)
                             - bench.time_command(["djpeg", "-outfile", "/dev/null", tiny], 9))
                    out = subprocess.run([mips_tool, path, "--repeats", "5"], capture_output=True,
                                         text=True).stdout
                    match = re.search(r"mips_ms ([\d.]+)", out)
                    references.append(djpeg + (float(match.group(1)) if match else 0))
                    times = standin_times(loader, path, env)
                    loads.append(times.get("load", float("nan")))
                    uploads.append(times.get("device_upload", float("nan")))
                ratios = sorted(l / r for l, r in zip(loads, references))
                print("texture load %s on the stand-in: %.2f ms (device share %.2f) vs djpeg + "
                      "box mips %.2f ms: ratio %.2f (%.2f-%.2f)" % (
                          label, statistics.median(loads), statistics.median(uploads),
                          statistics.median(references), statistics.median(ratios), ratios[0],
                          ratios[-1]))
    finally:
        xvfb.stop()


if __name__ == "__main__":
    main()

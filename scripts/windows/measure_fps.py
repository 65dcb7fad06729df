#!/usr/bin/env python3
"""Frame rate of velmorin.exe under Wine beside the Linux stand-in's velmorin, windowed at
800 x 600, on one private Xvfb, in alternating runs (Wine, stand-in, Wine, ...).

Wine's count is its own (WINEDEBUG=+fps: presents per second of wined3d, about once a
second); the stand-in's comes from bench/harness/frame_shim.c preloaded into it
(timestamps of every present). Both count presents of the unchanged programs.

usage: measure_fps.py [--pairs N] [--seconds S]
Needs the Windows build (scripts/windows/build.sh) and the Linux program in
build-conformance/ (scripts/windows/build-conformance-linux.sh builds it).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "windows"))
import wine_host  # noqa: E402

LINUX_BUILD = os.path.join(ROOT, "build-conformance")
SETTINGS = "width = 800\nheight = 600\ncolorbit = 32\nfullscreen = n\nlanguage = 0\n" \
           "synchronization = n\nmultisample = 0\n"
WARM_UP_SECONDS = 3
FPS_LINE = re.compile(r"wined3d_cs_exec_present .* @ approx ([0-9.]+)fps")


def work_dir():
    work = tempfile.mkdtemp(prefix="velmorin-fps-")
    shutil.copytree(wine_host.RELEASE_DIR, work, dirs_exist_ok=True)
    with open(os.path.join(work, "data", "init.txt"), "w") as f:
        f.write(SETTINGS)
    return work


def wine_fps(host, seconds):
    work = work_dir()
    try:
        process = host.start_program("velmorin.exe", work, WINEDEBUG="-all,+fps")
        time.sleep(seconds)
        host.run(["wineserver", "-k"], check=False)
        output = process.communicate(timeout=60)[0]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    rates = [float(m.group(1)) for m in FPS_LINE.finditer(output)]
    return statistics.median(rates[WARM_UP_SECONDS:]) if len(rates) > WARM_UP_SECONDS else None


def build_shim(out_dir):
    shim = os.path.join(out_dir, "frame_shim.so")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], check=True,
                           stdout=subprocess.PIPE, text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", shim,
                    os.path.join(ROOT, "bench", "harness", "frame_shim.c")] + flags + ["-ldl"],
                   check=True)
    return shim


def standin_fps(host, shim, presents):
    work = work_dir()
    log = os.path.join(work, "presents.log")
    try:
        env = host.env(LD_PRELOAD=shim, VELMORIN_BENCH_LOG=log,
                       VELMORIN_BENCH_SCRIPT="%d:down:ESC,%d:up:ESC" % (presents, presents + 1))
        subprocess.run([os.path.join(LINUX_BUILD, "velmorin")], cwd=work, env=env, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(log) as f:
            times = [int(line.split()[1]) for line in f if line.startswith("present")]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    times = times[60:]  # warm-up, as the benchmarks do
    if len(times) < 2:
        return None
    return (len(times) - 1) / ((times[-1] - times[0]) / 1e9)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=12)
    parser.add_argument("--presents", type=int, default=3000)
    args = parser.parse_args()
    subprocess.run(["cmake", "--build", LINUX_BUILD, "--target", "velmorin"], check=True,
                   stdout=subprocess.DEVNULL)
    host = wine_host.WineHost().start()
    shim_dir = tempfile.mkdtemp(prefix="velmorin-shim-")
    try:
        shim = build_shim(shim_dir)
        wine, standin = [], []
        for _ in range(args.pairs):
            wine.append(wine_fps(host, args.seconds))
            standin.append(standin_fps(host, shim, args.presents))
        print("Xvfb %dx%dx24, windowed 800 x 600, %d pairs" % (wine_host.SCREEN_SIZE + (args.pairs,)))
        print("wine     frames/s:", " ".join("%.0f" % v for v in wine if v))
        print("stand-in frames/s:", " ".join("%.0f" % v for v in standin if v))
        if all(wine) and all(standin):
            print("median: wine %.0f, stand-in %.0f, ratio stand-in/wine %.2f" % (
                statistics.median(wine), statistics.median(standin),
                statistics.median(standin) / statistics.median(wine)))
    finally:
        host.stop()
        shutil.rmtree(shim_dir, ignore_errors=True)


if __name__ == "__main__":
    main()

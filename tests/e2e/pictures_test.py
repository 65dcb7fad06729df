#!/usr/bin/env python3
"""The comparison of a frame with the reference's (tests/support/pictures.py) against
the faults a user would see: each, drawn by the reference renderer with its --break
switch, must fail it, in a 32-bit window and in a 16-bit full screen scaled, while the
reference itself, moved by the rounding the comparison allows, passes.

  pictures_test.py --reference build/tests/picture_reference --data data
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from PIL import Image, ImageChops  # noqa: E402

import pictures  # noqa: E402
import x_server  # noqa: E402

BREAKAGES = ["mirrored", "rotated", "swapped", "upside-down", "no-depth-test", "offset", "blurry",
             "nearest"]
FRAME = 1000
SETTINGS = [
    # (what, the reference's arguments, colour bits)
    ("a 640 x 480 window", ["--size", "640x480", "--depth", "16"], 32),
    ("full screen 800 x 600 in 16 bits, scaled to 1280 x 1024",
     ["--size", "800x600", "--screen", "1280x1024", "--bits", "16", "--depth", "16"], 16),
]


class Options:
    reference = None
    data = None
    display = None


def draw(arguments, frame=FRAME, breakage=None):
    handle, path = tempfile.mkstemp(prefix="velmorin-picture-", suffix=".ppm")
    os.close(handle)
    try:
        argv = [Options.reference, "--frame", str(frame), "--texture",
                os.path.join(Options.data, "textura.jpg"), "--out", path] + arguments
        if breakage:
            argv += ["--break", breakage]
        env = dict(os.environ, DISPLAY=Options.display)
        env.pop("WAYLAND_DISPLAY", None)
        result = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, timeout=60)
        if result.returncode != 0:
            raise AssertionError("%s failed: %s" % (" ".join(argv), result.stdout))
        with Image.open(path) as image:
            return image.convert("RGB")
    finally:
        os.remove(path)


def moved(picture, levels):
    """Every channel of every pixel moved by levels (green by its own), away from the
    nearer end of the range so that none is clipped."""
    bands = [band.point(lambda v, t=t: v + t if v < 128 else v - t)
             for band, t in zip(picture.split(), levels)]
    return Image.merge("RGB", bands)


class ReferenceComparison(unittest.TestCase):

    def test_every_breakage_fails_and_rounding_passes(self):
        for what, arguments, bits in SETTINGS:
            correct = draw(arguments)
            tolerance = pictures.CHANNEL_TOLERANCE[bits]
            with self.subTest(what, case="the rounding allowed"):
                self.assertIsNone(pictures.reference_difference(moved(correct, tolerance),
                                                                correct, bits))
            with self.subTest(what, case="one level more than allowed"):
                self.assertIsNotNone(pictures.reference_difference(
                    moved(correct, [t + 1 for t in tolerance]), correct, bits))
            with self.subTest(what, case="the next frame"):
                self.assertIsNotNone(pictures.reference_difference(
                    draw(arguments, frame=FRAME + 1), correct, bits))
            for breakage in BREAKAGES:
                with self.subTest(what, breakage=breakage):
                    broken = draw(arguments, breakage=breakage)
                    self.assertIsNotNone(
                        ImageChops.difference(broken, correct).getbbox(),
                        "the switch changed nothing")
                    self.assertIsNotNone(pictures.reference_difference(broken, correct, bits))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--data", required=True)
    options, rest = parser.parse_known_args()
    Options.reference = os.path.abspath(options.reference)
    Options.data = os.path.abspath(options.data)
    xvfb, Options.display = x_server.start_xvfb((640, 480))
    try:
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    finally:
        x_server.terminate(xvfb)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

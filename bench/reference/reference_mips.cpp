// The texture-load reference for the plain part of the work: decoding a JPEG with
// libjpeg-turbo and box-filtering its mip chain in memory, timed separately.
//
//   reference_mips FILE [--repeats N]
//
// Prints "width W height H decode_ms M mips_ms M" (medians).
#include "bench/reference/reference_image.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "bench/reference/timing.h"

using reference::Clock;
using reference::Median;
using reference::MillisecondsSince;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int repeats = 20;
  if (argc >= 4 && !std::strcmp(argv[2], "--repeats")) repeats = std::atoi(argv[3]);
  std::vector<double> decodes, mips;
  int width = 0, height = 0;
  for (int i = 0; i < repeats; ++i) {
    RgbImage image;
    Clock::time_point start = Clock::now();
    if (!DecodeJpegFile(argv[1], &image)) return 1;
    decodes.push_back(MillisecondsSince(start));
    width = image.width;
    height = image.height;
    start = Clock::now();
    const MipChain chain = BuildBoxMipChain(std::move(image));
    mips.push_back(MillisecondsSince(start));
    if (chain.levels.back().width != 1 || chain.levels.back().height != 1) return 1;
  }
  std::printf("width %d height %d decode_ms %.3f mips_ms %.3f\n", width, height, Median(decodes),
              Median(mips));
  return 0;
}

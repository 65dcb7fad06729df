// The F12 reference: the raw cost of a capture done plainly, one XGetImage of the
// whole root window (what the display shows) plus one fwrite of as many bytes as the
// program's BMP of that screen holds, into a new file.
//
//   reference_capture [--repeats N] [--dir D]
//
// Prints "width W height H read_ms M write_ms M total_ms M" (medians).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/reference/timing.h"

using reference::Clock;
using reference::Median;
using reference::MillisecondsSince;

int main(int argc, char** argv) {
  int repeats = 20;
  std::string dir = ".";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--repeats")) repeats = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--dir")) dir = argv[i + 1];
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  const int width = attributes.width, height = attributes.height;
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  std::vector<unsigned char> bytes(54 + stride * height, 0x55);

  std::vector<double> reads, writes;
  for (int i = 0; i < repeats; ++i) {
    Clock::time_point start = Clock::now();
    XImage* image = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
    reads.push_back(MillisecondsSince(start));
    if (!image) return 1;
    XDestroyImage(image);

    const std::string path = dir + "/reference" + std::to_string(i) + ".bmp";
    start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 1;
    std::fwrite(bytes.data(), bytes.size(), 1, file);
    std::fclose(file);
    writes.push_back(MillisecondsSince(start));
    std::remove(path.c_str());
  }
  XCloseDisplay(display);
  std::printf("width %d height %d read_ms %.3f write_ms %.3f total_ms %.3f\n", width, height,
              Median(reads), Median(writes), Median(reads) + Median(writes));
  return 0;
}

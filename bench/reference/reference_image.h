// Plain JPEG decoding and a box-filtered mip chain: the raw work the program's texture
// loader does, written as directly as we can, to measure it against.
#pragma once

#include <cstdint>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  int channels = 3;             // 3: R, G, B; 4: R, G, B and 255
  std::vector<uint8_t> pixels;  // rows top first, channels bytes per pixel
};

struct MipChain {
  std::vector<RgbImage> levels;  // full size first, down to 1 x 1
};

// libjpeg-turbo straight to RGB (channels 3) or RGBX with X 255 (channels 4); false
// on any decoding error. maxSide > 0: an image with a side larger than that is the
// level below it in the box chain, each pair of rows halved as it leaves the decoder
// (as a loader for a device of that largest side can make it, never holding the whole
// image); at most one halving, whatever the size.
bool DecodeJpegFile(const char* path, RgbImage* image, int channels = 3, unsigned maxSide = 0);

// Each level halves the one above (rounding down, never below 1) by averaging
// 2 x 2 blocks; an odd last row or column is dropped.
MipChain BuildBoxMipChain(RgbImage top);

// Encodes 32-bit A8R8G8B8 pixel rows as a complete uncompressed 24-bit BMP file:
// a 14-byte file header, a 40-byte information header, then the rows bottom-up,
// blue-green-red, each padded with zeros to a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kBmpHeadersSize = 54;

// Sizes of the file for one picture.
struct BmpLayout {
  uint32_t width;
  uint32_t height;
  size_t stride;     // bytes of one stored row, padding included
  size_t imageSize;  // stride * height
  size_t fileSize;   // headers + image
};

// False when the picture is empty or its file would not fit BMP's 32-bit
// size fields; nothing is encoded then.
bool PlanBmp24(uint32_t width, uint32_t height, BmpLayout* layout);

// Writes layout.fileSize bytes into out. Source row y (0 = top) starts at
// pixels + y * pitch and holds layout.width pixels of 4 bytes: blue, green,
// red, alpha in memory order.
void EncodeBmp24(const uint8_t* pixels, ptrdiff_t pitch, const BmpLayout& layout, uint8_t* out);

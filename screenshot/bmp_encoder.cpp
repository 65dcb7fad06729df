#include "screenshot/bmp_encoder.h"

#include <cstring>

namespace {

constexpr uint32_t kMaxBmpField = 0xFFFFFFFFu;
constexpr uint32_t kMaxBmpDimension = 0x7FFFFFFFu;  // biWidth, biHeight are signed

uint8_t* PutLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  return at + 2;
}

uint8_t* PutLe32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
  return at + 4;
}

// Both headers, packed field by field, so no struct padding can creep in.
void WriteHeaders(const BmpLayout& layout, uint8_t* out) {
  uint8_t* at = out;
  *at++ = 'B';
  *at++ = 'M';
  at = PutLe32(at, static_cast<uint32_t>(layout.fileSize));
  at = PutLe16(at, 0);  // reserved
  at = PutLe16(at, 0);
  at = PutLe32(at, static_cast<uint32_t>(kBmpHeadersSize));  // offset of the pixels

  at = PutLe32(at, 40);  // information header size
  at = PutLe32(at, layout.width);
  at = PutLe32(at, layout.height);  // positive: rows stored bottom-up
  at = PutLe16(at, 1);              // planes
  at = PutLe16(at, 24);             // bits per pixel
  at = PutLe32(at, 0);              // BI_RGB, uncompressed
  at = PutLe32(at, static_cast<uint32_t>(layout.imageSize));
  at = PutLe32(at, 0);  // horizontal pixels per metre
  at = PutLe32(at, 0);  // vertical pixels per metre
  at = PutLe32(at, 0);  // colours used
  PutLe32(at, 0);       // important colours
}

// Copies each pixel as one 4-byte move whose alpha byte the next pixel
// overwrites; the last pixel of the row moves only its 3 colour bytes.
void ConvertRow(const uint8_t* source, uint32_t width, size_t stride, uint8_t* row) {
  uint8_t* to = row;
  for (uint32_t x = 1; x < width; ++x, source += 4, to += 3) std::memcpy(to, source, 4);
  std::memcpy(to, source, 3);
  to += 3;
  std::memset(to, 0, stride - 3 * static_cast<size_t>(width));
}

}  // namespace

bool PlanBmp24(uint32_t width, uint32_t height, BmpLayout* layout) {
  if (width == 0 || height == 0 || width > kMaxBmpDimension || height > kMaxBmpDimension) {
    return false;
  }
  // 64-bit arithmetic: a 32-bit size_t would wrap before the checks below.
  const uint64_t stride = (3 * uint64_t{width} + 3) & ~uint64_t{3};
  const uint64_t imageSize = stride * height;
  const uint64_t fileSize = imageSize + kBmpHeadersSize;
  if (fileSize > kMaxBmpField || fileSize > SIZE_MAX) {
    return false;
  }
  layout->width = width;
  layout->height = height;
  layout->stride = static_cast<size_t>(stride);
  layout->imageSize = static_cast<size_t>(imageSize);
  layout->fileSize = static_cast<size_t>(fileSize);
  return true;
}

void EncodeBmp24(const uint8_t* pixels, ptrdiff_t pitch, const BmpLayout& layout, uint8_t* out) {
  WriteHeaders(layout, out);
  uint8_t* row = out + kBmpHeadersSize;
  for (uint32_t r = 0; r < layout.height; ++r, row += layout.stride) {
    const uint32_t sourceRow = layout.height - 1 - r;
    ConvertRow(pixels + static_cast<ptrdiff_t>(sourceRow) * pitch, layout.width, layout.stride, row);
  }
}

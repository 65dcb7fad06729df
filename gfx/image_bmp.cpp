#include "gfx/image_bmp.h"

namespace d3dx {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// One channel of a bit-field layout: where it sits and how wide it is.
struct Channel {
  uint32_t mask = 0;
  unsigned shift = 0;
  uint32_t max = 0;  // the largest value the field holds

  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!mask) return;
    while (!((mask >> shift) & 1)) ++shift;
    max = mask >> shift;
  }
  bool Contiguous() const { return (max & (max + 1)) == 0; }
  uint8_t Read(uint32_t pixel, uint8_t absent) const {
    if (!mask) return absent;
    return uint8_t((((pixel & mask) >> shift) * 255 + max / 2) / max);
  }
};

struct Layout {
  int32_t width = 0;
  int32_t height = 0;  // positive: rows bottom-up
  uint32_t bitsPerPixel = 0;
  uint32_t compression = kRgb;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  size_t paletteOffset = 0;
  uint32_t paletteCount = 0;
  uint32_t paletteEntrySize = 4;
  size_t pixelOffset = 0;
};

bool ReadMasks(const uint8_t* data, size_t size, size_t offset, int count, uint32_t* masks) {
  if (offset + 4 * size_t(count) > size) return false;
  for (int i = 0; i < count; ++i) masks[i] = U32(data + offset + 4 * i);
  return true;
}

void DefaultMasks(Layout* layout) {
  if (layout->compression != kRgb) return;
  if (layout->bitsPerPixel == 16) {
    layout->masks[0] = 0x7C00, layout->masks[1] = 0x03E0, layout->masks[2] = 0x001F;
  } else if (layout->bitsPerPixel == 32) {
    // Plain 32-bit rows carry an unused fourth byte: opaque.
    layout->masks[0] = 0xFF0000, layout->masks[1] = 0xFF00, layout->masks[2] = 0xFF;
    layout->masks[3] = 0;
  }
}

DecodeStatus ParseLayout(const uint8_t* data, size_t size, Layout* layout) {
  if (size < kFileHeaderSize + 4) return DecodeStatus::Corrupt;
  layout->pixelOffset = U32(data + 10);
  const uint8_t* info = data + kFileHeaderSize;
  uint32_t infoSize = U32(info);
  if (infoSize < kCoreHeaderSize || kFileHeaderSize + size_t(infoSize) > size)
    return DecodeStatus::Corrupt;
  if (infoSize == kCoreHeaderSize) {
    layout->width = int32_t(U16(info + 4));
    layout->height = int32_t(U16(info + 6));
    layout->bitsPerPixel = U16(info + 10);
    layout->paletteEntrySize = 3;
  } else {
    if (infoSize < kInfoHeaderSize) return DecodeStatus::Corrupt;
    layout->width = int32_t(U32(info + 4));
    layout->height = int32_t(U32(info + 8));
    layout->bitsPerPixel = U16(info + 14);
    layout->compression = U32(info + 16);
    layout->paletteCount = U32(info + 32);
  }
  size_t afterHeader = kFileHeaderSize + infoSize;
  if (layout->compression == kBitFields || layout->compression == kAlphaBitFields) {
    if (layout->bitsPerPixel != 16 && layout->bitsPerPixel != 32) return DecodeStatus::Corrupt;
    // Masks sit inside headers of 52 bytes and more, after a plain 40-byte one.
    int count = layout->compression == kAlphaBitFields ? 4 : 3;
    if (infoSize >= kInfoHeaderSize + 12) {
      count = infoSize >= kInfoHeaderSize + 16 ? 4 : 3;
      if (!ReadMasks(data, size, kFileHeaderSize + kInfoHeaderSize, count, layout->masks))
        return DecodeStatus::Corrupt;
    } else {
      if (!ReadMasks(data, size, afterHeader, count, layout->masks)) return DecodeStatus::Corrupt;
      afterHeader += 4 * count;
    }
  } else if (layout->compression != kRgb) {
    return DecodeStatus::Unsupported;
  }
  DefaultMasks(layout);
  switch (layout->bitsPerPixel) {
    case 1: case 4: case 8: {
      uint32_t full = 1u << layout->bitsPerPixel;
      if (layout->paletteCount == 0 || layout->paletteCount > full) layout->paletteCount = full;
      break;
    }
    case 16: case 24: case 32:
      layout->paletteCount = 0;
      break;
    default:
      return DecodeStatus::Corrupt;
  }
  layout->paletteOffset = afterHeader;
  // Core headers give no count, and writers often store fewer entries than the depth
  // allows: the palette ends where the pixels begin.
  if (layout->pixelOffset >= afterHeader) {
    size_t room = (layout->pixelOffset - afterHeader) / layout->paletteEntrySize;
    if (room < layout->paletteCount) layout->paletteCount = uint32_t(room);
  }
  if (layout->paletteOffset + size_t(layout->paletteCount) * layout->paletteEntrySize > size)
    return DecodeStatus::Corrupt;
  for (int i = 0; i < 4; ++i) {
    if (!Channel(layout->masks[i]).Contiguous()) return DecodeStatus::Corrupt;
  }
  return DecodeStatus::Ok;
}

size_t RowStride(const Layout& layout) {
  return ((uint64_t(uint32_t(layout.width)) * layout.bitsPerPixel + 31) / 32) * 4;
}

uint32_t AbsHeight(const Layout& layout) {
  return layout.height < 0 ? uint32_t(-int64_t(layout.height)) : uint32_t(layout.height);
}

DecodeStatus CheckSizes(const Layout& layout, size_t size) {
  if (layout.width <= 0 || layout.height == 0) return DecodeStatus::Corrupt;
  if (!WithinDecodeBudget(uint32_t(layout.width), AbsHeight(layout)))
    return DecodeStatus::TooLarge;
  uint64_t bytes = uint64_t(RowStride(layout)) * AbsHeight(layout);
  if (layout.pixelOffset > size || bytes > size - layout.pixelOffset) return DecodeStatus::Corrupt;
  return DecodeStatus::Ok;
}

void DecodePalettisedRow(const Layout& layout, const uint8_t* palette, const uint8_t* row,
                         uint8_t* out) {
  uint32_t bits = layout.bitsPerPixel;
  uint32_t perByte = 8 / bits;
  uint32_t valueMask = (1u << bits) - 1;
  for (int32_t x = 0; x < layout.width; ++x, out += 4) {
    uint32_t shift = 8 - bits * (1 + x % perByte);
    uint32_t index = (row[x / perByte] >> shift) & valueMask;
    if (index >= layout.paletteCount) {
      out[0] = out[1] = out[2] = 0;  // an index past a short palette: black
    } else {
      const uint8_t* entry = palette + index * layout.paletteEntrySize;  // blue, green, red
      out[0] = entry[2], out[1] = entry[1], out[2] = entry[0];
    }
    out[3] = 255;
  }
}

void DecodeBitFieldRow(const Layout& layout, const uint8_t* row, uint8_t* out) {
  const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]),
      alpha(layout.masks[3]);
  uint32_t bytes = layout.bitsPerPixel / 8;
  for (int32_t x = 0; x < layout.width; ++x, out += 4, row += bytes) {
    uint32_t pixel = bytes == 2 ? U16(row) : U32(row);
    out[0] = red.Read(pixel, 0);
    out[1] = green.Read(pixel, 0);
    out[2] = blue.Read(pixel, 0);
    out[3] = alpha.Read(pixel, 255);
  }
}

void DecodeRgbRow(const Layout& layout, const uint8_t* row, uint8_t* out) {
  for (int32_t x = 0; x < layout.width; ++x, out += 4, row += 3) {
    out[0] = row[2], out[1] = row[1], out[2] = row[0], out[3] = 255;
  }
}

}  // namespace

bool IsBmp(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

DecodeStatus ReadBmpHeader(const uint8_t* data, size_t size, ImageHeader* header) {
  Layout layout;
  DecodeStatus status = ParseLayout(data, size, &layout);
  if (status != DecodeStatus::Ok) return status;
  header->kind = ImageKind::Bmp;
  header->width = layout.width > 0 ? uint32_t(layout.width) : 0;
  header->height = AbsHeight(layout);
  header->hasAlpha = layout.masks[3] != 0;
  header->grey = false;
  header->bitsPerPixel = int(layout.bitsPerPixel);
  return CheckSizes(layout, size);
}

DecodeStatus DecodeBmp(const uint8_t* data, size_t size, Image* image) {
  Layout layout;
  DecodeStatus status = ParseLayout(data, size, &layout);
  if (status == DecodeStatus::Ok) status = CheckSizes(layout, size);
  if (status == DecodeStatus::Ok) status = AllocateImage(uint32_t(layout.width), AbsHeight(layout), image);
  if (status != DecodeStatus::Ok) return status;
  size_t stride = RowStride(layout);
  bool bottomUp = layout.height > 0;
  for (uint32_t y = 0; y < image->height; ++y) {
    uint32_t fileRow = bottomUp ? image->height - 1 - y : y;
    const uint8_t* row = data + layout.pixelOffset + fileRow * stride;
    uint8_t* out = image->Pixel(0, y);
    if (layout.bitsPerPixel <= 8) {
      DecodePalettisedRow(layout, data + layout.paletteOffset, row, out);
    } else if (layout.bitsPerPixel == 24) {
      DecodeRgbRow(layout, row, out);
    } else {
      DecodeBitFieldRow(layout, row, out);
    }
  }
  return DecodeStatus::Ok;
}

}  // namespace d3dx

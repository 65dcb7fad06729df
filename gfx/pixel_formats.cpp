#include "gfx/pixel_formats.h"

#include <cstring>

namespace d3dx {
namespace {

// v (0..255) scaled to a field of `bits` bits, rounded.
uint32_t Field(uint8_t v, unsigned bits) {
  uint32_t max = (1u << bits) - 1;
  return (v * max + 127) / 255;
}

uint8_t Luminance(const uint8_t* rgba) {
  return uint8_t((77 * rgba[0] + 150 * rgba[1] + 29 * rgba[2] + 128) >> 8);
}

void Store(uint32_t value, UINT bytes, uint8_t* out) {
  for (UINT i = 0; i < bytes; ++i) out[i] = uint8_t(value >> (8 * i));
}

// RGBA bytes read as a little-endian word are 0xAABBGGRR; A8R8G8B8 is 0xAARRGGBB.
// (Both platforms, x86 Linux and Windows, are little-endian.)
uint32_t LoadWord(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void StoreWord(uint32_t v, uint8_t* o) { std::memcpy(o, &v, 4); }
uint32_t SwapRedBlue(uint32_t v) {
  return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
}

}  // namespace

UINT PackedPixelSize(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
      return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_L8:
      return 1;
    default:
      return 0;
  }
}

bool FormatHasAlpha(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_A8L8:
      return true;
    default:
      return false;
  }
}

void PackPixel(const uint8_t* p, D3DFORMAT format, uint8_t* out) {
  const uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
  uint32_t v = 0;
  switch (format) {
    case D3DFMT_A8R8G8B8: v = (uint32_t(a) << 24) | (r << 16) | (g << 8) | b; break;
    case D3DFMT_X8R8G8B8: v = 0xFF000000u | (r << 16) | (g << 8) | b; break;
    case D3DFMT_R8G8B8: v = (r << 16) | (g << 8) | b; break;
    case D3DFMT_R5G6B5: v = (Field(r, 5) << 11) | (Field(g, 6) << 5) | Field(b, 5); break;
    case D3DFMT_X1R5G5B5:
      v = 0x8000 | (Field(r, 5) << 10) | (Field(g, 5) << 5) | Field(b, 5);
      break;
    case D3DFMT_A1R5G5B5:
      v = ((a >= 128) << 15) | (Field(r, 5) << 10) | (Field(g, 5) << 5) | Field(b, 5);
      break;
    case D3DFMT_A4R4G4B4:
      v = (Field(a, 4) << 12) | (Field(r, 4) << 8) | (Field(g, 4) << 4) | Field(b, 4);
      break;
    case D3DFMT_X4R4G4B4:
      v = 0xF000 | (Field(r, 4) << 8) | (Field(g, 4) << 4) | Field(b, 4);
      break;
    case D3DFMT_R3G3B2: v = (Field(r, 3) << 5) | (Field(g, 3) << 2) | Field(b, 2); break;
    case D3DFMT_A8R3G3B2:
      v = (a << 8) | (Field(r, 3) << 5) | (Field(g, 3) << 2) | Field(b, 2);
      break;
    case D3DFMT_A8: v = a; break;
    case D3DFMT_L8: v = Luminance(p); break;
    case D3DFMT_A8L8: v = (a << 8) | Luminance(p); break;
    default: break;
  }
  Store(v, PackedPixelSize(format), out);
}

template <typename PackOne>
void PackRows(const Image& image, uint8_t* bits, int pitch, UINT size, PackOne pack) {
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* out = bits + ptrdiff_t(y) * pitch;
    const uint8_t* in = image.Pixel(0, y);
    for (uint32_t x = 0; x < image.width; ++x, in += 4, out += size) pack(in, out);
  }
}

void PackImage(const Image& image, D3DFORMAT format, uint8_t* bits, int pitch) {
  // The 8-bit formats are most of the work and only reorder bytes: their own loops.
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return PackRows(image, bits, pitch, 4, [](const uint8_t* p, uint8_t* o) {
        StoreWord(SwapRedBlue(LoadWord(p)), o);
      });
    case D3DFMT_X8R8G8B8:
      return PackRows(image, bits, pitch, 4, [](const uint8_t* p, uint8_t* o) {
        StoreWord(SwapRedBlue(LoadWord(p)) | 0xFF000000u, o);
      });
    case D3DFMT_R8G8B8:
      return PackRows(image, bits, pitch, 3, [](const uint8_t* p, uint8_t* o) {
        o[0] = p[2], o[1] = p[1], o[2] = p[0];
      });
    default:
      return PackRows(image, bits, pitch, PackedPixelSize(format),
                      [format](const uint8_t* p, uint8_t* o) { PackPixel(p, format, o); });
  }
}

void ApplyColorKey(Image* image, D3DCOLOR key) {
  if (key == 0) return;
  const uint32_t keyWord = SwapRedBlue(key);  // the key as RGBA bytes read as a word
  uint8_t* p = image->rgba.data();
  for (size_t i = 0; i + 3 < image->rgba.size(); i += 4) {
    if (LoadWord(p + i) == keyWord) StoreWord(0, p + i);
  }
}

}  // namespace d3dx

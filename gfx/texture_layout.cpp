#include "gfx/texture_layout.h"

#include <algorithm>

#include "gfx/pixel_formats.h"

namespace d3dx {
namespace {

bool IsDefault(UINT value) { return value == 0 || value == D3DX_DEFAULT; }

uint32_t PowerOfTwoAtLeast(uint32_t v) {
  uint32_t p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

uint32_t PowerOfTwoAtMost(uint32_t v) {
  uint32_t p = 1;
  while (p <= v / 2) p <<= 1;
  return p;
}

uint32_t Limit(uint32_t side, uint32_t max, bool pow2) {
  if (max == 0 || side <= max) return side;
  return pow2 ? PowerOfTwoAtMost(max) : max;
}

// Widens the narrow side until the ratio fits; the wide side already fits its maximum.
void FitAspect(uint32_t* narrow, uint32_t wide, uint32_t maxAspect, bool pow2) {
  if (maxAspect == 0 || *narrow * uint64_t(maxAspect) >= wide) return;
  *narrow = (wide + maxAspect - 1) / maxAspect;
  if (pow2) *narrow = PowerOfTwoAtLeast(*narrow);
}

// Nearest-first orders: same channels and depth, then more bits, then fewer.
const std::vector<D3DFORMAT>& OrderFor(D3DFORMAT format) {
  static const std::vector<D3DFORMAT> opaque = {
      D3DFMT_R8G8B8,   D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
      D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4,
      D3DFMT_R3G3B2,   D3DFMT_A8R3G3B2};
  static const std::vector<D3DFORMAT> opaque16 = {
      D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8,
      D3DFMT_A8R8G8B8, D3DFMT_R8G8B8,   D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4,
      D3DFMT_R3G3B2,   D3DFMT_A8R3G3B2};
  static const std::vector<D3DFORMAT> alpha = {
      D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8R3G3B2,
      D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,   D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
      D3DFMT_X4R4G4B4, D3DFMT_R3G3B2};
  static const std::vector<D3DFORMAT> alpha16 = {
      D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8R8G8B8, D3DFMT_A8R3G3B2,
      D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_X8R8G8B8,
      D3DFMT_R8G8B8,   D3DFMT_R3G3B2};
  static const std::vector<D3DFORMAT> luminance = {
      D3DFMT_L8, D3DFMT_A8L8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8,
      D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
  static const std::vector<D3DFORMAT> luminanceAlpha = {
      D3DFMT_A8L8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_L8,
      D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5};
  static const std::vector<D3DFORMAT> alphaOnly = {
      D3DFMT_A8, D3DFMT_A8L8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2,
      D3DFMT_A1R5G5B5};
  switch (format) {
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_X4R4G4B4: case D3DFMT_R3G3B2:
      return opaque16;
    case D3DFMT_A8R8G8B8:
      return alpha;
    case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8R3G3B2:
      return alpha16;
    case D3DFMT_L8:
      return luminance;
    case D3DFMT_A8L8:
      return luminanceAlpha;
    case D3DFMT_A8:
      return alphaOnly;
    default:
      return opaque;
  }
}

}  // namespace

TextureLimits LimitsFromCaps(const D3DCAPS8& caps) {
  TextureLimits limits;
  limits.maxWidth = caps.MaxTextureWidth;
  limits.maxHeight = caps.MaxTextureHeight;
  limits.maxAspect = caps.MaxTextureAspectRatio;
  limits.pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
  limits.squareOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
  limits.mipmaps = (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
  return limits;
}

uint32_t FullMipCount(uint32_t width, uint32_t height) {
  uint32_t side = std::max(width, height), levels = 1;
  while (side > 1) side >>= 1, ++levels;
  return levels;
}

TextureLayout ChooseTextureLayout(uint32_t imageWidth, uint32_t imageHeight, UINT width,
                                  UINT height, UINT levels, const TextureLimits& limits) {
  uint32_t w = std::max<uint32_t>(IsDefault(width) ? imageWidth : width, 1);
  uint32_t h = std::max<uint32_t>(IsDefault(height) ? imageHeight : height, 1);
  if (limits.pow2) w = PowerOfTwoAtLeast(w), h = PowerOfTwoAtLeast(h);
  if (limits.squareOnly) w = h = std::max(w, h);
  w = Limit(w, limits.maxWidth, limits.pow2);
  h = Limit(h, limits.maxHeight, limits.pow2);
  if (limits.squareOnly) w = h = std::min(w, h);
  if (w < h) {
    FitAspect(&w, h, limits.maxAspect, limits.pow2);
  } else {
    FitAspect(&h, w, limits.maxAspect, limits.pow2);
  }
  TextureLayout layout{w, h, 1};
  if (limits.mipmaps) {
    uint32_t full = FullMipCount(w, h);
    layout.levels = IsDefault(levels) ? full : std::min<uint32_t>(levels, full);
  }
  return layout;
}

std::vector<D3DFORMAT> FormatCandidates(D3DFORMAT asked, D3DFORMAT natural) {
  D3DFORMAT start = PackedPixelSize(asked) ? asked : natural;
  if (!PackedPixelSize(start)) start = D3DFMT_R8G8B8;
  std::vector<D3DFORMAT> out{start};
  for (D3DFORMAT f : OrderFor(start)) {
    if (f != start) out.push_back(f);
  }
  return out;
}

D3DFORMAT ChooseTextureFormat(D3DFORMAT asked, D3DFORMAT natural,
                              const std::function<bool(D3DFORMAT)>& accepted) {
  for (D3DFORMAT f : FormatCandidates(asked, natural)) {
    if (accepted(f)) return f;
  }
  return D3DFMT_UNKNOWN;
}

}  // namespace d3dx

// The texture the loader makes for an image: its size and level count from the device's
// limits, and its format from what the device accepts. Pure: caps come in as values.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gfx/d3d.h"

namespace d3dx {

struct TextureLimits {
  uint32_t maxWidth = 0;   // 0: no limit
  uint32_t maxHeight = 0;  // 0: no limit
  uint32_t maxAspect = 0;  // largest side over smallest; 0: no limit
  bool pow2 = false;       // sides must be powers of two
  bool squareOnly = false;
  bool mipmaps = true;
};

TextureLimits LimitsFromCaps(const D3DCAPS8& caps);

struct TextureLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t levels = 0;
};

// One more than the integer base-2 logarithm of the larger side: levels down to 1 x 1.
uint32_t FullMipCount(uint32_t width, uint32_t height);

// `width`, `height` and `levels` as the caller asked (0 or D3DX_DEFAULT: from the image,
// and a full chain). The sizes are raised to powers of two where the device needs it,
// then brought within its maximum sides (an image too large is scaled down, never
// refused) and aspect ratio (by widening the narrow side).
TextureLayout ChooseTextureLayout(uint32_t imageWidth, uint32_t imageHeight, UINT width,
                                  UINT height, UINT levels, const TextureLimits& limits);

// The formats to try for `asked`, nearest first, asked itself leading. A format we
// cannot pack into, D3DFMT_UNKNOWN included, starts from `natural` (the image's own).
std::vector<D3DFORMAT> FormatCandidates(D3DFORMAT asked, D3DFORMAT natural);

// The first candidate the device accepts, or D3DFMT_UNKNOWN.
D3DFORMAT ChooseTextureFormat(D3DFORMAT asked, D3DFORMAT natural,
                              const std::function<bool(D3DFORMAT)>& accepted);

}  // namespace d3dx

// PNG decoding through libpng: every colour type and bit depth, interlaced or not,
// transparency (tRNS) as alpha. libpng's errors come back as a status.
#pragma once

#include "gfx/image.h"

namespace d3dx {

bool IsPng(const uint8_t* data, size_t size);
DecodeStatus ReadPngHeader(const uint8_t* data, size_t size, ImageHeader* header);
DecodeStatus DecodePng(const uint8_t* data, size_t size, Image* image);

}  // namespace d3dx

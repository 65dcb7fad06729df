// Windows BMP decoding: 1-, 4- and 8-bit palettised, 16-bit (5-5-5 or bit fields),
// 24-bit and 32-bit (plain or bit fields, alpha where a mask gives it), bottom-up or
// top-down rows, every header version. Compressed (RLE, JPEG, PNG) variants are
// refused as unsupported. Every size is checked against the file before it is read.
#pragma once

#include "gfx/image.h"

namespace d3dx {

bool IsBmp(const uint8_t* data, size_t size);
DecodeStatus ReadBmpHeader(const uint8_t* data, size_t size, ImageHeader* header);
DecodeStatus DecodeBmp(const uint8_t* data, size_t size, Image* image);

}  // namespace d3dx

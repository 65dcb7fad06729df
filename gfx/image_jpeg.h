// JPEG/JFIF decoding through libjpeg-turbo. libjpeg's errors come back as a status,
// never as exit() or a message on stderr; corrupt-data warnings count as errors.
#pragma once

#include "gfx/image.h"

namespace d3dx {

// More scans than this fail as corrupt (see StopEndlessScans).
constexpr unsigned kMaxJpegScans = 1000;

bool IsJpeg(const uint8_t* data, size_t size);

DecodeStatus ReadJpegHeader(const uint8_t* data, size_t size, ImageHeader* header);

// Decodes into `order`, alpha opaque (grey expands to R = G = B); libjpeg-turbo's
// colour conversion writes either order straight into the image's rows. Where the
// image is at least twice as large as minWidth x minHeight, libjpeg's DCT scaling
// decodes it at 1/2, 1/4 or 1/8, never below that size: far cheaper than decoding in
// full and filtering down.
DecodeStatus DecodeJpeg(const uint8_t* data, size_t size, uint32_t minWidth, uint32_t minHeight,
                        Image* image, ChannelOrder order = ChannelOrder::Rgba);

// The largest of 1, 2, 4, 8 by which width x height can shrink (rounding up, as libjpeg
// does) and still cover minWidth x minHeight; 1 when either is 0.
unsigned JpegScaleDenominator(uint32_t width, uint32_t height, uint32_t minWidth,
                              uint32_t minHeight);

}  // namespace d3dx

// Resampling for the texture loader: the whole image into the top level, and each
// mip level from the one above. Pure functions on Image values.
#pragma once

#include "gfx/image.h"

namespace d3dx {

enum class Filter {
  None,      // no scaling: copied 1:1 from the top-left, the rest transparent black
  Point,     // nearest source pixel
  Linear,    // bilinear between the four nearest source pixels
  Triangle,  // a tent as wide as the scale factor: smooth when shrinking
  Box,       // the exact area average of the source pixels each target pixel covers
};

// Resamples src into a width x height image in src's channel order. Edges clamp.
// Fails only when out of memory.
bool ResampleImage(const Image& src, uint32_t width, uint32_t height, Filter filter,
                   Image* dst);

// Size of the next mip level: half of each side, rounded down, never below 1.
inline uint32_t NextMipSide(uint32_t side) { return side > 1 ? side / 2 : 1; }

// The level below `level`, made from it with `filter`.
bool MakeNextMipLevel(const Image& level, Filter filter, Image* next);

// Turns `level` into the level below it, as MakeNextMipLevel makes it: in its own
// buffer where a box halves both sides exactly, else through `spare`, which keeps the
// other buffer for the next step. A whole chain then needs one buffer, two at most.
bool StepDownMipLevel(Image* level, Filter filter, Image* spare);

}  // namespace d3dx

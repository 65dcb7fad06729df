#include "gfx/image.h"

#include <new>

namespace d3dx {

DecodeStatus AllocateImage(uint32_t width, uint32_t height, Image* image) {
  if (!WithinDecodeBudget(width, height)) return DecodeStatus::TooLarge;
  try {
    image->rgba.resize(size_t(width) * height * 4);
  } catch (const std::bad_alloc&) {
    image->rgba.clear();
    return DecodeStatus::OutOfMemory;
  }
  image->width = width;
  image->height = height;
  return DecodeStatus::Ok;
}

}  // namespace d3dx

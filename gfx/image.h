// Decoded images as the texture loader handles them between file and texture:
// four 8-bit channels, rows top to bottom, no padding. Pure data, no device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace d3dx {

// Leaves new elements uninitialised: decoders and filters write every pixel anyway, and
// zeroing megabytes first would cost as much as a pass of the filter.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using PixelBuffer = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

// The bytes of a pixel in memory. Bgra is A8R8G8B8's and X8R8G8B8's own order, so a
// decoder that can write it saves the packer a swap of every pixel.
enum class ChannelOrder { Rgba, Bgra };

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  PixelBuffer rgba;  // width * height * 4 bytes, each pixel's in `order`
  ChannelOrder order = ChannelOrder::Rgba;

  uint8_t* Pixel(uint32_t x, uint32_t y) { return &rgba[(size_t(y) * width + x) * 4]; }
  const uint8_t* Pixel(uint32_t x, uint32_t y) const {
    return &rgba[(size_t(y) * width + x) * 4];
  }
};

enum class ImageKind { Bmp, Jpeg, Png };

// What a file's header tells before anything is decoded.
struct ImageHeader {
  ImageKind kind = ImageKind::Bmp;
  uint32_t width = 0;
  uint32_t height = 0;
  bool hasAlpha = false;  // the file stores an alpha channel or transparency
  bool grey = false;      // one channel of luminance only
  int bitsPerPixel = 24;  // as stored in the file
};

enum class DecodeStatus {
  Ok,
  Corrupt,      // malformed or truncated
  Unsupported,  // well formed, but a variant we do not read (CMYK JPEG, RLE BMP, ...)
  TooLarge,     // the header claims more pixels than the decode budget
  OutOfMemory,
};

// Files claiming more pixels than this are refused before anything is allocated: far
// above any texture a device takes, far below what would exhaust memory (256 MB RGBA).
constexpr uint64_t kDecodeBudgetPixels = 64ull * 1024 * 1024;

inline bool WithinDecodeBudget(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width * height <= kDecodeBudgetPixels;
}

// Sizes an image to width * height pixels (left unwritten), or reports OutOfMemory.
DecodeStatus AllocateImage(uint32_t width, uint32_t height, Image* image);

}  // namespace d3dx

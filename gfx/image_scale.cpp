#include "gfx/image_scale.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "gfx/simd.h"

namespace d3dx {
namespace {

// The source pixels, with their weights, that make up one target pixel along one axis.
struct Taps {
  uint32_t first = 0;
  std::vector<float> weights;
};

// Target pixel i covers [i * scale, (i + 1) * scale) in source coordinates, where
// source pixel j covers [j, j + 1).
Taps BoxTaps(uint32_t i, double scale, uint32_t srcSide) {
  double begin = i * scale, end = std::min((i + 1) * scale, double(srcSide));
  Taps taps;
  taps.first = uint32_t(begin);
  for (uint32_t j = taps.first; j < srcSide && j < end; ++j) {
    double overlap = std::min(end, j + 1.0) - std::max(begin, double(j));
    taps.weights.push_back(float(overlap));
  }
  return taps;
}

Taps TentTaps(uint32_t i, double scale, uint32_t srcSide, double radius) {
  double centre = (i + 0.5) * scale;
  int64_t lo = int64_t(std::floor(centre - radius - 0.5));
  int64_t hi = int64_t(std::ceil(centre + radius - 0.5));
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, int64_t(srcSide) - 1);
  Taps taps;
  taps.first = uint32_t(lo);
  for (int64_t j = lo; j <= hi; ++j) {
    double w = 1.0 - std::fabs(centre - (j + 0.5)) / radius;
    taps.weights.push_back(float(std::max(w, 0.0)));
  }
  return taps;
}

Taps PointTaps(uint32_t i, double scale, uint32_t srcSide) {
  Taps taps;
  taps.first = std::min(uint32_t((i + 0.5) * scale), srcSide - 1);
  taps.weights.push_back(1.0f);
  return taps;
}

void Normalise(Taps* taps) {
  float sum = 0;
  for (float w : taps->weights) sum += w;
  if (sum <= 0) {  // only at a clamped edge: fall back to the nearest pixel
    taps->weights.assign(1, 1.0f);
    return;
  }
  for (float& w : taps->weights) w /= sum;
}

std::vector<Taps> AxisTaps(uint32_t srcSide, uint32_t dstSide, Filter filter) {
  double scale = double(srcSide) / dstSide;
  std::vector<Taps> axis(dstSide);
  for (uint32_t i = 0; i < dstSide; ++i) {
    switch (filter) {
      case Filter::Box: axis[i] = BoxTaps(i, scale, srcSide); break;
      case Filter::Linear: axis[i] = TentTaps(i, scale, srcSide, 1.0); break;
      case Filter::Triangle: axis[i] = TentTaps(i, scale, srcSide, std::max(1.0, scale)); break;
      default: axis[i] = PointTaps(i, scale, srcSide); break;
    }
    Normalise(&axis[i]);
  }
  return axis;
}

uint8_t ToByte(float v) { return uint8_t(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f)); }

// One source row resampled across into dstWidth RGBA floats.
void ResampleRowAcross(const Image& src, uint32_t y, const std::vector<Taps>& across,
                       float* out) {
  for (const Taps& t : across) {
    const uint8_t* in = src.Pixel(t.first, y);
    float acc[4] = {0, 0, 0, 0};
    for (float w : t.weights) {
      for (int c = 0; c < 4; ++c) acc[c] += w * in[c];
      in += 4;
    }
    out = std::copy(acc, acc + 4, out);
  }
}

// Separable, one target row at a time: the source rows it takes are resampled across
// and summed down, so the working memory is two rows of the target, whatever the source.
void ResampleSeparable(const Image& src, Filter filter, Image* dst) {
  std::vector<Taps> across = AxisTaps(src.width, dst->width, filter);
  std::vector<Taps> down = AxisTaps(src.height, dst->height, filter);
  const size_t rowFloats = size_t(dst->width) * 4;
  std::vector<float> row(rowFloats), sum(rowFloats);
  for (uint32_t y = 0; y < dst->height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    const Taps& t = down[y];
    for (size_t k = 0; k < t.weights.size(); ++k) {
      ResampleRowAcross(src, t.first + uint32_t(k), across, row.data());
      for (size_t i = 0; i < rowFloats; ++i) sum[i] += t.weights[k] * row[i];
    }
    uint8_t* out = dst->Pixel(0, y);
    for (size_t i = 0; i < rowFloats; ++i) out[i] = ToByte(sum[i]);
  }
}

// The rounded mean of the 2 x 2 block of each channel of pixels x and x + 1 in the two rows.
void HalveBoxPixel(const uint8_t* top, const uint8_t* bottom, uint8_t* out) {
  for (int c = 0; c < 4; ++c)
    out[c] = uint8_t((top[c] + top[c + 4] + bottom[c] + bottom[c + 4] + 2) >> 2);
}

#if VELMORIN_SSE2
// Four target pixels from eight pixels of each source row: the channels widened to 16
// bits, summed down, then across, then rounded and narrowed, as HalveBoxPixel does.
void HalveBoxFour(const uint8_t* top, const uint8_t* bottom, uint8_t* out) {
  const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
  const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
  const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 16));
  const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
  const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 16));
  // Pixels 0-1, 2-3, 4-5 and 6-7, each pair's two rows summed.
  const __m128i v0 = _mm_add_epi16(_mm_unpacklo_epi8(t0, zero), _mm_unpacklo_epi8(b0, zero));
  const __m128i v1 = _mm_add_epi16(_mm_unpackhi_epi8(t0, zero), _mm_unpackhi_epi8(b0, zero));
  const __m128i v2 = _mm_add_epi16(_mm_unpacklo_epi8(t1, zero), _mm_unpacklo_epi8(b1, zero));
  const __m128i v3 = _mm_add_epi16(_mm_unpackhi_epi8(t1, zero), _mm_unpackhi_epi8(b1, zero));
  __m128i first = _mm_add_epi16(_mm_unpacklo_epi64(v0, v1), _mm_unpackhi_epi64(v0, v1));
  __m128i second = _mm_add_epi16(_mm_unpacklo_epi64(v2, v3), _mm_unpackhi_epi64(v2, v3));
  first = _mm_srli_epi16(_mm_add_epi16(first, two), 2);
  second = _mm_srli_epi16(_mm_add_epi16(second, two), 2);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, second));
}
#endif

// The common mip step, exactly half of even sides with a box: the rounded mean of
// each 2 x 2 block, as the general path gives it, without the float pass. dst may be
// src itself: each target row lands before the source rows it is read from (row 0
// behind its own reads), so a level can be halved in its own buffer.
void HalveBox(const uint8_t* src, uint32_t srcWidth, uint8_t* dst, uint32_t width,
              uint32_t height) {
  const size_t srcRow = size_t(srcWidth) * 4, dstRow = size_t(width) * 4;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* top = src + 2 * y * srcRow;
    const uint8_t* bottom = top + srcRow;
    uint8_t* out = dst + y * dstRow;
    uint32_t x = 0;
#if VELMORIN_SSE2
    for (; x + 4 <= width; x += 4, top += 32, bottom += 32, out += 16)
      HalveBoxFour(top, bottom, out);
#endif
    for (; x < width; ++x, top += 8, bottom += 8, out += 4) HalveBoxPixel(top, bottom, out);
  }
}

bool HalvesExactly(const Image& src, uint32_t width, uint32_t height, Filter filter) {
  return filter == Filter::Box && src.width == 2 * width && src.height == 2 * height;
}

void CopyUnscaled(const Image& src, Image* dst) {
  uint32_t w = std::min(src.width, dst->width), h = std::min(src.height, dst->height);
  for (uint32_t y = 0; y < h; ++y)
    std::copy(src.Pixel(0, y), src.Pixel(0, y) + size_t(w) * 4, dst->Pixel(0, y));
}

bool Allocate(uint32_t width, uint32_t height, Image* image) {
  try {
    image->rgba.resize(size_t(width) * height * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  image->width = width;
  image->height = height;
  return true;
}

}  // namespace

bool ResampleImage(const Image& src, uint32_t width, uint32_t height, Filter filter,
                   Image* dst) {
  if (!Allocate(width, height, dst)) return false;
  dst->order = src.order;  // every filter treats the four channels alike
  bool sameSize = src.width == width && src.height == height;
  bool empty = src.width == 0 || src.height == 0;
  if (empty || (filter == Filter::None && !sameSize))  // what the copy leaves: transparent black
    std::fill(dst->rgba.begin(), dst->rgba.end(), 0);
  if (empty) return true;
  if (filter == Filter::None || sameSize) {
    CopyUnscaled(src, dst);
  } else if (HalvesExactly(src, width, height, filter)) {
    HalveBox(src.rgba.data(), src.width, dst->rgba.data(), width, height);
  } else {
    try {
      ResampleSeparable(src, filter, dst);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return true;
}

bool MakeNextMipLevel(const Image& level, Filter filter, Image* next) {
  return ResampleImage(level, NextMipSide(level.width), NextMipSide(level.height), filter, next);
}

bool StepDownMipLevel(Image* level, Filter filter, Image* spare) {
  const uint32_t width = NextMipSide(level->width), height = NextMipSide(level->height);
  if (!HalvesExactly(*level, width, height, filter)) {
    if (!ResampleImage(*level, width, height, filter, spare)) return false;
    std::swap(*level, *spare);
    return true;
  }
  HalveBox(level->rgba.data(), level->width, level->rgba.data(), width, height);
  level->rgba.resize(size_t(width) * height * 4);  // shrinks in place: no new buffer
  level->width = width;
  level->height = height;
  return true;
}

}  // namespace d3dx

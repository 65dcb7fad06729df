#include "platform/d3d8/box_filter.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace d3dgl {
namespace {

// The source pixels under each result pixel and their weights. With g the greatest
// common divisor of the sizes, source pixel j spans [j * d, (j + 1) * d) and result
// pixel i spans [i * s, (i + 1) * s) in units where s = srcSize / g and d = dstSize / g:
// the weights of a result pixel are the overlaps, and add up to s.
struct Taps {
  std::vector<int> first;   // first source pixel of each result pixel
  std::vector<int> count;   // how many
  std::vector<uint32_t> weight;  // count[i] weights from offset[i]
  std::vector<int> offset;
  uint32_t total = 1;
};

Taps TapsFor(int srcSize, int dstSize) {
  Taps t;
  const int g = std::gcd(srcSize, dstSize);
  const long long s = srcSize / g, d = dstSize / g;
  t.total = static_cast<uint32_t>(s);
  t.first.resize(dstSize);
  t.count.resize(dstSize);
  t.offset.resize(dstSize);
  for (int i = 0; i < dstSize; ++i) {
    const long long begin = i * s, end = (i + 1) * s;
    const int j0 = static_cast<int>(begin / d);
    const int j1 = static_cast<int>((end - 1) / d);  // last source pixel touched
    t.first[i] = j0;
    t.count[i] = j1 - j0 + 1;
    t.offset[i] = static_cast<int>(t.weight.size());
    for (int j = j0; j <= j1; ++j) {
      const long long overlap = std::min(end, (j + 1) * d) - std::max(begin, j * d);
      t.weight.push_back(static_cast<uint32_t>(overlap));
    }
  }
  return t;
}

uint8_t Level(uint32_t value, int maximum) {
  return static_cast<uint8_t>((value * static_cast<uint32_t>(maximum) + 127) / 255);
}

}  // namespace

void BoxReduce(const uint8_t* src, ptrdiff_t srcPitch, int srcW, int srcH, uint8_t* dst,
               ptrdiff_t dstPitch, int dstW, int dstH) {
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
  const Taps across = TapsFor(srcW, dstW);
  const Taps down = TapsFor(srcH, dstH);
  // One source row reduced across, kept while the next result row may use it too.
  std::vector<uint32_t> rowA(static_cast<size_t>(dstW) * 4), rowB(rowA.size());
  std::vector<uint64_t> sum(rowA.size());
  int rowAIs = -1, rowBIs = -1;
  auto across_of = [&](int j) -> const uint32_t* {
    if (j == rowAIs) return rowA.data();
    if (j == rowBIs) return rowB.data();
    std::swap(rowA, rowB);
    rowBIs = rowAIs;
    rowAIs = j;
    const uint8_t* in = src + j * srcPitch;
    uint32_t* out = rowA.data();
    for (int i = 0; i < dstW; ++i) {
      const uint8_t* p = in + static_cast<ptrdiff_t>(across.first[i]) * 4;
      const uint32_t* w = across.weight.data() + across.offset[i];
      uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
      for (int k = 0; k < across.count[i]; ++k, p += 4) {
        c0 += w[k] * p[0];
        c1 += w[k] * p[1];
        c2 += w[k] * p[2];
        c3 += w[k] * p[3];
      }
      out[4 * i] = c0;
      out[4 * i + 1] = c1;
      out[4 * i + 2] = c2;
      out[4 * i + 3] = c3;
    }
    return out;
  };
  const uint64_t total = static_cast<uint64_t>(across.total) * down.total;
  for (int y = 0; y < dstH; ++y) {
    std::fill(sum.begin(), sum.end(), 0);
    const uint32_t* w = down.weight.data() + down.offset[y];
    for (int k = 0; k < down.count[y]; ++k) {
      const uint32_t* row = across_of(down.first[y] + k);
      for (size_t n = 0; n < sum.size(); ++n) sum[n] += static_cast<uint64_t>(w[k]) * row[n];
    }
    uint8_t* out = dst + y * dstPitch;
    for (size_t n = 0; n < sum.size(); ++n) out[n] = static_cast<uint8_t>((sum[n] + total / 2) / total);
  }
}

bool PackArgb(const uint32_t* argb, int count, D3DFORMAT format, uint8_t* dst) {
  for (int i = 0; i < count; ++i) {
    const uint32_t p = argb[i];
    const uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    switch (format) {
      case D3DFMT_A8R8G8B8:
      case D3DFMT_X8R8G8B8: {
        const uint32_t v = format == D3DFMT_X8R8G8B8 ? (p | 0xff000000u) : p;
        std::copy_n(reinterpret_cast<const uint8_t*>(&v), 4, dst + 4 * i);
        break;
      }
      case D3DFMT_R8G8B8:
        dst[3 * i] = static_cast<uint8_t>(b);
        dst[3 * i + 1] = static_cast<uint8_t>(g);
        dst[3 * i + 2] = static_cast<uint8_t>(r);
        break;
      case D3DFMT_R5G6B5: {
        const uint16_t v = static_cast<uint16_t>(Level(r, 31) << 11 | Level(g, 63) << 5 | Level(b, 31));
        std::copy_n(reinterpret_cast<const uint8_t*>(&v), 2, dst + 2 * i);
        break;
      }
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5: {
        const uint32_t top = format == D3DFMT_X1R5G5B5 ? 1 : Level(a, 1);
        const uint16_t v =
            static_cast<uint16_t>(top << 15 | Level(r, 31) << 10 | Level(g, 31) << 5 | Level(b, 31));
        std::copy_n(reinterpret_cast<const uint8_t*>(&v), 2, dst + 2 * i);
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace d3dgl

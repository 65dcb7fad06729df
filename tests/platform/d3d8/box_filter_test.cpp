#include "platform/d3d8/box_filter.h"

#include <gtest/gtest.h>

#include <vector>

namespace d3dgl {
namespace {

std::vector<uint32_t> Reduce(const std::vector<uint32_t>& src, int sw, int sh, int dw, int dh,
                             bool bottomUp = false) {
  std::vector<uint32_t> dst(static_cast<size_t>(dw) * dh, 0x12345678u);
  const uint8_t* first = reinterpret_cast<const uint8_t*>(src.data());
  ptrdiff_t pitch = sw * 4;
  if (bottomUp) {
    first += static_cast<ptrdiff_t>(sh - 1) * pitch;
    pitch = -pitch;
  }
  BoxReduce(first, pitch, sw, sh, reinterpret_cast<uint8_t*>(dst.data()), dw * 4, dw, dh);
  return dst;
}

TEST(BoxFilter, EachPixelIsTheAreaWeightedMeanOfThePixelsItCovers) {
  // 2:1 exactly: the mean of each 2 x 2 block, every channel (alpha too) apart.
  const std::vector<uint32_t> blocks = {0xff000000, 0xff0000ff, 0x00ff0000, 0x00ff0000,
                                        0xff0000ff, 0xff000000, 0x00ff0000, 0x00ff0000};
  const std::vector<uint32_t> half = Reduce(blocks, 4, 2, 2, 1);
  EXPECT_EQ(0xff000080u, half[0]);  // blue 510 / 4 rounds to 128
  EXPECT_EQ(0x00ff0000u, half[1]);

  // 1.8:1 (1440 to 800 across, as 9 to 5): the first result pixel covers the first
  // source pixel whole and 0.8 of the second.
  std::vector<uint32_t> row(9, 0xff000000u);
  row[1] = 0xff0000ffu;  // blue 255 under weight 0.8 of 1.8
  const std::vector<uint32_t> fifths = Reduce(row, 9, 1, 5, 1);
  EXPECT_EQ(0xff000071u, fifths[0]);  // 255 * 0.8 / 1.8 = 113.3
  EXPECT_EQ(0xff00001cu, fifths[1]);  // the last 0.2 of it: 28.3
  EXPECT_EQ(0xff000000u, fifths[2]);

  // A flat picture stays flat at any ratio, and a same-size one is copied.
  const std::vector<uint32_t> flat(1441 * 7, 0xff336699u);
  for (uint32_t p : Reduce(flat, 1441, 7, 800, 3)) ASSERT_EQ(0xff336699u, p);
  const std::vector<uint32_t> ramp = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(ramp, Reduce(ramp, 3, 2, 3, 2));
}

TEST(BoxFilter, RowsFromTheBottomComeOutTopFirst) {
  const std::vector<uint32_t> rows = {0xff0000ffu, 0xff0000ffu, 0xffff0000u, 0xffff0000u};
  const std::vector<uint32_t> top = Reduce(rows, 1, 4, 1, 2, /*bottomUp=*/true);
  EXPECT_EQ(0xffff0000u, top[0]);  // the last rows in memory are the top
  EXPECT_EQ(0xff0000ffu, top[1]);
}

TEST(BoxFilter, PackArgbGivesTheNearestLevelOfEachFormat) {
  const uint32_t pixels[] = {0x80ff8040u, 0x00000000u};
  uint16_t sixteen[2] = {};
  ASSERT_TRUE(PackArgb(pixels, 2, D3DFMT_R5G6B5, reinterpret_cast<uint8_t*>(sixteen)));
  EXPECT_EQ(31 << 11 | 32 << 5 | 8, sixteen[0]);  // 0x80 of 63 is 32.1, 0x40 of 31 is 7.8
  EXPECT_EQ(0, sixteen[1]);
  ASSERT_TRUE(PackArgb(pixels, 1, D3DFMT_A1R5G5B5, reinterpret_cast<uint8_t*>(sixteen)));
  EXPECT_EQ(1 << 15 | 31 << 10 | 16 << 5 | 8, sixteen[0]);
  uint32_t wide = 0;
  ASSERT_TRUE(PackArgb(pixels, 1, D3DFMT_X8R8G8B8, reinterpret_cast<uint8_t*>(&wide)));
  EXPECT_EQ(0xffff8040u, wide);
  uint8_t bytes[3] = {};
  ASSERT_TRUE(PackArgb(pixels, 1, D3DFMT_R8G8B8, bytes));
  EXPECT_EQ(0x40, bytes[0]);
  EXPECT_EQ(0xff, bytes[2]);
  EXPECT_FALSE(PackArgb(pixels, 1, D3DFMT_L8, bytes));
}

}  // namespace
}  // namespace d3dgl

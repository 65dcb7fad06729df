#include "screenshot/bmp_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

// A source picture whose every byte tells where it came from, with a pitch wider
// than the row so that reading the gap would show.
struct SourcePicture {
  uint32_t width, height;
  ptrdiff_t pitch;
  std::vector<uint8_t> bytes;

  SourcePicture(uint32_t w, uint32_t h, ptrdiff_t extraPitch)
      : width(w), height(h), pitch(4 * w + extraPitch), bytes(pitch * h, 0xEE) {
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t* p = &bytes[y * pitch + 4 * x];
        p[0] = Blue(x, y);
        p[1] = Green(x, y);
        p[2] = Red(x, y);
        p[3] = 0x5A;  // alpha, to be dropped
      }
    }
  }
  static uint8_t Blue(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 7 + y); }
  static uint8_t Green(uint32_t x, uint32_t y) { return static_cast<uint8_t>(y * 13 + x % 3); }
  static uint8_t Red(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x ^ y ^ 0x80); }

  std::vector<uint8_t> Encode(BmpLayout* layout) const {
    EXPECT_TRUE(PlanBmp24(width, height, layout));
    std::vector<uint8_t> out(layout->fileSize, 0xCC);
    EncodeBmp24(bytes.data(), pitch, *layout, out.data());
    return out;
  }
};

struct DisplayCase {
  uint32_t width, height;
  size_t stride, imageSize, fileSize;
};

class BmpOfDisplaySize : public testing::TestWithParam<DisplayCase> {};

TEST_P(BmpOfDisplaySize, HeadersAreTheFilesSizesByteForByte) {
  const DisplayCase c = GetParam();
  BmpLayout layout;
  const std::vector<uint8_t> file = SourcePicture(c.width, c.height, 12).Encode(&layout);
  EXPECT_EQ(layout.stride, c.stride);
  EXPECT_EQ(layout.imageSize, c.imageSize);
  ASSERT_EQ(file.size(), c.fileSize);

  auto le = [](uint32_t v) {
    return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  std::vector<uint8_t> expected = {'B', 'M'};
  auto append = [&expected](const std::vector<uint8_t>& part) {
    expected.insert(expected.end(), part.begin(), part.end());
  };
  append(le(static_cast<uint32_t>(c.fileSize)));
  append({0, 0, 0, 0});  // two reserved words
  append(le(54));
  append(le(40));
  append(le(c.width));
  append(le(c.height));
  append({1, 0, 24, 0});  // planes, bits per pixel
  append(le(0));          // BI_RGB
  append(le(static_cast<uint32_t>(c.imageSize)));
  append(le(0));
  append(le(0));
  append(le(0));
  append(le(0));
  ASSERT_EQ(expected.size(), kBmpHeadersSize);
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + kBmpHeadersSize), expected);
}

TEST_P(BmpOfDisplaySize, RowsAreBottomUpBlueGreenRedWithZeroPadding) {
  const DisplayCase c = GetParam();
  const SourcePicture picture(c.width, c.height, 12);
  BmpLayout layout;
  const std::vector<uint8_t> file = picture.Encode(&layout);
  const size_t pad = c.stride - 3 * c.width;
  for (uint32_t r = 0; r < c.height; ++r) {
    const uint32_t y = c.height - 1 - r;
    const uint8_t* row = &file[kBmpHeadersSize + r * c.stride];
    for (uint32_t x = 0; x < c.width; ++x) {
      ASSERT_EQ(row[3 * x + 0], SourcePicture::Blue(x, y)) << "x " << x << " row " << r;
      ASSERT_EQ(row[3 * x + 1], SourcePicture::Green(x, y)) << "x " << x << " row " << r;
      ASSERT_EQ(row[3 * x + 2], SourcePicture::Red(x, y)) << "x " << x << " row " << r;
    }
    for (size_t p = 0; p < pad; ++p) ASSERT_EQ(row[3 * c.width + p], 0) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, BmpOfDisplaySize,
                         testing::Values(DisplayCase{800, 600, 2400, 1440000, 1440054},
                                         DisplayCase{1366, 768, 4100, 3148800, 3148854},
                                         DisplayCase{1, 1, 4, 4, 58},
                                         DisplayCase{3, 2, 12, 24, 78},
                                         DisplayCase{5, 3, 16, 48, 102}));

TEST(BmpEncoder, FirstPixelBytesAreTheBottomLeftPixel) {
  // Top row red, bottom row a distinct blue-green-red triple.
  const uint32_t width = 2, height = 2;
  const uint8_t pixels[] = {0, 0, 255, 255, 0, 0, 255, 255,       // top row (B, G, R, A)
                            10, 20, 30, 255, 40, 50, 60, 255};    // bottom row
  BmpLayout layout;
  ASSERT_TRUE(PlanBmp24(width, height, &layout));
  std::vector<uint8_t> file(layout.fileSize);
  EncodeBmp24(pixels, 8, layout, file.data());
  EXPECT_EQ(Le32(file, 10), 54u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 60),
            (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
}

TEST(BmpEncoder, RefusesPicturesABmpCannotDescribe) {
  struct Case {
    uint32_t width, height;
  };
  const Case refused[] = {
      {0, 600}, {800, 0}, {0x80000000u, 1}, {1, 0x80000000u},
      {65536, 65536},  // file size beyond 32 bits
  };
  for (const Case& c : refused) {
    BmpLayout layout;
    EXPECT_FALSE(PlanBmp24(c.width, c.height, &layout)) << c.width << " x " << c.height;
  }
  BmpLayout largest;
  EXPECT_TRUE(PlanBmp24(16384, 16384, &largest));
  EXPECT_EQ(largest.fileSize, 16384u * 16384u * 3u + 54u);
}

}  // namespace

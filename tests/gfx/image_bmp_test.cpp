#include "gfx/image_bmp.h"

#include <gtest/gtest.h>

#include <array>

#include "screenshot/bmp_encoder.h"
#include "tests/gfx/image_fixtures.h"

namespace {

using d3dx::DecodeStatus;
using d3dx::Image;
using fixtures::BmpOptions;
using fixtures::Bytes;

// 5 x 3 (odd width, so rows are padded), every pixel different, alpha 255.
Image Sample() {
  return fixtures::MakeImage(5, 3, [](uint32_t x, uint32_t y) {
    return std::array<int, 4>{int(40 * x), int(100 * y), int(200 - 30 * x - 20 * y), 255};
  });
}

// At most 16 colours, for the palettised layouts.
Image FewColours(int colours) {
  return fixtures::MakeImage(8, 3, [colours](uint32_t x, uint32_t y) {
    int i = int(x + 8 * y) % colours;
    return std::array<int, 4>{i * 15, 255 - i * 15, (i * 70) % 256, 255};
  });
}

BmpOptions With(int bits, uint32_t compression = 0, std::array<uint32_t, 4> masks = {},
                uint32_t headerSize = 40, bool topDown = false) {
  BmpOptions o;
  o.bitsPerPixel = bits;
  o.compression = compression;
  for (int i = 0; i < 4; ++i) o.masks[i] = masks[i];
  o.headerSize = headerSize;
  o.topDown = topDown;
  return o;
}

struct LayoutCase {
  const char* what;
  Image image;
  BmpOptions options;
  int tolerance;  // 16-bit layouts keep 5 or 6 bits per channel
};

class BmpLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BmpLayouts, DecodeToTheSamePixelsTopRowFirst) {
  const LayoutCase& c = GetParam();
  Bytes bytes = fixtures::EncodeBmp(c.image, c.options);
  d3dx::ImageHeader header;
  ASSERT_EQ(d3dx::ReadBmpHeader(bytes.data(), bytes.size(), &header), DecodeStatus::Ok) << c.what;
  EXPECT_EQ(header.width, c.image.width);
  EXPECT_EQ(header.height, c.image.height);
  Image image;
  ASSERT_EQ(d3dx::DecodeBmp(bytes.data(), bytes.size(), &image), DecodeStatus::Ok) << c.what;
  ASSERT_EQ(image.width, c.image.width);
  ASSERT_EQ(image.height, c.image.height);
  for (size_t i = 0; i < image.rgba.size(); ++i) {
    ASSERT_NEAR(image.rgba[i], c.image.rgba[i], c.tolerance) << c.what << " byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpLayouts,
    ::testing::Values(
        LayoutCase{"24-bit bottom-up", Sample(), With(24), 0},
        LayoutCase{"24-bit top-down", Sample(), With(24, 0, {}, 40, true), 0},
        LayoutCase{"32-bit plain", Sample(), With(32), 0},
        LayoutCase{"32-bit bit fields", Sample(), With(32, 3, {0xFF, 0xFF00, 0xFF0000, 0}), 0},
        LayoutCase{"32-bit with alpha mask (v5 header)",
                   fixtures::MakeImage(2, 2, [](uint32_t x, uint32_t y) {
                     return std::array<int, 4>{10, 20, 30, int(60 * (x + 2 * y))};
                   }),
                   With(32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 124), 0},
        LayoutCase{"16-bit 5-5-5", Sample(), With(16), 4},
        LayoutCase{"16-bit 5-6-5 bit fields", Sample(), With(16, 3, {0xF800, 0x07E0, 0x001F, 0}), 4},
        LayoutCase{"8-bit palette", FewColours(16), With(8), 0},
        LayoutCase{"4-bit palette", FewColours(16), With(4), 0},
        LayoutCase{"1-bit palette", FewColours(2), With(1), 0},
        LayoutCase{"8-bit palette, core header", FewColours(5), With(8, 0, {}, 12), 0}));

TEST(Bmp, PlainThirtyTwoBitIgnoresTheFourthByte) {
  Image translucent = fixtures::MakeImage(1, 1, [](uint32_t, uint32_t) {
    return std::array<int, 4>{1, 2, 3, 16};
  });
  Bytes bytes = fixtures::EncodeBmp(translucent, With(32));
  Image image;
  ASSERT_EQ(d3dx::DecodeBmp(bytes.data(), bytes.size(), &image), DecodeStatus::Ok);
  EXPECT_EQ(Bytes(image.rgba.begin(), image.rgba.end()), (Bytes{1, 2, 3, 255}));
}

TEST(Bmp, TheProgramsOwnScreenshotsDecode) {
  Image picture = Sample();
  std::vector<uint8_t> bgra;
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    const uint8_t* p = &picture.rgba[i];
    bgra.insert(bgra.end(), {p[2], p[1], p[0], 0});  // the display's alpha is junk
  }
  BmpLayout layout;
  ASSERT_TRUE(PlanBmp24(picture.width, picture.height, &layout));
  Bytes file(layout.fileSize);
  EncodeBmp24(bgra.data(), ptrdiff_t(picture.width) * 4, layout, file.data());
  Image image;
  ASSERT_EQ(d3dx::DecodeBmp(file.data(), file.size(), &image), DecodeStatus::Ok);
  EXPECT_EQ(Bytes(image.rgba.begin(), image.rgba.end()), Bytes(picture.rgba.begin(), picture.rgba.end()));
}

TEST(Bmp, BadFilesFailWithAStatus) {
  const Bytes good = fixtures::EncodeBmp(Sample(), With(24));
  Bytes truncated(good.begin(), good.end() - 3);
  Bytes headerCut(good.begin(), good.begin() + 30);
  Bytes rle = fixtures::EncodeBmp(FewColours(4), With(8, 1));
  Bytes huge = fixtures::EncodeBmp(Sample(), With(24));
  for (int i : {18, 22}) huge[i] = 0x60, huge[i + 1] = 0xEA, huge[i + 2] = 0, huge[i + 3] = 0;  // 60000
  Bytes zeroWidth = good;
  zeroWidth[18] = zeroWidth[19] = 0;
  Bytes oddBits = good;
  oddBits[28] = 7;
  Bytes pixelsPastTheEnd = good;
  pixelsPastTheEnd[10] = 0xF0, pixelsPastTheEnd[11] = 0xFF;

  struct Case {
    const char* what;
    const Bytes* bytes;
    DecodeStatus status;
  } cases[] = {{"truncated pixels", &truncated, DecodeStatus::Corrupt},
               {"truncated header", &headerCut, DecodeStatus::Corrupt},
               {"run-length coded", &rle, DecodeStatus::Unsupported},
               {"60000 x 60000", &huge, DecodeStatus::TooLarge},
               {"zero width", &zeroWidth, DecodeStatus::Corrupt},
               {"7 bits per pixel", &oddBits, DecodeStatus::Corrupt},
               {"pixel offset past the end", &pixelsPastTheEnd, DecodeStatus::Corrupt}};
  for (const Case& c : cases) {
    Image image;
    EXPECT_EQ(d3dx::DecodeBmp(c.bytes->data(), c.bytes->size(), &image), c.status) << c.what;
    EXPECT_TRUE(image.rgba.empty()) << c.what;
  }
}

}  // namespace

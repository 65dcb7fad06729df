#include "gfx/pixel_formats.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "tests/gfx/image_fixtures.h"

namespace {

using fixtures::Bytes;

Bytes Packed(std::array<uint8_t, 4> rgba, D3DFORMAT format) {
  Bytes out(d3dx::PackedPixelSize(format), 0xEE);
  d3dx::PackPixel(rgba.data(), format, out.data());
  return out;
}

struct PackCase {
  D3DFORMAT format;
  std::array<uint8_t, 4> rgba;
  Bytes expected;  // little-endian, as the texture stores it
};

class PackTable : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackTable, PixelBytes) {
  const PackCase& c = GetParam();
  EXPECT_EQ(Packed(c.rgba, c.format), c.expected) << "format " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PackTable,
    ::testing::Values(PackCase{D3DFMT_A8R8G8B8, {1, 2, 3, 4}, {3, 2, 1, 4}},
                      PackCase{D3DFMT_X8R8G8B8, {1, 2, 3, 4}, {3, 2, 1, 0xFF}},
                      PackCase{D3DFMT_R8G8B8, {1, 2, 3, 4}, {3, 2, 1}},
                      PackCase{D3DFMT_R5G6B5, {255, 0, 0, 255}, {0x00, 0xF8}},
                      PackCase{D3DFMT_R5G6B5, {0, 255, 0, 255}, {0xE0, 0x07}},
                      PackCase{D3DFMT_R5G6B5, {0, 0, 255, 255}, {0x1F, 0x00}},
                      PackCase{D3DFMT_X1R5G5B5, {255, 0, 0, 0}, {0x00, 0xFC}},
                      PackCase{D3DFMT_A1R5G5B5, {255, 0, 0, 127}, {0x00, 0x7C}},
                      PackCase{D3DFMT_A1R5G5B5, {0, 0, 255, 128}, {0x1F, 0x80}},
                      PackCase{D3DFMT_A4R4G4B4, {255, 136, 0, 17}, {0x80, 0x1F}},
                      PackCase{D3DFMT_X4R4G4B4, {0, 0, 0, 0}, {0x00, 0xF0}},
                      PackCase{D3DFMT_R3G3B2, {255, 0, 255, 255}, {0xE3}},
                      PackCase{D3DFMT_A8R3G3B2, {0, 255, 0, 9}, {0x1C, 9}},
                      PackCase{D3DFMT_L8, {100, 100, 100, 255}, {100}},
                      PackCase{D3DFMT_A8L8, {255, 255, 255, 7}, {255, 7}},
                      PackCase{D3DFMT_A8, {1, 2, 3, 99}, {99}}));

TEST(PackedPixelSize, ZeroForFormatsWeDoNotPack) {
  EXPECT_EQ(d3dx::PackedPixelSize(D3DFMT_D16), 0u);
  EXPECT_EQ(d3dx::PackedPixelSize(D3DFMT_UNKNOWN), 0u);
}

TEST(PackImage, FollowsThePitchAndLeavesThePaddingAlone) {
  d3dx::Image image = fixtures::MakeImage(2, 2, [](uint32_t x, uint32_t y) {
    int v = int(10 * x + y + 1);
    return std::array<int, 4>{v, v, v, 255};
  });
  Bytes bits(2 * 8, 0xEE);
  d3dx::PackImage(image, D3DFMT_L8, bits.data(), 8);
  EXPECT_EQ(bits, (Bytes{1, 11, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                         2, 12, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

// The image with red and blue swapped in every pixel, marked as BGRA.
d3dx::Image AsBgra(d3dx::Image image) {
  for (size_t i = 0; i < image.rgba.size(); i += 4) std::swap(image.rgba[i], image.rgba[i + 2]);
  image.order = d3dx::ChannelOrder::Bgra;
  return image;
}

// Keying while packing must give what keying and then packing gives, in the texture
// and in the image, for the formats with their own loops and for the general one, in
// either channel order. 7 pixels a row: four at a time plus a rest; key hits in both.
TEST(PackImageKeyed, SameAsKeyingThenPackingInEitherOrder) {
  const D3DCOLOR key = D3DCOLOR_ARGB(255, 0, 0, 0);
  const d3dx::Image rgba = fixtures::MakeImage(7, 3, [](uint32_t x, uint32_t y) {
    if ((x + 2 * y) % 3 == 0) return std::array<int, 4>{0, 0, 0, 255};  // the key
    return std::array<int, 4>{int(30 * x), int(80 * y), int(x ^ y), x == 6 ? 254 : 255};
  });
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
                           D3DFMT_A4R4G4B4, D3DFMT_L8}) {
    const int pitch = 7 * 4 + 4;
    Bytes expected(3 * pitch, 0xEE);
    d3dx::Image keyed = rgba;
    d3dx::ApplyColorKey(&keyed, key);
    d3dx::PackImage(keyed, format, expected.data(), pitch);
    for (const d3dx::Image& source : {rgba, AsBgra(rgba)}) {
      d3dx::Image image = source;
      Bytes bits(3 * pitch, 0xEE);
      d3dx::PackImageKeyed(&image, key, format, bits.data(), pitch);
      const bool bgra = source.order == d3dx::ChannelOrder::Bgra;
      EXPECT_EQ(bits, expected) << "format " << format << (bgra ? " from BGRA" : " from RGBA");
      EXPECT_EQ(image.rgba, (bgra ? AsBgra(keyed) : keyed).rgba) << "format " << format;
      Bytes plain(3 * pitch, 0xEE), plainExpected(3 * pitch, 0xEE);
      d3dx::PackImage(source, format, plain.data(), pitch);
      d3dx::PackImage(rgba, format, plainExpected.data(), pitch);
      EXPECT_EQ(plain, plainExpected) << "format " << format << " unkeyed";
    }
  }
}

TEST(ColorKey, OnlyExactMatchesBecomeTransparentBlack) {
  d3dx::Image image = fixtures::MakeImage(4, 1, [](uint32_t x, uint32_t) {
    const std::array<int, 4> pixels[] = {
        {0, 0, 0, 255}, {0, 0, 1, 255}, {0, 0, 0, 254}, {9, 8, 7, 255}};
    return pixels[x];
  });
  d3dx::ApplyColorKey(&image, 0xFF000000);
  EXPECT_EQ(Bytes(image.rgba.begin(), image.rgba.end()),
            (Bytes{0, 0, 0, 0, 0, 0, 1, 255, 0, 0, 0, 254, 9, 8, 7, 255}));
  d3dx::ApplyColorKey(&image, D3DCOLOR_ARGB(255, 9, 8, 7));
  EXPECT_EQ(image.rgba[12] + image.rgba[13] + image.rgba[14] + image.rgba[15], 0);
}

TEST(ColorKey, ZeroMeansNoKey) {
  d3dx::Image image = fixtures::MakeImage(1, 1, [](uint32_t, uint32_t) { return std::array<int, 4>{0, 0, 0, 0}; });
  image.rgba = {0, 0, 0, 0};
  d3dx::Image before = image;
  d3dx::ApplyColorKey(&image, 0);
  EXPECT_EQ(image.rgba, before.rgba);
}

TEST(ColorKey, KeyedPixelIsTransparentWithAlphaAndPlainBlackWithout) {
  d3dx::Image image = fixtures::MakeImage(1, 1, [](uint32_t, uint32_t) { return std::array<int, 4>{0, 0, 0, 255}; });
  d3dx::ApplyColorKey(&image, 0xFF000000);
  EXPECT_EQ(Packed({image.rgba[0], image.rgba[1], image.rgba[2], image.rgba[3]}, D3DFMT_A8R8G8B8),
            (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Packed({image.rgba[0], image.rgba[1], image.rgba[2], image.rgba[3]}, D3DFMT_X8R8G8B8),
            (Bytes{0, 0, 0, 0xFF}));
  EXPECT_EQ(Packed({image.rgba[0], image.rgba[1], image.rgba[2], image.rgba[3]}, D3DFMT_R5G6B5),
            (Bytes{0, 0}));
}

}  // namespace

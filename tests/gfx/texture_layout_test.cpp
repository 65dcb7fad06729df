#include "gfx/texture_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace {

using d3dx::ChooseTextureLayout;
using d3dx::TextureLimits;
using ::testing::ElementsAre;

TextureLimits Device(uint32_t maxSide = 2048, uint32_t aspect = 0, bool pow2 = false) {
  TextureLimits limits;
  limits.maxWidth = limits.maxHeight = maxSide;
  limits.maxAspect = aspect;
  limits.pow2 = pow2;
  return limits;
}

TextureLimits NoMipmaps() {
  TextureLimits limits = Device();
  limits.mipmaps = false;
  return limits;
}

TextureLimits SquareOnly() {
  TextureLimits limits = Device(2048, 0, true);
  limits.squareOnly = true;
  return limits;
}

struct LayoutCase {
  const char* what;
  uint32_t imageWidth, imageHeight;
  UINT width, height, levels;
  TextureLimits limits;
  uint32_t expectWidth, expectHeight, expectLevels;
};

class TextureLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextureLayoutTable, SizeAndLevels) {
  const LayoutCase& c = GetParam();
  d3dx::TextureLayout layout =
      ChooseTextureLayout(c.imageWidth, c.imageHeight, c.width, c.height, c.levels, c.limits);
  EXPECT_EQ(layout.width, c.expectWidth) << c.what;
  EXPECT_EQ(layout.height, c.expectHeight) << c.what;
  EXPECT_EQ(layout.levels, c.expectLevels) << c.what;
}

const UINT D = D3DX_DEFAULT;

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureLayoutTable,
    ::testing::Values(
        LayoutCase{"the image's own size", 300, 200, 0, 0, D, Device(), 300, 200, 9},
        LayoutCase{"D3DX_DEFAULT sizes", 300, 200, D, D, 0, Device(), 300, 200, 9},
        LayoutCase{"raised to powers of two", 300, 200, 0, 0, D, Device(2048, 0, true), 512, 256, 10},
        LayoutCase{"a power of two stays", 256, 256, 0, 0, D, Device(2048, 0, true), 256, 256, 9},
        LayoutCase{"one pixel", 1, 1, 0, 0, D, Device(), 1, 1, 1},
        LayoutCase{"explicit size", 300, 200, 64, 32, D, Device(), 64, 32, 7},
        LayoutCase{"explicit level count", 300, 200, 0, 0, 3, Device(), 300, 200, 3},
        LayoutCase{"more levels than the chain", 16, 8, 0, 0, 20, Device(), 16, 8, 5},
        LayoutCase{"no mip-mapping", 300, 200, 0, 0, D, NoMipmaps(), 300, 200, 1},
        LayoutCase{"larger than the device: scaled down", 4000, 3000, 0, 0, D, Device(1024), 1024,
                   1024, 11},
        LayoutCase{"pow2 beyond a non-pow2 maximum", 900, 100, 0, 0, D, Device(1000, 0, true), 512,
                   128, 10},
        LayoutCase{"aspect limit widens the narrow side", 3000, 100, 0, 0, D, Device(2048, 8), 2048,
                   256, 12},
        LayoutCase{"aspect limit, tall image", 10, 1000, 0, 0, D, Device(2048, 4), 250, 1000, 10},
        LayoutCase{"aspect limit with pow2", 1000, 10, 0, 0, D, Device(1024, 8, true), 1024, 128, 11},
        LayoutCase{"square only", 300, 200, 0, 0, D, SquareOnly(), 512, 512, 10},
        LayoutCase{"caps of zero mean no limit", 5000, 20, 0, 0, D, Device(0, 0), 5000, 20, 13}));

TEST(LimitsFromCaps, ReadsTheTextureCapsBits) {
  D3DCAPS8 caps{};
  caps.MaxTextureWidth = 4096;
  caps.MaxTextureHeight = 1024;
  caps.MaxTextureAspectRatio = 16;
  caps.TextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_MIPMAP;
  TextureLimits limits = d3dx::LimitsFromCaps(caps);
  EXPECT_EQ(limits.maxWidth, 4096u);
  EXPECT_EQ(limits.maxHeight, 1024u);
  EXPECT_EQ(limits.maxAspect, 16u);
  EXPECT_TRUE(limits.pow2);
  EXPECT_TRUE(limits.mipmaps);
  EXPECT_FALSE(limits.squareOnly);
  caps.TextureCaps = D3DPTEXTURECAPS_SQUAREONLY;
  limits = d3dx::LimitsFromCaps(caps);
  EXPECT_FALSE(limits.pow2);
  EXPECT_FALSE(limits.mipmaps);
  EXPECT_TRUE(limits.squareOnly);
}

TEST(FormatCandidates, TwentyFourBitRgbFallsBackThroughTheNearestFormats) {
  std::vector<D3DFORMAT> order = d3dx::FormatCandidates(D3DFMT_R8G8B8, D3DFMT_R8G8B8);
  ASSERT_GE(order.size(), 5u);
  EXPECT_THAT(std::vector<D3DFORMAT>(order.begin(), order.begin() + 5),
              ElementsAre(D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                          D3DFMT_X1R5G5B5));
}

TEST(FormatCandidates, EveryOrderStartsWithTheAskedFormatAndHasNoRepeats) {
  for (D3DFORMAT asked : {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                          D3DFMT_A4R4G4B4, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_A8}) {
    std::vector<D3DFORMAT> order = d3dx::FormatCandidates(asked, D3DFMT_R8G8B8);
    EXPECT_EQ(order.front(), asked);
    EXPECT_EQ(std::set<D3DFORMAT>(order.begin(), order.end()).size(), order.size()) << asked;
  }
}

TEST(FormatCandidates, AlphaFormatsPreferAlpha) {
  std::vector<D3DFORMAT> order = d3dx::FormatCandidates(D3DFMT_A8R8G8B8, D3DFMT_R8G8B8);
  EXPECT_THAT(std::vector<D3DFORMAT>(order.begin(), order.begin() + 3),
              ElementsAre(D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5));
}

TEST(FormatCandidates, UnknownOrUnpackableFormatsStartFromTheImagesOwn) {
  EXPECT_EQ(d3dx::FormatCandidates(D3DFMT_UNKNOWN, D3DFMT_L8).front(), D3DFMT_L8);
  EXPECT_EQ(d3dx::FormatCandidates(D3DFMT_D16, D3DFMT_A8R8G8B8).front(), D3DFMT_A8R8G8B8);
}

TEST(ChooseTextureFormat, TakesTheFirstAcceptedCandidate) {
  auto accepts = [](std::set<D3DFORMAT> formats) {
    return [formats](D3DFORMAT f) { return formats.count(f) > 0; };
  };
  EXPECT_EQ(d3dx::ChooseTextureFormat(D3DFMT_R8G8B8, D3DFMT_R8G8B8,
                                      accepts({D3DFMT_R8G8B8, D3DFMT_X8R8G8B8})),
            D3DFMT_R8G8B8);
  EXPECT_EQ(d3dx::ChooseTextureFormat(D3DFMT_R8G8B8, D3DFMT_R8G8B8,
                                      accepts({D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})),
            D3DFMT_X8R8G8B8);
  EXPECT_EQ(d3dx::ChooseTextureFormat(D3DFMT_R8G8B8, D3DFMT_R8G8B8,
                                      accepts({D3DFMT_X1R5G5B5, D3DFMT_R5G6B5})),
            D3DFMT_R5G6B5);
  EXPECT_EQ(d3dx::ChooseTextureFormat(D3DFMT_R8G8B8, D3DFMT_R8G8B8, accepts({D3DFMT_D16})),
            D3DFMT_UNKNOWN);
}

}  // namespace

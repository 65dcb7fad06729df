#include "gfx/image_png.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/gfx/image_fixtures.h"

namespace {

using d3dx::DecodeStatus;
using d3dx::Image;
using fixtures::Bytes;
using fixtures::PngKind;

// 7 x 5 (odd, so interlacing passes are partial); alpha varies, but every colour is
// also a grey where the kind has no colour.
Image Sample(bool grey, bool alpha) {
  return fixtures::MakeImage(7, 5, [=](uint32_t x, uint32_t y) {
    int r = int(30 * x + y), g = grey ? r : int(50 * y), b = grey ? r : int(255 - 20 * x);
    return std::array<int, 4>{r, g, b, alpha ? int(40 * y + x) : 255};
  });
}

struct PngCase {
  const char* what;
  PngKind kind;
  bool grey, alpha;
};

class PngKinds : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngKinds, DecodeExactly) {
  const PngCase& c = GetParam();
  Image source = Sample(c.grey, c.alpha);
  Bytes bytes = fixtures::EncodePng(source, c.kind);
  d3dx::ImageHeader header;
  ASSERT_EQ(d3dx::ReadPngHeader(bytes.data(), bytes.size(), &header), DecodeStatus::Ok);
  EXPECT_EQ(header.hasAlpha, c.alpha) << c.what;
  EXPECT_EQ(header.grey, c.grey) << c.what;
  Image image;
  ASSERT_EQ(d3dx::DecodePng(bytes.data(), bytes.size(), &image), DecodeStatus::Ok) << c.what;
  EXPECT_EQ(image.width, 7u);
  EXPECT_EQ(image.height, 5u);
  EXPECT_EQ(image.rgba, source.rgba) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PngKinds,
                         ::testing::Values(PngCase{"RGB", PngKind::Rgb, false, false},
                                           PngCase{"RGBA", PngKind::Rgba, false, true},
                                           PngCase{"grey", PngKind::Grey, true, false},
                                           PngCase{"palette with tRNS", PngKind::Palette, false, true},
                                           PngCase{"16-bit RGB", PngKind::Rgb16, false, false},
                                           PngCase{"interlaced RGBA", PngKind::Interlaced, false, true}));

TEST(Png, BadFilesFailWithAStatus) {
  const Bytes good = fixtures::EncodePng(Sample(false, false), PngKind::Rgb);
  ASSERT_GT(good.size(), 64u);
  Bytes truncated(good.begin(), good.end() - 20);
  Bytes signatureOnly(good.begin(), good.begin() + 8);
  Bytes badChecksum = good;
  badChecksum.at(good.size() - 30) ^= 0x55;  // inside IDAT
  Bytes huge = good;
  fixtures::PatchPngSize(&huge, 60000, 60000);

  struct Case {
    const char* what;
    const Bytes* bytes;
    DecodeStatus status;
  } cases[] = {{"truncated", &truncated, DecodeStatus::Corrupt},
               {"signature only", &signatureOnly, DecodeStatus::Corrupt},
               {"damaged data", &badChecksum, DecodeStatus::Corrupt},
               {"60000 x 60000", &huge, DecodeStatus::TooLarge}};
  for (const Case& c : cases) {
    Image image;
    EXPECT_EQ(d3dx::DecodePng(c.bytes->data(), c.bytes->size(), &image), c.status) << c.what;
  }
}

}  // namespace

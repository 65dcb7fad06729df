// The colour a 16-bit target keeps for a clear, as a deeper window shows it.
#include "platform/d3d8/banding_gl.h"

#include <gtest/gtest.h>

namespace d3dgl {
namespace {

TEST(Banding, AClearKeepsTheNearestLevelOfEachChannelWidenedByRepeatingItsBits) {
  struct Case {
    D3DFORMAT format;
    D3DCOLOR asked, kept;
  };
  const Case cases[] = {
      {D3DFMT_R5G6B5, 0xff0d0e0f, 0xff100c10},  // the nearest of 5, 6 and 5 bits
      {D3DFMT_R5G6B5, 0xffffffff, 0xffffffff},
      {D3DFMT_R5G6B5, 0x00000000, 0x00000000},
      {D3DFMT_R5G6B5, 0x80847f80, 0x80847d84},  // alpha as asked
      {D3DFMT_X1R5G5B5, 0xff0d0e0f, 0xff101010},  // green has 5 bits too
      {D3DFMT_A1R5G5B5, 0xff7f7f7f, 0xff7b7b7b},
      {D3DFMT_X8R8G8B8, 0xff0d0e0f, 0xff0d0e0f},  // no bands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "format " << c.format << " colour " << std::hex << c.asked);
    EXPECT_EQ(c.kept, BandedClearColor(c.asked, c.format));
    EXPECT_EQ(c.kept, BandedClearColor(c.kept, c.format));  // a kept colour stays
  }
  EXPECT_TRUE(HasBanding(D3DFMT_R5G6B5));
  EXPECT_TRUE(HasBanding(D3DFMT_A1R5G5B5));
  EXPECT_FALSE(HasBanding(D3DFMT_X8R8G8B8));
}

}  // namespace
}  // namespace d3dgl

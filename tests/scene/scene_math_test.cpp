// The world and projection matrices, element for element.
#include "scene/scene_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void ExpectRows(const D3DMATRIX& m, const float (&rows)[4][4], double tolerance) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], rows[r][c], tolerance) << "_" << r + 1 << c + 1;
  }
}

TEST(WorldMatrix, TurnsAboutYThenXThenMovesFiveAlongZ) {
  struct Case {
    float x, y;
    float rows[4][4];
  };
  const Case cases[] = {
      {0.2f, 0.3f, {{0.9999863f, 0.0000183f, -0.0052359f, 0}, {0, 0.9999939f, 0.0034907f, 0},
                    {0.0052360f, -0.0034906f, 0.9999802f, 0}, {0, 0, 5, 1}}},
      {30, 60, {{0.5f, 0.4330127f, -0.75f, 0}, {0, 0.8660254f, 0.5f, 0}, {0.8660254f, -0.25f, 0.4330127f, 0},
                {0, 0, 5, 1}}},
      {90, 0, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 5, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    ExpectRows(WorldMatrix(c.x, c.y), c.rows, 1e-6);
  }
}

TEST(ProjectionMatrix, FollowsTheAspectOfTheArea) {
  struct Case {
    int width, height;
    float xScale;
  };
  const Case cases[] = {{800, 600, 1.8106600f}, {640, 480, 1.8106600f}, {1024, 768, 1.8106600f},
                        {1280, 720, 1.3579950f}, {1280, 1024, 1.9313706f}, {512, 512, 2.4142134f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const D3DMATRIX m = ProjectionMatrix(c.width, c.height);
    const float rows[4][4] = {{c.xScale, 0, 0, 0}, {0, 2.4142134f, 0, 0}, {0, 0, 1.0010010f, 1},
                              {0, 0, -0.1001001f, 0}};
    ExpectRows(m, rows, 1e-6);
    EXPECT_EQ(Bits(m._33), 0x3F8020CDu);
    EXPECT_EQ(Bits(m._43), 0xBDCD0148u);
    EXPECT_EQ(m._44, 0.0f);
  }
  EXPECT_EQ(Bits(ProjectionMatrix(800, 600)._11), Bits(ProjectionMatrix(1024, 768)._11));
}

TEST(ProjectionMatrix, AZeroHeightIsNotGuarded) {
  EXPECT_TRUE(std::isnan(ProjectionMatrix(0, 0)._11));
  EXPECT_EQ(ProjectionMatrix(640, 0)._11, 0.0f);
  EXPECT_TRUE(std::isfinite(ProjectionMatrix(640, 480)._11));
}

}  // namespace

#include "platform/d3d8/d3d8_transforms.h"

#include <gtest/gtest.h>

namespace d3dgl {
namespace {

struct Vec4 {
  float x, y, z, w;
};

Vec4 Transform(const Vec4& v, const D3DMATRIX& m) {
  return {v.x * m._11 + v.y * m._21 + v.z * m._31 + v.w * m._41,
          v.x * m._12 + v.y * m._22 + v.z * m._32 + v.w * m._42,
          v.x * m._13 + v.y * m._23 + v.z * m._33 + v.w * m._43,
          v.x * m._14 + v.y * m._24 + v.z * m._34 + v.w * m._44};
}

// OpenGL window coordinates (y up) of a clip-space point in a W x H viewport.
void GlWindow(const Vec4& clip, int W, int H, float* x, float* y, float* depth) {
  *x = (clip.x / clip.w + 1) / 2 * W;
  *y = (clip.y / clip.w + 1) / 2 * H;
  *depth = (clip.z / clip.w + 1) / 2;
}

TEST(D3dTransforms, ProjectionKeepsDirect3DDepthRangeAndPixelCentres) {
  const int W = 200, H = 100;
  const D3DMATRIX gl = GlProjection(Identity(), W, H);
  // Direct3D maps NDC (-1, 1) to the pixel at (0, 0) whose centre is (0, 0); in
  // OpenGL that pixel's centre is (0.5, H - 0.5), nudged up a sub-pixel step.
  const float n = kTopEdgeNudge;
  struct Case {
    Vec4 ndc;
    float glX, glY, depth;
  };
  const Case cases[] = {
      {{-1, 1, 0, 1}, 0.5f, H - 0.5f + n, 0},
      {{1, -1, 1, 1}, W + 0.5f, -0.5f + n, 1},
      {{0, 0, 0.5f, 1}, W / 2 + 0.5f, H / 2 - 0.5f + n, 0.5f},
      {{-2, 2, 0, 2}, 0.5f, H - 0.5f + n, 0},  // same point, w = 2
  };
  for (const Case& c : cases) {
    float x, y, depth;
    GlWindow(Transform(c.ndc, gl), W, H, &x, &y, &depth);
    EXPECT_NEAR(c.glX, x, 1e-4);
    EXPECT_NEAR(c.glY, y, 1e-4);
    EXPECT_NEAR(c.depth, depth, 1e-6);
  }
}

TEST(D3dTransforms, ScreenProjectionPutsPixelCoordinatesOnPixelCentres) {
  const D3DVIEWPORT8 viewports[] = {{0, 0, 200, 100, 0, 1}, {30, 10, 100, 50, 0, 1}};
  for (const D3DVIEWPORT8& v : viewports) {
    const D3DMATRIX m = GlScreenProjection(v, static_cast<int>(v.Width), static_cast<int>(v.Height));
    const int targetH = 100;
    for (const Vec4& p : {Vec4{40, 20, 0.25f, 1}, Vec4{v.X + 0.0f, v.Y + 0.0f, 1, 1}}) {
      float x, y, depth;
      GlWindow(Transform(p, m), static_cast<int>(v.Width), static_cast<int>(v.Height), &x, &y, &depth);
      // Back to the whole target's OpenGL coordinates.
      x += v.X;
      y += targetH - v.Y - v.Height;
      EXPECT_NEAR(p.x + 0.5f, x, 1e-4);
      EXPECT_NEAR(targetH - p.y - 0.5f + kTopEdgeNudge, y, 1e-4);
      EXPECT_NEAR(p.z, depth, 1e-6);
    }
  }
}

// Drawn at 1.8 times its size (800 x 600 shown at 1440 x 1080), a render-target pixel
// coordinate lands at 1.8 times it in drawn pixels, on a drawn pixel's centre: the
// half-pixel step and the nudge are the drawn pixels'.
TEST(D3dTransforms, ScreenProjectionScalesToThePixelsItIsDrawnAt) {
  const D3DVIEWPORT8 viewports[] = {{0, 0, 800, 600, 0, 1}, {400, 300, 400, 300, 0, 1}};
  for (const D3DVIEWPORT8& v : viewports) {
    const int drawnW = static_cast<int>(v.Width) * 9 / 5, drawnH = static_cast<int>(v.Height) * 9 / 5;
    const D3DMATRIX m = GlScreenProjection(v, drawnW, drawnH);
    for (const Vec4& p : {Vec4{500, 400, 0.5f, 1}, Vec4{v.X + 0.0f, v.Y + 0.0f, 0, 1}}) {
      float x, y, depth;
      GlWindow(Transform(p, m), drawnW, drawnH, &x, &y, &depth);
      x += v.X * 1.8f;  // into the whole 1440 x 1080 frame's OpenGL coordinates
      y += 1080 - (v.Y + v.Height) * 1.8f;
      EXPECT_NEAR(p.x * 1.8f + 0.5f, x, 1e-3);
      EXPECT_NEAR(1080 - (p.y * 1.8f + 0.5f) + kTopEdgeNudge, y, 1e-3);
    }
  }
}

TEST(D3dTransforms, MultiplyComposesRowVectorTransformsLeftToRight) {
  D3DMATRIX scale = Identity(), move = Identity();
  scale._11 = 2;
  move._41 = 3;
  const Vec4 p = Transform({1, 0, 0, 1}, Multiply(scale, move));
  EXPECT_FLOAT_EQ(5, p.x);  // scaled first, then moved
}

TEST(D3dTransforms, FitKeepingAspectCentresWithBars) {
  struct Case {
    int sw, sh, dw, dh;
    FitRect expected;
  };
  const Case cases[] = {
      {800, 600, 1280, 720, {160, 0, 960, 720}},    // bars left and right
      {1280, 720, 800, 600, {0, 75, 800, 450}},     // bars above and below
      {640, 480, 1024, 768, {0, 0, 1024, 768}},     // same aspect: no bars
      {1280, 720, 1280, 720, {0, 0, 1280, 720}},
  };
  for (const Case& c : cases) {
    const FitRect r = FitKeepingAspect(c.sw, c.sh, c.dw, c.dh);
    EXPECT_EQ(c.expected.x, r.x);
    EXPECT_EQ(c.expected.y, r.y);
    EXPECT_EQ(c.expected.width, r.width);
    EXPECT_EQ(c.expected.height, r.height);
  }
}

// A viewport or clear rectangle in back-buffer pixels lands scaled, at the frame's
// place, rows counted from the bottom of what it is drawn into.
TEST(D3dTransforms, PlacedRectScalesBackBufferRectanglesToWhereTheFrameIsDrawn) {
  const FramePlacement same = {800, 600, 0, 0, 800, 600, 600};
  // 800 x 600 shown at 1440 x 1080 from x 240 in a 1920 x 1080 window.
  const FramePlacement window = {800, 600, 240, 0, 1440, 1080, 1080};
  // The same into a target of its own, and 640 x 480 with bars above and below.
  const FramePlacement target = {800, 600, 0, 0, 1440, 1080, 1080};
  const FramePlacement tall = {640, 480, 0, 60, 1000, 750, 870};
  struct Case {
    FramePlacement p;
    long x1, y1, x2, y2;
    FitRect gl;
  };
  const Case cases[] = {
      {same, 0, 0, 800, 600, {0, 0, 800, 600}},
      {same, 10, 20, 110, 70, {10, 530, 100, 50}},
      {window, 0, 0, 800, 600, {240, 0, 1440, 1080}},
      {window, 400, 300, 800, 600, {240 + 720, 0, 720, 540}},  // bottom-right quarter
      {window, 0, 0, 400, 300, {240, 540, 720, 540}},          // top-left quarter
      {window, 1, 1, 2, 2, {242, 1076, 2, 2}},                 // 1.8 rounded at each edge
      {target, 400, 0, 800, 300, {720, 540, 720, 540}},
      {tall, 0, 0, 640, 480, {0, 60, 1000, 750}},
      {tall, 320, 240, 640, 480, {500, 60, 500, 375}},
  };
  for (const Case& c : cases) {
    const FitRect r = PlacedRect(c.p, c.x1, c.y1, c.x2, c.y2);
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " in " << c.p.width << "x" << c.p.height);
    EXPECT_EQ(c.gl.x, r.x);
    EXPECT_EQ(c.gl.y, r.y);
    EXPECT_EQ(c.gl.width, r.width);
    EXPECT_EQ(c.gl.height, r.height);
  }
  // Rectangles side by side stay side by side, at any scale.
  for (long x = 0; x < 800; ++x)
    EXPECT_EQ(PlacedRect(window, x, 0, x + 1, 1).x + PlacedRect(window, x, 0, x + 1, 1).width,
              PlacedRect(window, x + 1, 0, x + 2, 1).x);
}

TEST(D3dTransforms, PacerKeepsOnePeriodBetweenFramesAndRestartsWhenLate) {
  PresentPacer pacer(PacingPeriod(0, 1));  // no rate reported: 60 Hz
  EXPECT_DOUBLE_EQ(1.0 / 60, pacer.period());
  EXPECT_DOUBLE_EQ(10.0, pacer.NextDeadline(10.0));
  EXPECT_DOUBLE_EQ(10.0 + 1.0 / 60, pacer.NextDeadline(10.001));  // early: wait
  EXPECT_DOUBLE_EQ(11.0, pacer.NextDeadline(11.0));               // late: now, no burst
  EXPECT_DOUBLE_EQ(2.0 / 75, PacingPeriod(75, 2));
}

}  // namespace
}  // namespace d3dgl

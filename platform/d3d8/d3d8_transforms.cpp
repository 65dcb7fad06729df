// Clip-space mapping, letterboxing, frame placement and present pacing for the Direct3D 8 stand-in:
// arithmetic only.
#include "platform/d3d8/d3d8_transforms.h"

namespace d3dgl {

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

D3DMATRIX Identity() {
  D3DMATRIX r = {};
  r._11 = r._22 = r._33 = r._44 = 1;
  return r;
}

D3DMATRIX GlProjection(const D3DMATRIX& projection, int viewportWidth, int viewportHeight) {
  // x' = x + w/W and y' = y - w/H shift by half a pixel right and down (less the
  // nudge up); z' = 2z - w.
  D3DMATRIX toGl = Identity();
  toGl._33 = 2;
  toGl._41 = viewportWidth > 0 ? 1.0f / viewportWidth : 0;
  toGl._42 = viewportHeight > 0 ? -(1.0f - 2 * kTopEdgeNudge) / viewportHeight : 0;
  toGl._43 = -1;
  return Multiply(projection, toGl);
}

D3DMATRIX GlScreenProjection(const D3DVIEWPORT8& viewport, int drawnWidth, int drawnHeight) {
  const float w = viewport.Width ? static_cast<float>(viewport.Width) : 1;
  const float h = viewport.Height ? static_cast<float>(viewport.Height) : 1;
  // Half a drawn pixel, and the nudge, in render-target pixels.
  const float halfX = 0.5f * w / static_cast<float>(drawnWidth > 0 ? drawnWidth : w);
  const float perY = h / static_cast<float>(drawnHeight > 0 ? drawnHeight : h);
  D3DMATRIX r = {};
  r._11 = 2 / w;
  r._41 = (halfX - static_cast<float>(viewport.X)) * 2 / w - 1;
  r._22 = -2 / h;
  r._42 = (static_cast<float>(viewport.Y) + h - (0.5f - kTopEdgeNudge) * perY) * 2 / h - 1;
  r._33 = 2;
  r._43 = -1;
  r._44 = 1;
  return r;
}

FitRect FitKeepingAspect(int srcW, int srcH, int dstW, int dstH) {
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return {0, 0, dstW, dstH};
  // Compare srcW/srcH with dstW/dstH without rounding.
  const long long wide = static_cast<long long>(srcW) * dstH;
  const long long tall = static_cast<long long>(dstW) * srcH;
  if (wide >= tall) {  // bars above and below
    const int height = static_cast<int>((static_cast<long long>(dstW) * srcH + srcW / 2) / srcW);
    return {0, (dstH - height) / 2, dstW, height};
  }
  const int width = static_cast<int>((static_cast<long long>(dstH) * srcW + srcH / 2) / srcH);
  return {(dstW - width) / 2, 0, width, dstH};
}

FitRect PlacedRect(const FramePlacement& p, long x1, long y1, long x2, long y2) {
  auto edge = [](long v, int size, int back) {
    if (back <= 0) return static_cast<int>(v);
    return static_cast<int>((static_cast<long long>(v) * size + back / 2) / back);
  };
  const int left = p.originX + edge(x1, p.width, p.backWidth);
  const int right = p.originX + edge(x2, p.width, p.backWidth);
  const int top = p.originY + edge(y1, p.height, p.backHeight);
  const int bottom = p.originY + edge(y2, p.height, p.backHeight);
  return {left, p.surfaceHeight - bottom, right - left, bottom - top};
}

double PresentPacer::NextDeadline(double now) {
  double deadline = last_ < 0 ? now : last_ + period_;
  if (deadline < now) deadline = now;
  last_ = deadline;
  return deadline;
}

double PacingPeriod(int refreshHz, int interval) {
  const int hz = refreshHz > 0 ? refreshHz : 60;
  return static_cast<double>(interval < 1 ? 1 : interval) / hz;
}

}  // namespace d3dgl

// Pure arithmetic of the Direct3D 8 stand-in: mapping Direct3D's clip space and
// pixel centres onto OpenGL's, the letterbox rectangle of a scaled frame, and the
// pacing of Present where the driver refuses a swap interval.
#pragma once

#include "platform/winapi/d3d8.h"

namespace d3dgl {

// Row-vector product a * b, as Direct3D composes transforms.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
D3DMATRIX Identity();

// Direct3D draws a pixel whose centre lies exactly on a triangle's top edge and
// leaves it out on a bottom edge; Mesa's OpenGL does the reverse. Moving the
// picture up by one sub-pixel step (1/256 of a pixel) makes such ties fall as in
// Direct3D, and is below what any other draw can show.
constexpr float kTopEdgeNudge = 1.0f / 256;

// Projection followed by the step from Direct3D's clip space to OpenGL's for a
// viewport of that size in the pixels it is drawn at: depth 0..1 becomes -1..1, and
// the picture moves by half such a pixel so that pixel centres lie on integer
// coordinates as in Direct3D. Loaded as it is with glLoadMatrixf (a row-vector matrix
// is OpenGL's column-major one).
D3DMATRIX GlProjection(const D3DMATRIX& projection, int viewportWidth, int viewportHeight);
// For pre-transformed (XYZRHW) vertices: render-target pixel coordinates, y down,
// into OpenGL clip space for that viewport, drawn at drawnWidth x drawnHeight pixels
// (the viewport's own size, or as large as a frame drawn at the size it is shown
// scales it). Direct3D's rule then holds at the drawn pixels: a drawn pixel is
// covered where its centre, at (pixel + 0) / scale in render-target pixels, is inside,
// so a quad covers what a clear of the same rectangle does.
D3DMATRIX GlScreenProjection(const D3DVIEWPORT8& viewport, int drawnWidth, int drawnHeight);

// Where a source of srcW x srcH lands, scaled to fill dstW x dstH keeping its
// aspect, centred, in the destination's coordinates (the rest is black bars).
struct FitRect {
  int x, y, width, height;
};
FitRect FitKeepingAspect(int srcW, int srcH, int dstW, int dstH);

// Where a frame of backWidth x backHeight is drawn: width x height from (originX,
// originY), rows from the top, in a surface of surfaceHeight rows. A full-screen frame
// on a screen of another size is drawn at the size it is shown; else the placement is
// the back buffer itself.
struct FramePlacement {
  int backWidth, backHeight;
  int originX, originY, width, height;
  int surfaceHeight;
};
// A back-buffer rectangle (rows from the top; right and bottom exclusive) as OpenGL's
// rectangle in that surface (rows from its bottom), each edge scaled to the nearest
// pixel edge, so that rectangles side by side stay side by side.
FitRect PlacedRect(const FramePlacement& p, long x1, long y1, long x2, long y2);

// Paces presentation to a fixed period. Times are in seconds on a steady clock.
class PresentPacer {
 public:
  explicit PresentPacer(double period = 0) : period_(period) {}
  // When the frame presented at `now` may be shown: at least one period after the
  // previous one, and never earlier than now (a late frame restarts the beat).
  double NextDeadline(double now);
  double period() const { return period_; }

 private:
  double period_;
  double last_ = -1;
};

// The pacing period for a swap interval of `interval` (1 to 4) at `refreshHz`
// (0 when the display reports none, taken as 60 Hz).
double PacingPeriod(int refreshHz, int interval);

}  // namespace d3dgl

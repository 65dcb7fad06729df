// DeviceGl, part 2 of 3 (see device_gl.h): where the device draws a frame.
// Straight into the window where the window shows the back buffer as it is (same
// size, 8 bits a channel, no multisampling), else into an offscreen target of the
// back buffer's size, format and samples that Present blits. Full screen keeps two
// targets and alternates them, so the one presented last stays intact for
// GetFrontBuffer while the next is drawn. Full screen on a screen of another size
// draws its frame at the size it is shown instead (LayoutAt), reads it back boxed
// down to the back buffer's size, and needs a target only for what the window lacks.
// On a driver without offscreen targets (gl_features.h) a device whose picture needs
// one is not made, and a window resized since shows its frame as drawn, from the
// bottom-left corner, unscaled.
#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "platform/d3d8/box_filter.h"
#include "platform/d3d8/context_gl.h"
#include "platform/d3d8/device_gl.h"

namespace d3dgl {

FrameTarget DeviceGl::FrameTargetAt(int drawableW, int drawableH) const {
  const bool sameSize = static_cast<int>(params_.BackBufferWidth) == drawableW &&
                        static_cast<int>(params_.BackBufferHeight) == drawableH;
  return FrameTargetFor({samples_, windowHoldsFormat_, sameSize, windowHoldsDepth_});
}

bool DeviceGl::FrameLayout::operator==(const FrameLayout& o) const {
  const FramePlacement &a = placement, &b = o.placement;
  return offscreen == o.offscreen && fitted == o.fitted && shown.x == o.shown.x &&
         shown.y == o.shown.y && shown.width == o.shown.width && shown.height == o.shown.height &&
         a.originX == b.originX && a.originY == b.originY && a.width == b.width &&
         a.height == b.height && a.surfaceHeight == b.surfaceHeight &&
         drawableWidth == o.drawableWidth && drawableHeight == o.drawableHeight;
}

// Full screen without a mode of the frame's size used to draw the frame at its own
// size and scale it onto the screen: on a software renderer that pass over the shown
// picture cost more than drawing the scene at the shown size (llvmpipe: 92 M
// instructions a frame at 1440 x 1080 against 53 M for a program drawing 1920 x 1080
// itself). The frame is drawn where and as large as it is shown instead.
DeviceGl::FrameLayout DeviceGl::LayoutAt(int drawableW, int drawableH) const {
  const int bw = static_cast<int>(params_.BackBufferWidth);
  const int bh = static_cast<int>(params_.BackBufferHeight);
  FrameLayout l;
  l.drawableWidth = drawableW;
  l.drawableHeight = drawableH;
  l.fitted = fullscreen_ && drawableW > 0 && drawableH > 0 && (drawableW != bw || drawableH != bh);
  if (!l.fitted) {
    l.offscreen = FrameTargetAt(drawableW, drawableH) != FrameTarget::kWindow;
    l.shown = {0, 0, bw, bh};
    l.placement = {bw, bh, 0, 0, bw, bh, bh};
    return l;
  }
  l.shown = FitKeepingAspect(bw, bh, drawableW, drawableH);
  const FitRect& s = l.shown;
  l.offscreen = FrameTargetFor({samples_, windowHoldsFormat_, true, windowHoldsDepth_}) !=
                FrameTarget::kWindow;
  l.placement = l.offscreen ? FramePlacement{bw, bh, 0, 0, s.width, s.height, s.height}
                            : FramePlacement{bw, bh, s.x, s.y, s.width, s.height, drawableH};
  return l;
}

void DeviceGl::DrawableSize(int* width, int* height) const {
  if (fixedSurface_) {
    *width = surfaceWidth_;
    *height = surfaceHeight_;
    return;
  }
  SDL_GL_GetDrawableSize(sdl_, width, height);
}

// Whether the window's own colour bits are those of a 16-bit format (a 16-bit desktop).
bool DeviceGl::WindowHasFormat(D3DFORMAT format) const {
  GLint red = 0, green = 0, blue = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  if (format == D3DFMT_R5G6B5) return red == 5 && green == 6 && blue == 5;
  if (format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5) return red == 5 && green == 5 && blue == 5;
  return false;
}

unsigned DeviceGl::FrameColorFormat() const {
  if (banded_ && samples_ == 0) return GL_RGB8;
  GlPixels pixels{};
  GlPixelsFor(params_.BackBufferFormat, &pixels);
  return pixels.internalFormat;
}

bool DeviceGl::EnsureOffscreenTargets(const FrameLayout& layout) {
  const FrameTarget kind = samples_ ? FrameTarget::kMultisampled : FrameTarget::kOffscreen;
  if (!Offers(limits().features, kind)) return false;  // no call to make them with
  // An unfitted full-screen frame alternates two, and GetFrontBuffer reads the one
  // shown; a fitted one reads the screen or the copy of the window.
  const int count = fullscreen_ && !layout.fitted ? 2 : 1;
  const int width = layout.placement.width, height = layout.placement.height;
  const unsigned color = FrameColorFormat();
  const unsigned depth = hasDepth_ ? GlDepthFormatFor(params_.AutoDepthStencilFormat) : 0;
  for (int i = 0; i < count; ++i) {
    RenderTarget& t = targets_[i];
    if (t.framebuffer && (t.width != width || t.height != height)) KeepRenderTarget(&t);
    if (t.framebuffer) continue;
    if (!ObtainRenderTarget(&t, width, height, color, depth, samples_)) {
      for (RenderTarget& made : targets_) DestroyRenderTarget(&made);
      return false;
    }
  }
  return true;
}

// Into the kept context's hands: the next device of this shape takes them as they are.
void DeviceGl::ReleaseFrameTargets() {
  if (!limits().features.offscreenTargets) return;  // none made, none bound
  for (RenderTarget& t : targets_) KeepRenderTarget(&t);
  KeepRenderTarget(&resolve_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTarget* DeviceGl::CurrentTarget() { return &targets_[current_]; }

RenderTarget* DeviceGl::PresentedTarget() {
  RenderTarget* t = &targets_[fullscreen_ ? current_ ^ 1 : current_];
  return t->framebuffer ? t : nullptr;
}

void DeviceGl::BeginFrameIfNeeded() {
  if (frameOpen_) return;
  frameOpen_ = true;
  int w = 0, h = 0;
  DrawableSize(&w, &h);
  // The layout depends on nothing else that changes: the same drawable, the same frame
  // (unless its targets could not be made, which each frame tries again).
  if (laidOut_ && w == frame_.drawableWidth && h == frame_.drawableHeight &&
      frame_.offscreen == wantsOffscreen_) {
    if (offscreen_) BindFrameTarget();
    return;
  }
  FrameLayout layout = LayoutAt(w, h);
  wantsOffscreen_ = layout.offscreen;
  laidOut_ = true;
  if (layout.fitted) current_ = 0;  // one target, if any
  if (layout.offscreen && !EnsureOffscreenTargets(layout)) {
    layout.offscreen = false;  // drawn into the window as it can be
    if (layout.fitted) {
      const FitRect& s = layout.shown;
      layout.placement = {layout.placement.backWidth, layout.placement.backHeight, s.x, s.y,
                          s.width, s.height, h};
    }
  }
  const bool offscreen = layout.offscreen;
  if (!(layout == frame_)) {
    frame_ = layout;
    barsBlack_ = false;
    ApplyLayout();
  }
  // Present rebinds for its blit, so an offscreen frame binds its target each time;
  // a frame drawn into the window binds nothing once it is bound.
  if (offscreen || offscreen != offscreen_) {
    if (offscreen != offscreen_) textureStageDirty_ = true;  // banded or not, with samples
    offscreen_ = offscreen;
    BindFrameTarget();
  }
}

void DeviceGl::RestoreDrawScissor() {
  if (!drawScissor_) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  const FitRect& s = frame_.shown;
  glEnable(GL_SCISSOR_TEST);
  glScissor(s.x, frame_.drawableHeight - s.y - s.height, s.width, s.height);
}

void DeviceGl::BindFrameTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? CurrentTarget()->framebuffer : 0);
}

bool DeviceGl::ReadBackBuffer(const RECT& r, uint8_t* dst, int dstPitch) {
  MakeCurrent();
  BeginFrameIfNeeded();
  if (frame_.fitted) return ReadReduced(r, dst, dstPitch);
  if (offscreen_) return ReadTarget(CurrentTarget(), r, params_.BackBufferFormat, dst, dstPitch);
  return ReadResolved(0, static_cast<int>(params_.BackBufferWidth),
                      static_cast<int>(params_.BackBufferHeight), 0, r,
                      params_.BackBufferFormat, dst, dstPitch);
}

// The frame as drawn, at the size it is shown, boxed down to the back buffer's pixels:
// each the mean of the shown pixels it covers.
bool DeviceGl::ReadReduced(const RECT& r, uint8_t* dst, int dstPitch) {
  const FramePlacement& p = frame_.placement;
  const RECT drawn = {p.originX, p.originY, p.originX + p.width, p.originY + p.height};
  const D3DFORMAT bgra =
      params_.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  std::vector<uint8_t> pixels(static_cast<size_t>(p.width) * p.height * 4);
  RenderTarget* target = CurrentTarget();
  const bool read = offscreen_ ? ReadTarget(target, drawn, bgra, pixels.data(), p.width * 4)
                               : ReadResolved(0, frame_.drawableWidth, p.surfaceHeight, 0, drawn,
                                              bgra, pixels.data(), p.width * 4);
  if (!read) return false;
  std::vector<uint32_t> reduced(static_cast<size_t>(p.backWidth) * p.backHeight);
  BoxReduce(pixels.data(), p.width * 4, p.width, p.height, reinterpret_cast<uint8_t*>(reduced.data()),
            p.backWidth * 4, p.backWidth, p.backHeight);
  const int w = r.right - r.left;
  for (int y = r.top; y < r.bottom; ++y)
    if (!PackArgb(reduced.data() + static_cast<size_t>(y) * p.backWidth + r.left, w,
                  params_.BackBufferFormat, dst + static_cast<ptrdiff_t>(y - r.top) * dstPitch))
      return false;
  return true;
}

bool DeviceGl::ReadTarget(RenderTarget* target, const RECT& r, D3DFORMAT format, uint8_t* dst,
                          int dstPitch) {
  return ReadResolved(target->framebuffer, target->width, target->height, target->samples, r,
                      format, dst, dstPitch);
}

// Reads rows of a framebuffer (0: the window's back buffer) top first; a
// multisampled one is resolved into a temporary target first.
bool DeviceGl::ReadResolved(GLuint framebuffer, int width, int height, int samples,
                            const RECT& r, D3DFORMAT format, uint8_t* dst, int dstPitch) {
  GlPixels pixels;
  if (!GlPixelsFor(format, &pixels)) return false;
  RenderTarget resolved;
  if (samples) {
    // Only multisampled frame targets come here: resolve into their own format.
    GlPixels own;
    GlPixelsFor(params_.BackBufferFormat, &own);
    if (!CreateRenderTarget(&resolved, width, height, own.internalFormat, 0, 0)) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.framebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    framebuffer = resolved.framebuffer;
  }
  // Without offscreen targets the window's framebuffer is the only one, always bound.
  const bool bindable = limits().features.offscreenTargets;
  if (bindable) glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  if (framebuffer == 0) glReadBuffer(GL_BACK);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int bpp = BytesPerPixel(format);
  const int rowBytes = w * bpp;
  std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * h);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(r.left, height - r.bottom, w, h, pixels.format, pixels.type, rows.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // OpenGL's first row is the bottom one.
  for (int y = 0; y < h; ++y) {
    uint8_t* out = dst + static_cast<ptrdiff_t>(y) * dstPitch;
    std::copy_n(rows.data() + static_cast<size_t>(h - 1 - y) * rowBytes, rowBytes, out);
    if (format == D3DFMT_X8R8G8B8)
      for (int x = 0; x < w; ++x) out[4 * x + 3] = 0xff;
  }
  DestroyRenderTarget(&resolved);
  if (bindable) BindFrameTarget();
  return true;
}

}  // namespace d3dgl

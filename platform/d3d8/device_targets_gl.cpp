// DeviceGl, part 2 of 3 (see device_gl.h): where the device draws a frame.
// Straight into the window where the window shows the back buffer as it is (same
// size, 8 bits a channel, no multisampling), else into an offscreen target of the
// back buffer's size, format and samples that Present blits. Full screen keeps two
// targets and alternates them, so the one presented last stays intact for
// GetFrontBuffer while the next is drawn. On a driver without offscreen targets
// (gl_features.h) a device whose picture needs one is not made, and a window resized
// since shows its frame as drawn, from the bottom-left corner, unscaled.
#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "platform/d3d8/context_gl.h"
#include "platform/d3d8/device_gl.h"

namespace d3dgl {

FrameTarget DeviceGl::FrameTargetAt(int drawableW, int drawableH) const {
  const bool sameSize = static_cast<int>(params_.BackBufferWidth) == drawableW &&
                        static_cast<int>(params_.BackBufferHeight) == drawableH;
  return FrameTargetFor({samples_, windowHoldsFormat_, sameSize, windowHoldsDepth_});
}

bool DeviceGl::NeedsOffscreenTarget(int drawableW, int drawableH) const {
  return FrameTargetAt(drawableW, drawableH) != FrameTarget::kWindow;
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

bool DeviceGl::EnsureOffscreenTargets() {
  const FrameTarget kind = samples_ ? FrameTarget::kMultisampled : FrameTarget::kOffscreen;
  if (!Offers(limits().features, kind)) return false;  // no call to make them with
  const int count = fullscreen_ ? 2 : 1;
  const unsigned color = FrameColorFormat();
  const unsigned depth = hasDepth_ ? GlDepthFormatFor(params_.AutoDepthStencilFormat) : 0;
  for (int i = 0; i < count; ++i) {
    if (targets_[i].framebuffer) continue;
    if (!ObtainRenderTarget(&targets_[i], static_cast<int>(params_.BackBufferWidth),
                            static_cast<int>(params_.BackBufferHeight), color, depth,
                            samples_)) {
      for (RenderTarget& t : targets_) DestroyRenderTarget(&t);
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
  const bool offscreen = NeedsOffscreenTarget(w, h) && EnsureOffscreenTargets();
  // Present rebinds for its blit, so an offscreen frame binds its target each time;
  // a frame drawn into the window binds nothing once it is bound.
  if (offscreen || offscreen != offscreen_) {
    if (offscreen != offscreen_) textureStageDirty_ = true;  // banded or not, with samples
    offscreen_ = offscreen;
    BindFrameTarget();
  }
}

void DeviceGl::BindFrameTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? CurrentTarget()->framebuffer : 0);
}

bool DeviceGl::ReadBackBuffer(const RECT& r, uint8_t* dst, int dstPitch) {
  MakeCurrent();
  BeginFrameIfNeeded();
  if (offscreen_) return ReadTarget(CurrentTarget(), r, params_.BackBufferFormat, dst, dstPitch);
  return ReadResolved(0, static_cast<int>(params_.BackBufferWidth),
                      static_cast<int>(params_.BackBufferHeight), 0, r,
                      params_.BackBufferFormat, dst, dstPitch);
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

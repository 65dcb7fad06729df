// DeviceGl, part 3 of 3 (see device_gl.h): Present and GetFrontBuffer. Present
// swaps the window (after blitting an offscreen frame: stretched over the client
// area in a window; in full screen copied into its place, or scaled keeping its
// aspect where it was drawn at its own size; a fitted frame in the window gets its
// black bars) and paces itself where a full-screen device asked for vsync and the
// driver refused a swap interval. Present's rectangles and override window are not
// honoured: the whole back buffer goes to the device window. GetFrontBuffer gives
// what the display shows (of a fitted frame, boxed down to the mode's size).
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/d3d8/box_filter.h"
#include "platform/d3d8/context_gl.h"
#include "platform/d3d8/device_gl.h"
#include "platform/user32/standin_window.h"

namespace d3dgl {
namespace {

double SecondsNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int SwapIntervalFor(UINT presentationInterval) {
  switch (presentationInterval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE: return 0;
    case D3DPRESENT_INTERVAL_TWO: return 2;
    case D3DPRESENT_INTERVAL_THREE: return 3;
    case D3DPRESENT_INTERVAL_FOUR: return 4;
    default: return 1;  // ONE, and DEFAULT, which is vsync in full screen
  }
}

// Opaque black wherever the screen's picture did not reach: right of and below the
// covered width x height at the top-left (all of it when nothing was covered).
void FillOpaqueBlackOutside(MemoryImage& image, int coveredWidth, int coveredHeight) {
  const int w = std::clamp(coveredWidth, 0, image.width);
  const int h = std::clamp(coveredHeight, 0, image.height);
  for (int y = 0; y < image.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(image.bits.data() + static_cast<size_t>(y) * image.pitch);
    std::fill(row + (y < h ? w : 0), row + image.width, 0xff000000u);
  }
}

}  // namespace

void DeviceGl::ConfigureSwapInterval() {
  // A window presents unpaced, as Direct3D 8 does.
  const int interval = fullscreen_ ? SwapIntervalFor(params_.FullScreen_PresentationInterval) : 0;
  if (SDL_GL_SetSwapInterval(interval) == 0 || interval == 0) return;
  pace_ = true;
  pacer_ = PresentPacer(PacingPeriod(static_cast<int>(mode_.RefreshRate), interval));
}

HRESULT DeviceGl::Present(CONST RECT*, CONST RECT*, HWND, CONST RGNDATA*) {
  MakeCurrent();
  BeginFrameIfNeeded();  // a frame with no draws still shows
  int w = 0, h = 0;
  DrawableSize(&w, &h);
  const bool fitted = frame_.fitted;
  if (offscreen_) {
    ShowOffscreenTarget(w, h);
  } else if (fitted && !barsBlack_) {
    ClearBars();
  }
  if (keepsPresentedCopy_ && !(fullscreen_ && offscreen_ && !fitted)) KeepPresentedCopy(w, h);
  PaceIfNeeded();
  SDL_GL_SwapWindow(sdl_);
  lastPresentedOffscreen_ = offscreen_ && !fitted;
  lastPresentedFitted_ = fitted;
  lastShown_ = frame_.shown;
  if (offscreen_ && fullscreen_ && !fitted) current_ ^= 1;
  barsBlack_ = false;  // what a swap leaves in the back buffer is undefined
  frameOpen_ = false;
  return D3D_OK;
}

void DeviceGl::ShowOffscreenTarget(int drawableW, int drawableH) {
  RenderTarget* frame = CurrentTarget();
  const int bw = frame->width, bh = frame->height;
  // A fitted frame is drawn at the size it is shown: an unscaled copy into its place.
  if (frame_.fitted) drawableH = frame_.drawableHeight;
  const FitRect to = frame_.fitted ? frame_.shown
                     : fullscreen_ ? FitKeepingAspect(bw, bh, drawableW, drawableH)
                                   : FitRect{0, 0, drawableW, drawableH};
  const bool scaled = to.width != bw || to.height != bh;
  GLuint source = frame->framebuffer;
  // Unscaled, the blit into the window resolves the samples itself; a scaled picture
  // must be single-sampled first, resolved at its own size.
  if (frame->samples && scaled) {
    GlPixels pixels;
    GlPixelsFor(params_.BackBufferFormat, &pixels);
    if (!resolve_.framebuffer &&
        !ObtainRenderTarget(&resolve_, bw, bh, pixels.internalFormat, 0, 0))
      return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.framebuffer);
    glBlitFramebuffer(0, 0, bw, bh, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolve_.framebuffer;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (to.width != drawableW || to.height != drawableH) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    clearColor_ = 0xff000000;
  }
  const int y0 = drawableH - to.y - to.height;  // OpenGL rows from the bottom
  glBlitFramebuffer(0, 0, bw, bh, to.x, y0, to.x + to.width, y0 + to.height, GL_COLOR_BUFFER_BIT,
                    scaled ? GL_LINEAR : GL_NEAREST);
}

// The bars of a fitted frame drawn into the window, where the frame did not clear the
// whole window to black.
void DeviceGl::ClearBars() {
  const FitRect& s = frame_.shown;
  const int w = frame_.drawableWidth, h = frame_.drawableHeight;
  const FitRect bars[4] = {{0, 0, w, s.y},
                           {0, s.y + s.height, w, h - s.y - s.height},
                           {0, s.y, s.x, s.height},
                           {s.x + s.width, s.y, w - s.x - s.width, s.height}};
  glClearColor(0, 0, 0, 1);
  clearColor_ = 0xff000000;
  glEnable(GL_SCISSOR_TEST);
  for (const FitRect& bar : bars) {
    if (bar.width <= 0 || bar.height <= 0) continue;
    glScissor(bar.x, h - bar.y - bar.height, bar.width, bar.height);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  RestoreDrawScissor();
  barsBlack_ = true;
}

// Read into memory rather than blitted into a target of our own: Mesa's llvmpipe
// compiles a shader for its first blit between the window's pixel layout and
// another (some 45 ms, at the first frame of the program), where a read in the
// window's own layout is a plain copy. Of a fitted frame, only what it covers.
void DeviceGl::KeepPresentedCopy(int drawableW, int drawableH) {
  FitRect r = {0, 0, std::max(drawableW, 0), std::max(drawableH, 0)};
  if (frame_.fitted) {
    r = frame_.shown;
    drawableH = frame_.drawableHeight;
  }
  presentedWidth_ = r.width;
  presentedHeight_ = r.height;
  presentedPixels_.resize(static_cast<size_t>(presentedWidth_) * presentedHeight_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(r.x, drawableH - r.y - r.height, presentedWidth_, presentedHeight_, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, presentedPixels_.data());
  BindFrameTarget();
}

void DeviceGl::PaceIfNeeded() {
  if (!pace_) return;
  const double deadline = pacer_.NextDeadline(SecondsNow());
  const double wait = deadline - SecondsNow();
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

HRESULT DeviceGl::GetFrontBuffer(IDirect3DSurface8* pDestSurface) {
  ImageSurfaceGl* surface = dynamic_cast<ImageSurfaceGl*>(static_cast<SurfaceGl*>(pDestSurface));
  if (!surface || surface->desc().Format != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
  D3DDISPLAYMODE mode;
  if (FAILED(GetDisplayMode(&mode))) return D3DERR_NOTAVAILABLE;
  if (surface->desc().Width < mode.Width || surface->desc().Height < mode.Height)
    return D3DERR_INVALIDCALL;
  MakeCurrent();
  int coveredWidth = 0, coveredHeight = 0;
  const bool read = FillFrontBuffer(surface, &coveredWidth, &coveredHeight);
  if (!read) coveredWidth = coveredHeight = 0;
  // Only what the read left: a whole-surface fill first costs a pass over it.
  FillOpaqueBlackOutside(surface->image(), coveredWidth, coveredHeight);
  return read ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

// Writes the picture from the surface's top-left, *coveredWidth x *coveredHeight
// of it; the caller blackens the rest.
bool DeviceGl::FillFrontBuffer(ImageSurfaceGl* surface, int* coveredWidth, int* coveredHeight) {
  MemoryImage& image = surface->image();
  *coveredWidth = *coveredHeight = 0;
  const int modeW = static_cast<int>(mode_.Width), modeH = static_cast<int>(mode_.Height);
  if (fullscreen_) {
    // The display is the device's: its last frame at the mode's size, however the
    // screen scales it.
    if (lastPresentedFitted_) {
      *coveredWidth = modeW;
      *coveredHeight = modeH;
      return ReduceShownPicture(image, modeW, modeH);
    }
    if (lastPresentedOffscreen_) {
      RenderTarget* shown = PresentedTarget();
      if (!shown) return true;
      const RECT whole = {0, 0, modeW, modeH};
      *coveredWidth = modeW;
      *coveredHeight = modeH;
      return ReadTarget(shown, whole, D3DFMT_X8R8G8B8, image.bits.data(), image.pitch);
    }
    if (screenReadable_)
      return ReadScreen(sdl_, 0, 0, modeW, modeH, image.bits.data(), image.pitch, coveredWidth,
                        coveredHeight);
    return CopyOfLastFrameOnBlack(image, 0, 0, coveredWidth, coveredHeight);
  }
  if (screenReadable_)
    return ReadScreen(sdl_, 0, 0, image.width, image.height, image.bits.data(), image.pitch,
                      coveredWidth, coveredHeight);
  // Where the window manager put the window, not where it was asked to go; native
  // Wayland tells no client its position, and the frame lands at the top-left.
  int x = 0, y = 0;
  if (!StandInClientOrigin(window_, &x, &y)) x = y = 0;
  return CopyOfLastFrameOnBlack(image, x, y, coveredWidth, coveredHeight);
}

// A fitted frame's front buffer: the picture the display shows, read from the screen
// (or the copy of the window's back buffer where it can't be read), boxed down to
// the mode's size, each pixel the mean of the shown pixels it covers.
bool DeviceGl::ReduceShownPicture(MemoryImage& image, int modeW, int modeH) {
  const FitRect& s = lastShown_;
  if (s.width <= 0 || s.height <= 0) return true;
  if (!screenReadable_) {
    if (presentedPixels_.empty()) {  // nothing presented yet: black
      FillOpaqueBlackOutside(image, 0, 0);
      return true;
    }
    const int pitch = presentedWidth_ * 4;
    BoxReduce(presentedPixels_.data() + static_cast<size_t>(presentedHeight_ - 1) * pitch, -pitch,
              presentedWidth_, presentedHeight_, image.bits.data(), image.pitch, modeW, modeH);
    for (int y = 0; y < modeH; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(image.bits.data() + static_cast<size_t>(y) * image.pitch);
      for (int x = 0; x < modeW; ++x) row[x] |= 0xff000000u;
    }
    return true;
  }
  // Where the window manager put the full-screen window: the screen's origin as a rule.
  int x = 0, y = 0;
  if (!StandInClientOrigin(window_, &x, &y)) x = y = 0;
  const int pitch = s.width * 4;
  shownPixels_.resize(static_cast<size_t>(pitch) * s.height);
  int readW = 0, readH = 0;
  if (!ReadScreen(sdl_, x + s.x, y + s.y, s.width, s.height, shownPixels_.data(), pitch, &readW,
                  &readH))
    return false;
  if (readW < s.width || readH < s.height) {  // beyond the screen: black
    for (int row = 0; row < s.height; ++row) {
      uint32_t* p = reinterpret_cast<uint32_t*>(shownPixels_.data() + static_cast<size_t>(row) * pitch);
      std::fill(p + (row < readH ? readW : 0), p + s.width, 0xff000000u);
    }
  }
  BoxReduce(shownPixels_.data(), pitch, s.width, s.height, image.bits.data(), image.pitch, modeW,
            modeH);
  return true;
}

bool DeviceGl::CopyOfLastFrameOnBlack(MemoryImage& image, int atX, int atY, int* coveredWidth,
                                      int* coveredHeight) {
  FillOpaqueBlackOutside(image, 0, 0);
  *coveredWidth = image.width;
  *coveredHeight = image.height;
  return CopyOfLastFrame(image.bits.data(), image.pitch, image.width, image.height, atX, atY);
}

// The copy of the last presented picture, placed at (atX, atY) and clipped.
// The copy's rows are OpenGL's, from the bottom; its alpha is whatever the window
// kept, and the picture is opaque.
bool DeviceGl::CopyOfLastFrame(uint8_t* dst, int dstPitch, int width, int height, int atX, int atY) {
  if (presentedPixels_.empty()) return true;  // nothing presented yet: black
  const int w = presentedWidth_, h = presentedHeight_;
  const int x0 = std::max(atX, 0), x1 = std::min(atX + w, width);
  const int y0 = std::max(atY, 0), y1 = std::min(atY + h, height);
  if (x1 <= x0) return true;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* from =
        presentedPixels_.data() + (static_cast<size_t>(h - 1 - (y - atY)) * w + (x0 - atX)) * 4;
    uint32_t* to = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstPitch) + x0;
    std::memcpy(to, from, static_cast<size_t>(x1 - x0) * 4);
    for (int x = 0; x < x1 - x0; ++x) to[x] |= 0xff000000u;
  }
  return true;
}

}  // namespace d3dgl

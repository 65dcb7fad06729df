// DeviceGl, part 3 of 3 (see device_gl.h): Present and GetFrontBuffer. Present
// swaps the window (after blitting an offscreen frame: stretched over the client
// area in a window, scaled keeping its aspect with black bars in full screen) and
// paces itself where a full-screen device asked for vsync and the driver refused a
// swap interval. Present's rectangles and override window are not honoured: the
// whole back buffer goes to the device window. GetFrontBuffer gives what the
// display shows.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>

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
  if (offscreen_) ShowOffscreenTarget(w, h);
  if (keepsPresentedCopy_ && !(fullscreen_ && offscreen_)) KeepPresentedCopy(w, h);
  PaceIfNeeded();
  SDL_GL_SwapWindow(sdl_);
  PrepareScaledFullscreen();
  lastPresentedOffscreen_ = offscreen_;
  if (offscreen_ && fullscreen_) current_ ^= 1;
  frameOpen_ = false;
  return D3D_OK;
}

void DeviceGl::ShowOffscreenTarget(int drawableW, int drawableH) {
  RenderTarget* frame = CurrentTarget();
  const int bw = frame->width, bh = frame->height;
  const FitRect to = fullscreen_ ? FitKeepingAspect(bw, bh, drawableW, drawableH)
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

// Full screen without a mode switch shows its frame scaled, and llvmpipe compiles a
// shader for the first scaled blit of a context (70 ms, twice that on a loaded
// machine) and zero-fills new render buffers: a switch to full screen took that much
// longer than the next ones. Where full screen would scale, a windowed device makes
// one scaled blit just after its first frame is shown, into the window's back buffer,
// which a discarding swap leaves undefined and the next frame draws over; the kept
// context keeps the shader for the full-screen device. Only the shader: its source is
// a few pixels of the frame's format whose sides are powers of two where the frame's
// are (llvmpipe's variant depends on both). Frame targets made ahead as well saved a
// first switch 3-4 ms of zero-filling but cost twice the frame's memory all the time
// a window ran (at 1920 x 1080, 37 MiB: 1.36 x the peak of a plain GL program).
void DeviceGl::PrepareScaledFullscreen() {
  if (fullscreen_ || offscreen_ || !limits().features.offscreenTargets ||
      params_.SwapEffect != D3DSWAPEFFECT_DISCARD || !FirstScaledBlitFor(context_))
    return;
  const int width = static_cast<int>(params_.BackBufferWidth);
  const int height = static_cast<int>(params_.BackBufferHeight);
  // Nothing to scale: full screen at the desktop's size, or in a mode of the frame's.
  // (A windowed device has no mode of its own: the desktop's is the one to compare.)
  D3DDISPLAYMODE desktop = {};
  if (width < 3 || height < 3 || !DesktopMode(&desktop) ||
      (width == static_cast<int>(desktop.Width) && height == static_cast<int>(desktop.Height)) ||
      StandInFullscreenSwitchesMode(window_, width, height))
    return;
  GlPixels pixels;
  if (!GlPixelsFor(params_.BackBufferFormat, &pixels)) return;
  // Full screen blits from its frame, or from a single-sampled resolve of it.
  const unsigned color = samples_ ? pixels.internalFormat : FrameColorFormat();
  auto side = [](int n) { return (n & (n - 1)) == 0 ? 4 : 3; };
  const int w = side(width), h = side(height);
  RenderTarget source;
  if (CreateRenderTarget(&source, w, h, color, 0, 0)) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w + 1, h + 1, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    DestroyRenderTarget(&source);
  }
  BindFrameTarget();
}

// Read into memory rather than blitted into a target of our own: Mesa's llvmpipe
// compiles a shader for its first blit between the window's pixel layout and
// another (some 45 ms, at the first frame of the program), where a read in the
// window's own layout is a plain copy.
void DeviceGl::KeepPresentedCopy(int drawableW, int drawableH) {
  presentedWidth_ = std::max(drawableW, 0);
  presentedHeight_ = std::max(drawableH, 0);
  presentedPixels_.resize(static_cast<size_t>(presentedWidth_) * presentedHeight_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, presentedWidth_, presentedHeight_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               presentedPixels_.data());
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
    if (lastPresentedOffscreen_) {
      RenderTarget* shown = PresentedTarget();
      if (!shown) return true;
      const RECT whole = {0, 0, modeW, modeH};
      *coveredWidth = modeW;
      *coveredHeight = modeH;
      return ReadTarget(shown, whole, D3DFMT_X8R8G8B8, image.bits.data(), image.pitch);
    }
    if (screenReadable_)
      return ReadScreen(sdl_, modeW, modeH, image.bits.data(), image.pitch, coveredWidth, coveredHeight);
    return CopyOfLastFrameOnBlack(image, 0, 0, coveredWidth, coveredHeight);
  }
  if (screenReadable_)
    return ReadScreen(sdl_, image.width, image.height, image.bits.data(), image.pitch, coveredWidth,
                      coveredHeight);
  // Where the window manager put the window, not where it was asked to go; native
  // Wayland tells no client its position, and the frame lands at the top-left.
  int x = 0, y = 0;
  if (!StandInClientOrigin(window_, &x, &y)) x = y = 0;
  return CopyOfLastFrameOnBlack(image, x, y, coveredWidth, coveredHeight);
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

// What reaches the screen: Present stretching a resized window's back buffer,
// full screen covering the screen (scaled with black bars, 16 bits looking 16-bit)
// and giving the desktop back, vsync pacing, and GetFrontBuffer showing the frame
// presented last at the window's place on the desktop.
#include <SDL2/SDL.h>

#include <chrono>

#include "device_fixture.h"
#include "platform/user32/standin_window.h"
// After GoogleTest: Xlib's None would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None

namespace d3d8test {
namespace {

constexpr D3DCOLOR kRed = D3DCOLOR_XRGB(255, 0, 0);
constexpr D3DCOLOR kGreen = D3DCOLOR_XRGB(0, 255, 0);

// The screen as an independent client sees it.
Image ReadRoot() {
  Image image;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return image;
  const int w = DisplayWidth(display, 0), h = DisplayHeight(display, 0);
  XImage* x = XGetImage(display, DefaultRootWindow(display), 0, 0, w, h, AllPlanes, ZPixmap);
  if (x) {
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y)
      for (int i = 0; i < w; ++i) image.pixels.push_back(static_cast<uint32_t>(XGetPixel(x, i, y)));
    XDestroyImage(x);
  }
  XCloseDisplay(display);
  return image;
}

// Waits until SDL sees the window at that size (the window system answers a resize
// in its own time).
bool WaitForDrawableSize(HWND window, int width, int height) {
  for (int i = 0; i < 300; ++i) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(StandInSdlWindow(window), &w, &h);
    if (w == width && h == height) return true;
    PumpMessages(10);
  }
  return false;
}

POINT ClientOrigin(HWND window) {
  int x = 0, y = 0;
  SDL_GetWindowPosition(StandInSdlWindow(window), &x, &y);
  return {x, y};
}

void ClearHalves(IDirect3DDevice8* device, int width, int height, D3DCOLOR left, D3DCOLOR right) {
  const D3DRECT halves[2] = {{0, 0, width / 2, height}, {width / 2, 0, width, height}};
  device->Clear(1, &halves[0], D3DCLEAR_TARGET, left, 1, 0);
  device->Clear(1, &halves[1], D3DCLEAR_TARGET, right, 1, 0);
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

class PresentGlTest : public DeviceTest {};

TEST_F(PresentGlTest, ResizedWindowShowsTheWholeBackBufferStretched) {
  device_ = Create(WindowedParameters(window_, desktop_.Format));
  ASSERT_NE(nullptr, device_);
  RECT outer;
  SetRect(&outer, 0, 0, 400, 300);
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  SetWindowPos(window_, HWND_NOTOPMOST, 20 + outer.left, 30 + outer.top, outer.right - outer.left,
               outer.bottom - outer.top, 0);
  ASSERT_TRUE(WaitForDrawableSize(window_, 400, 300));
  // Mesa's software driver learns a window's new size at a swap, so the first frame
  // after a resize may still go to the old size: look at the second.
  for (int frame = 0; frame < 2; ++frame) {
    ClearHalves(device_, 200, 150, kRed, kGreen);
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }
  const Image screen = ReadRoot();
  const POINT at = ClientOrigin(window_);
  ASSERT_GT(screen.width, at.x + 400);
  EXPECT_EQ(0xff0000u, screen.Rgb(at.x + 10, at.y + 290));
  EXPECT_EQ(0xff0000u, screen.Rgb(at.x + 190, at.y + 150));
  EXPECT_EQ(0x00ff00u, screen.Rgb(at.x + 210, at.y + 150));
  EXPECT_EQ(0x00ff00u, screen.Rgb(at.x + 390, at.y + 10));
  // The back buffer keeps its creation size.
  EXPECT_EQ(200, ReadBackBuffer(device_).width);
}

TEST_F(PresentGlTest, FullScreenCoversTheScreenScaledAndGivesTheDesktopBack) {
  // 800 x 600 on the 1280 x 720 screen: 960 x 720 in the middle, bars of 160.
  device_ = Create(FullscreenParameters(window_, 800, 600, D3DFMT_R5G6B5));
  ASSERT_NE(nullptr, device_);
  D3DDISPLAYMODE mode;
  device_->GetDisplayMode(&mode);
  EXPECT_EQ(800u, mode.Width);
  EXPECT_EQ(600u, mode.Height);
  EXPECT_EQ(D3DFMT_R5G6B5, mode.Format);
  d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  EXPECT_EQ(800u, mode.Width);
  ASSERT_TRUE(WaitForDrawableSize(window_, 1280, 720));
  Image back;
  for (int frame = 0; frame < 2; ++frame) {
    // 0x0d0e0f has no 16-bit value: the screen shows the nearest, 0x100c10.
    ClearHalves(device_, 800, 600, D3DCOLOR_XRGB(0x0d, 0x0e, 0x0f), kGreen);
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }
  const Image screen = ReadRoot();
  ASSERT_EQ(1280, screen.width);
  EXPECT_EQ(0u, screen.Rgb(100, 360));   // left bar
  EXPECT_EQ(0u, screen.Rgb(1200, 360));  // right bar
  EXPECT_TRUE(Near(0x100c10, screen.Rgb(170, 5), 1)) << std::hex << screen.Rgb(170, 5);
  EXPECT_TRUE(Near(0x100c10, screen.Rgb(630, 715), 1));
  EXPECT_EQ(0x00ff00u, screen.Rgb(650, 5));
  EXPECT_EQ(0x00ff00u, screen.Rgb(1110, 715));

  // The capture is the device's frame at the mode's size, not the scaled screen.
  Image front;
  ASSERT_TRUE(ReadFrontBuffer(device_, &front));
  EXPECT_EQ(800, front.width);
  EXPECT_TRUE(Near(0x100c10, front.Rgb(0, 0), 1));
  EXPECT_EQ(0x00ff00u, front.Rgb(799, 599));

  device_->Release();
  device_ = nullptr;
  PumpMessages(100);
  d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  EXPECT_EQ(1280u, mode.Width);
  RECT client;
  GetClientRect(window_, &client);
  EXPECT_EQ(200, client.right);
  EXPECT_EQ(150, client.bottom);
  const Image desktop = ReadRoot();
  EXPECT_EQ(0u, desktop.Rgb(1000, 600));  // nothing covers the screen any more
}

// Full screen 800 x 600 on the 1280 x 720 screen is drawn where it is shown, 1.2 times
// as large: a viewport, a clear inside it, a clear rectangle and a pre-transformed quad
// land scaled at the frame's place on the screen, and the front buffer and the back
// buffer read back the frame at 800 x 600, each pixel where the back buffer has it
// (their edges fall on whole shown pixels at this scale, so they read back exact). The
// frame clears to grey, the whole window at once: the bars are made black again.
TEST_F(PresentGlTest, FullScreenDrawnAtTheShownSizeScalesWhatItDrawsAndReadsBackItsOwnSize) {
  constexpr D3DCOLOR kBlue = D3DCOLOR_XRGB(0, 0, 255);
  constexpr uint32_t kGrey = 0x404040;
  device_ = Create(FullscreenParameters(window_, 800, 600, D3DFMT_X8R8G8B8));
  ASSERT_NE(nullptr, device_);
  ASSERT_TRUE(WaitForDrawableSize(window_, 1280, 720));
  Image back;
  for (int frame = 0; frame < 2; ++frame) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u | kGrey, 1, 0);
    const D3DVIEWPORT8 quarter = {400, 300, 400, 300, 0, 1};
    ASSERT_EQ(D3D_OK, device_->SetViewport(&quarter));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1, 0);  // the viewport only
    const D3DVIEWPORT8 whole = {0, 0, 800, 600, 0, 1};
    device_->SetViewport(&whole);
    const D3DRECT corner = {0, 0, 200, 150};
    device_->Clear(1, &corner, D3DCLEAR_TARGET, kGreen, 1, 0);
    device_->BeginScene();
    DrawScreenQuad(device_, 100, 400, 200, 500, 0.5f, kBlue);
    device_->EndScene();
    back = ReadBackBuffer(device_);
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }
  struct Spot {
    int x, y;  // in the back buffer
    uint32_t rgb;
  };
  const Spot spots[] = {
      {400, 300, 0xff0000}, {799, 599, 0xff0000}, {399, 300, kGrey}, {400, 299, kGrey},
      {0, 0, 0x00ff00},     {199, 149, 0x00ff00}, {200, 149, kGrey}, {199, 150, kGrey},
      {100, 400, 0x0000ff}, {199, 499, 0x0000ff}, {99, 450, kGrey},  {150, 500, kGrey},
  };
  const Image screen = ReadRoot();
  Image front;
  ASSERT_TRUE(ReadFrontBuffer(device_, &front));
  ASSERT_EQ(800, front.width);
  ASSERT_EQ(600, front.height);
  ASSERT_EQ(800, back.width);
  for (const Spot& spot : spots) {
    SCOPED_TRACE(::testing::Message() << spot.x << ", " << spot.y);
    // The shown pixel nearest the back buffer pixel's middle.
    const int sx = 160 + (spot.x * 6 + 3) / 5, sy = (spot.y * 6 + 3) / 5;
    EXPECT_EQ(spot.rgb, screen.Rgb(sx, sy)) << std::hex << screen.Rgb(sx, sy);
    EXPECT_EQ(spot.rgb, front.Rgb(spot.x, spot.y)) << std::hex << front.Rgb(spot.x, spot.y);
    EXPECT_EQ(spot.rgb, back.Rgb(spot.x, spot.y)) << std::hex << back.Rgb(spot.x, spot.y);
  }
  EXPECT_EQ(0u, screen.Rgb(159, 700));  // the bars
  EXPECT_EQ(0u, screen.Rgb(1120, 10));
}

TEST_F(PresentGlTest, FullScreenVsyncPacesPresentWhereTheDriverCannot) {
  D3DPRESENT_PARAMETERS p = FullscreenParameters(window_, 320, 240, D3DFMT_X8R8G8B8);
  p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  device_ = Create(p);
  ASSERT_NE(nullptr, device_);
  D3DDISPLAYMODE mode;
  device_->GetDisplayMode(&mode);
  ASSERT_GT(mode.RefreshRate, 0u);
  const auto start = std::chrono::steady_clock::now();
  const int frames = 7;
  for (int i = 0; i < frames; ++i) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1, 0);
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Whether the driver's swap interval or the device paces it, frames come no
  // faster than the refresh rate.
  EXPECT_GE(seconds, (frames - 1) / static_cast<double>(mode.RefreshRate) * 0.95);
}

TEST_F(PresentGlTest, FrontBufferHoldsTheLastPresentedFrameAtTheWindowsPlace) {
  device_ = Create(WindowedParameters(window_, desktop_.Format));
  ASSERT_NE(nullptr, device_);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1, 0);
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1, 0);  // being drawn, not shown
  Image front;
  ASSERT_TRUE(ReadFrontBuffer(device_, &front));
  EXPECT_EQ(1280, front.width);  // the desktop, not the window
  EXPECT_EQ(720, front.height);
  const POINT at = ClientOrigin(window_);
  EXPECT_EQ(0xff0000u, front.Rgb(at.x, at.y));
  EXPECT_EQ(0xff0000u, front.Rgb(at.x + 199, at.y + 149));
  EXPECT_NE(0xff0000u, front.Rgb(at.x + 200, at.y + 149));
  EXPECT_EQ(0xff000000u, front.At(at.x, at.y) & 0xff000000u);
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(ReadFrontBuffer(device_, &front));
  EXPECT_EQ(0x00ff00u, front.Rgb(at.x + 100, at.y + 75));

  IDirect3DSurface8* small = nullptr;
  ASSERT_EQ(D3D_OK, device_->CreateImageSurface(200, 150, D3DFMT_A8R8G8B8, &small));
  EXPECT_NE(D3D_OK, device_->GetFrontBuffer(small));  // smaller than the desktop
  small->Release();
}

uint32_t PixelOf(IDirect3DSurface8* surface, int x, int y) {
  D3DLOCKED_RECT locked;
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0x12345678u;
  const uint32_t pixel =
      reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
  surface->UnlockRect();
  return pixel;
}

// Captures reuse their storage and read only what the screen has: a new surface
// still starts cleared, and what lies beyond the screen comes out opaque black.
TEST_F(PresentGlTest, FrontBufferSurfacesStartClearAndAreBlackBeyondTheScreen) {
  device_ = Create(WindowedParameters(window_, desktop_.Format));
  ASSERT_NE(nullptr, device_);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1, 0);
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  Image front;
  ASSERT_TRUE(ReadFrontBuffer(device_, &front));  // leaves a released 1280 x 720 surface
  const POINT at = ClientOrigin(window_);
  ASSERT_EQ(0xff0000u, front.Rgb(at.x, at.y));

  IDirect3DSurface8* again = nullptr;
  ASSERT_EQ(D3D_OK, device_->CreateImageSurface(1280, 720, D3DFMT_A8R8G8B8, &again));
  EXPECT_EQ(0u, PixelOf(again, at.x, at.y));
  again->Release();

  IDirect3DSurface8* large = nullptr;
  ASSERT_EQ(D3D_OK, device_->CreateImageSurface(1280 + 40, 720 + 20, D3DFMT_A8R8G8B8, &large));
  ASSERT_EQ(D3D_OK, device_->GetFrontBuffer(large));
  EXPECT_EQ(0xffff0000u, PixelOf(large, at.x, at.y));
  EXPECT_EQ(0xff000000u, PixelOf(large, 1280 + 10, 10));
  EXPECT_EQ(0xff000000u, PixelOf(large, 10, 720 + 10));
  EXPECT_EQ(0xff000000u, PixelOf(large, 1280 + 39, 720 + 19));
  // The same surface captured again, at the same size: the kept segment serves.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1, 0);
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(D3D_OK, device_->GetFrontBuffer(large));
  EXPECT_EQ(0xff00ff00u, PixelOf(large, at.x, at.y));
  large->Release();
}

}  // namespace
}  // namespace d3d8test

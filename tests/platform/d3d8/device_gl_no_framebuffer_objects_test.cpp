// A driver without framebuffer objects (Mesa told to hide them, as an old or virtual
// machine's driver has none): a window in the desktop's format draws straight into
// itself and reads back, as does full screen scaled onto the screen; what would need
// a target of its own is refused the way Direct3D 8 refuses what a driver can't do.
#include <SDL2/SDL.h>

#include <cstdlib>

#include "device_fixture.h"
#include "platform/user32/standin_window.h"
#include "xvfb_display.h"

namespace d3d8test {
namespace {

constexpr D3DCOLOR kRed = D3DCOLOR_XRGB(255, 0, 0);
constexpr D3DCOLOR kGreen = D3DCOLOR_XRGB(0, 255, 0);

class NoFramebufferObjectsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Read by Mesa when the first context is made: before Direct3DCreate8.
    setenv("MESA_EXTENSION_OVERRIDE",
           "-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object -GL_EXT_framebuffer_blit", 1);
    ASSERT_TRUE(StartXvfb({})) << "Xvfb did not start";
  }
  void TearDown() override { StopXvfb(); }
};

const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new NoFramebufferObjectsEnvironment);

class NoFramebufferObjectsTest : public DeviceTest {
 protected:
  HRESULT CheckRenderTarget(D3DFORMAT format) {
    return d3d_->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, desktop_.Format,
                                   D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, format);
  }
};

TEST_F(NoFramebufferObjectsTest, WhatNeedsATargetOfItsOwnIsReportedAndRefusedUnsupported) {
  ASSERT_EQ(D3DFMT_X8R8G8B8, desktop_.Format);
  EXPECT_EQ(D3D_OK, CheckRenderTarget(D3DFMT_X8R8G8B8));
  EXPECT_EQ(D3DERR_NOTAVAILABLE, CheckRenderTarget(D3DFMT_R5G6B5));
  EXPECT_EQ(D3DERR_NOTAVAILABLE, d3d_->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                       desktop_.Format, D3DFMT_R5G6B5, FALSE));
  // Textures need no framebuffer object.
  EXPECT_EQ(D3D_OK, d3d_->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, desktop_.Format, 0,
                                            D3DRTYPE_TEXTURE, D3DFMT_R5G6B5));
  EXPECT_EQ(D3DERR_NOTAVAILABLE,
            d3d_->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                             TRUE, D3DMULTISAMPLE_4_SAMPLES));

  D3DPRESENT_PARAMETERS samples = WindowedParameters(window_, desktop_.Format);
  samples.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
  D3DPRESENT_PARAMETERS sixteenBits = FullscreenParameters(window_, 1280, 720, D3DFMT_R5G6B5);
  for (const D3DPRESENT_PARAMETERS& p : {samples, sixteenBits}) {
    HRESULT hr = D3D_OK;
    EXPECT_EQ(nullptr, Create(p, &hr));
    EXPECT_EQ(D3DERR_NOTAVAILABLE, hr);
  }
}

// Full screen on a screen of another size draws the frame where and as large as it is
// shown, into the window itself: no target needed.
TEST_F(NoFramebufferObjectsTest, FullScreenOnAScreenOfAnotherSizeDrawsIntoTheWindow) {
  device_ = Create(FullscreenParameters(window_, 640, 480, D3DFMT_X8R8G8B8));
  ASSERT_NE(nullptr, device_);
  PumpMessages(100);
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1, 0));
    const Image back = ReadBackBuffer(device_);
    ASSERT_EQ(640, back.width);
    EXPECT_EQ(0xff0000u, back.Rgb(320, 240));
    ASSERT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
  }
  Image front;
  ASSERT_TRUE(ReadFrontBuffer(device_, &front));
  EXPECT_EQ(640, front.width);
  EXPECT_EQ(0xff0000u, front.Rgb(639, 479));
}

TEST_F(NoFramebufferObjectsTest, AWindowedDeviceDrawsIntoTheWindowEvenResized) {
  device_ = Create(WindowedParameters(window_, desktop_.Format));
  ASSERT_NE(nullptr, device_);
  ASSERT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1, 0));
  const Image back = ReadBackBuffer(device_);
  ASSERT_EQ(200, back.width);
  EXPECT_EQ(0xff0000u, back.Rgb(100, 75));
  ASSERT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
  Image screen;
  ASSERT_TRUE(ReadFrontBuffer(device_, &screen));
  POINT origin = {0, 0};
  SDL_GetWindowPosition(StandInSdlWindow(window_), &origin.x, &origin.y);
  EXPECT_EQ(0xff0000u, screen.Rgb(origin.x + 100, origin.y + 75));

  // Larger than its back buffer, the window can't have it stretched (no blit): the
  // frame is drawn as it is, and a frame still is.
  SetWindowPos(window_, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  int w = 0, h = 0;
  for (int i = 0; i < 300 && w != 400; ++i) {
    PumpMessages(10);
    SDL_GL_GetDrawableSize(StandInSdlWindow(window_), &w, &h);
  }
  ASSERT_EQ(400, w);
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1, 0));
    ASSERT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
  }
  ASSERT_TRUE(ReadFrontBuffer(device_, &screen));
  EXPECT_EQ(0x00ff00u, screen.Rgb(origin.x + 100, origin.y + 75));
}

}  // namespace
}  // namespace d3d8test

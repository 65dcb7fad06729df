// Where frames are drawn: straight into the window when it shows the back buffer
// as it is (no target of the device's own), else into an offscreen target.
#include "device_fixture.h"
#include "platform/d3d8/d3d8_diagnostics.h"
#include "platform/user32/standin_window.h"

namespace d3d8test {
namespace {

class RenderTargetGlTest : public DeviceTest {
 protected:
  // OpenGL objects the device made for two frames of these formats.
  int ObjectsForTwoFrames(D3DFORMAT format, D3DFORMAT depthFormat = D3DFMT_D24X8) {
    const int before = StandInLiveGlObjects();
    D3DPRESENT_PARAMETERS p = WindowedParameters(window_, desktop_.Format);
    p.BackBufferFormat = format;
    p.AutoDepthStencilFormat = depthFormat;
    IDirect3DDevice8* device = Create(p);
    EXPECT_NE(nullptr, device);
    if (!device) return -1;
    const DWORD stencil = depthFormat == D3DFMT_D24S8 ? D3DCLEAR_STENCIL : 0;
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | stencil,
                                      0xff0d0e0f, 1, 0));
      device->BeginScene();
      device->EndScene();
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    const int made = StandInLiveGlObjects() - before;
    device->Release();
    return made;
  }
};

TEST_F(RenderTargetGlTest, DesktopFormatDrawsIntoTheWindowItself) {
  EXPECT_EQ(0, ObjectsForTwoFrames(desktop_.Format));
}

// A 16-bit back buffer on this 24-bit desktop is drawn into the window too, every
// colour rounded to 5-6-5 levels: the back buffer, the screen and the capture show
// the bands a 16-bit target has, and no target is made. A frame of another size than
// the window's has a target of 8 bits a channel, with the same bands.
TEST_F(RenderTargetGlTest, SixteenBitsDrawIntoADeeperWindowWithTheirBands) {
  ASSERT_NE(D3DFMT_R5G6B5, desktop_.Format);
  ObjectsForTwoFrames(desktop_.Format);  // the context's scaled blit made, from a target of its own
  for (const bool windowSized : {true, false}) {
    SCOPED_TRACE(windowSized ? "the window's size" : "stretched from a target");
    D3DPRESENT_PARAMETERS p = WindowedParameters(window_, desktop_.Format);
    p.BackBufferFormat = D3DFMT_R5G6B5;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    if (!windowSized) p.BackBufferWidth /= 2;
    const int before = StandInRenderTargetsMade();
    IDirect3DDevice8* device = Create(p);
    ASSERT_NE(nullptr, device);
    // Levels of 5 bits are 8.2 apart, of 6 bits 4.0: 0x0d0e0f falls between levels.
    const D3DCOLOR asked = 0xff0d0e0f;
    Image back, front;
    for (int frame = 0; frame < 2; ++frame) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, asked, 1, 0);
      device->BeginScene();
      DrawScreenQuad(device, 10, 10, 50, 50, 0.5f, asked);
      device->EndScene();
      back = ReadBackBuffer(device);
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // As llvmpipe's 16-bit targets keep them: a clear the nearest level, a drawn
    // colour the top bits of its 8-bit value.
    EXPECT_EQ(0x100c10u, back.Rgb(100, 100));
    EXPECT_EQ(0x080c08u, back.Rgb(30, 30));
    if (windowSized) {
      ASSERT_TRUE(ReadFrontBuffer(device, &front));
      EXPECT_EQ(0, StandInRenderTargetsMade() - before);
      POINT at = {0, 0};
      ASSERT_TRUE(StandInClientOrigin(window_, &at.x, &at.y));
      EXPECT_EQ(0x100c10u, front.Rgb(at.x + 100, at.y + 100));
      EXPECT_EQ(0x080c08u, front.Rgb(at.x + 30, at.y + 30));
    }
    device->Release();
  }
}

// Windows have a depth buffer and no stencil, the program's depth formats none: a
// device whose format has a stencil draws into a target that has one.
TEST_F(RenderTargetGlTest, OnlyAStencilFormatNeedsATargetOfItsOwn) {
  EXPECT_EQ(0, ObjectsForTwoFrames(desktop_.Format, D3DFMT_D24X8));
  EXPECT_EQ(0, ObjectsForTwoFrames(desktop_.Format, D3DFMT_D16));
  EXPECT_GT(ObjectsForTwoFrames(desktop_.Format, D3DFMT_D24S8), 0);
}

// A released device's targets wait for the next device of their shape; a device of
// any other size, format or depth makes its own. Each frame clears depth in front
// of a quad: hidden where the target has depth, drawn where it has none.
TEST_F(RenderTargetGlTest, KeptTargetsServeOnlyADeviceOfTheirShape) {
  struct Shape {
    int width, height;
    D3DFORMAT format;
    bool depth;
  };
  const Shape a = {640, 480, D3DFMT_R5G6B5, true};
  // Each other shape just before `a`: its targets are the newest kept.
  const Shape shapes[] = {{640, 480, D3DFMT_R5G6B5, false}, a, {320, 240, D3DFMT_R5G6B5, true}, a,
                          {640, 480, D3DFMT_X8R8G8B8, true}, a, a};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(::testing::Message() << shape.width << "x" << shape.height << " format "
                                      << shape.format << (shape.depth ? " depth" : ""));
    D3DPRESENT_PARAMETERS p = FullscreenParameters(window_, shape.width, shape.height, shape.format);
    p.EnableAutoDepthStencil = shape.depth ? TRUE : FALSE;
    IDirect3DDevice8* device = Create(p);
    ASSERT_NE(nullptr, device);
    for (int frame = 0; frame < 2; ++frame) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET | (shape.depth ? D3DCLEAR_ZBUFFER : 0), 0xffff0000,
                    0.25f, 0);
      device->BeginScene();
      DrawScreenQuad(device, 10, 10, 50, 50, 0.5f, 0xffffffff);
      device->EndScene();
      const Image back = ReadBackBuffer(device);
      EXPECT_EQ(shape.width, back.width);
      EXPECT_EQ(shape.height, back.height);
      if (back.width == shape.width && back.height == shape.height) {
        EXPECT_EQ(shape.depth ? 0xff0000u : 0xffffffu, back.Rgb(30, 30));
        EXPECT_EQ(0xff0000u, back.Rgb(shape.width - 1, shape.height - 1));
      }
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    device->Release();
  }
}

// Xvfb offers no mode but its own, so full screen shows the frame scaled onto the
// screen: drawn at the size it is shown, straight into the window. Neither a windowed
// device nor that full-screen one makes a target, and the back buffer reads back the
// frame (its depth hiding the quad) at its own size.
TEST_F(RenderTargetGlTest, FullScreenOnAScreenOfAnotherSizeDrawsIntoTheWindow) {
  const D3DPRESENT_PARAMETERS windowed = WindowedParameters(window_, desktop_.Format);
  const int made = StandInRenderTargetsMade(), live = StandInLiveGlObjects();
  IDirect3DDevice8* device = Create(windowed);
  ASSERT_NE(nullptr, device);
  for (int frame = 0; frame < 2; ++frame) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff0000ff, 1, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(0, StandInRenderTargetsMade() - made);
  EXPECT_EQ(live, StandInLiveGlObjects());
  device->Release();

  D3DPRESENT_PARAMETERS p = FullscreenParameters(window_, static_cast<int>(windowed.BackBufferWidth),
                                                 static_cast<int>(windowed.BackBufferHeight),
                                                 desktop_.Format);
  p.AutoDepthStencilFormat = windowed.AutoDepthStencilFormat;
  device = Create(p);
  ASSERT_NE(nullptr, device);
  PumpMessages(100);  // the window's new size reaches SDL, and the device
  for (int frame = 0; frame < 2; ++frame) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff00ff00, 0.25f, 0);
    device->BeginScene();
    DrawScreenQuad(device, 10, 10, 50, 50, 0.5f, 0xffffffff);
    device->EndScene();
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    const Image back = ReadBackBuffer(device);
    EXPECT_EQ(static_cast<int>(p.BackBufferWidth), back.width);
    EXPECT_EQ(0x00ff00u, back.Rgb(30, 30));
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(0, StandInRenderTargetsMade() - made);
  device->Release();
}

}  // namespace
}  // namespace d3d8test

// Where frames are drawn: straight into the window when it shows the back buffer
// as it is (no target of the device's own), else into an offscreen target.
#include "device_fixture.h"
#include "platform/d3d8_diagnostics.h"

namespace d3d8test {
namespace {

class RenderTargetGlTest : public DeviceTest {
 protected:
  // OpenGL objects the device made for two frames of this format.
  int ObjectsForTwoFrames(D3DFORMAT format) {
    const int before = StandInLiveGlObjects();
    D3DPRESENT_PARAMETERS p = WindowedParameters(window_, desktop_.Format);
    p.BackBufferFormat = format;
    IDirect3DDevice8* device = Create(p);
    EXPECT_NE(nullptr, device);
    if (!device) return -1;
    for (int frame = 0; frame < 2; ++frame) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff0d0e0f, 1, 0);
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
  // A 16-bit back buffer on this 24-bit desktop needs a target of its own.
  ASSERT_NE(D3DFMT_R5G6B5, desktop_.Format);
  EXPECT_GT(ObjectsForTwoFrames(D3DFMT_R5G6B5), 0);
}

}  // namespace
}  // namespace d3d8test

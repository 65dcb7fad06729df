// What the device tests share: a window made through the stand-in's user32, a
// Direct3D object, presentation parameters as the program fills them, and pixel
// read-back through the device (back buffer) and through GetFrontBuffer (screen).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/d3d.h"
#include "platform/win32.h"

namespace d3d8test {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top first
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t Rgb(int x, int y) const { return At(x, y) & 0xffffff; }
};

// The window's client area of width x height with its top-left corner at (20, 30).
HWND CreateTestWindow(int width, int height);
void DestroyTestWindow(HWND window);
// Lets SDL's and the window system's events arrive (resizes, full screen).
void PumpMessages(int milliseconds = 50);

D3DPRESENT_PARAMETERS WindowedParameters(HWND window, D3DFORMAT desktopFormat);
D3DPRESENT_PARAMETERS FullscreenParameters(HWND window, int width, int height, D3DFORMAT format);

// The back buffer as 0xAARRGGBB through GetBackBuffer, CopyRects and an image surface
// (converting a 16-bit back buffer to 8 bits a channel by bit replication).
Image ReadBackBuffer(IDirect3DDevice8* device);
// GetFrontBuffer into a surface of the display mode's size.
bool ReadFrontBuffer(IDirect3DDevice8* device, Image* image);

// Draws pre-transformed, coloured triangles: screen pixel coordinates, z 0..1.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
void DrawScreenQuad(IDirect3DDevice8* device, float x0, float y0, float x1, float y1, float z,
                    D3DCOLOR color);

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A device on window_ with these parameters; null on failure (result in *hr).
  IDirect3DDevice8* Create(D3DPRESENT_PARAMETERS params, HRESULT* hr = nullptr);

  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  D3DDISPLAYMODE desktop_ = {};
};

}  // namespace d3d8test

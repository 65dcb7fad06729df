#include "device_fixture.h"

#include <algorithm>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "platform/user32/standin_window.h"
// After GoogleTest: Xlib's None would break its templates.
#include <X11/Xlib.h>
#undef None

namespace d3d8test {
namespace {

constexpr char kClassName[] = "D3D8Test";

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void RegisterTestClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = TestWindowProc;
  wc.hInstance = StandInModuleInstance();
  wc.lpszClassName = kClassName;
  registered = RegisterClassExA(&wc) != 0;
}

// On X11, until the window is mapped and viewable (the window system maps it in
// its own time); elsewhere at once.
void WaitUntilViewable(HWND window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(StandInSdlWindow(window), &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  for (int i = 0; i < 300; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) &&
        attributes.map_state == IsViewable)
      return;
    PumpMessages(10);
  }
}

// 16-bit channels widened to 8 bits by repeating their top bits.
uint32_t Widen565(uint16_t p) {
  const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
  return 0xff000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

}  // namespace

HWND CreateTestWindow(int width, int height) {
  RegisterTestClass();
  RECT outer;
  SetRect(&outer, 0, 0, width, height);
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExA(0, kClassName, "d3d8 test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                                nullptr, nullptr, StandInModuleInstance(), nullptr);
  if (!window) return nullptr;
  SetWindowPos(window, HWND_NOTOPMOST, outer.left + 20, outer.top + 30, outer.right - outer.left,
               outer.bottom - outer.top, SWP_SHOWWINDOW);
  ShowWindow(window, SW_SHOW);
  PumpMessages();
  WaitUntilViewable(window);
  return window;
}

void DestroyTestWindow(HWND window) {
  if (window) DestroyWindow(window);
  PumpMessages(10);
}

void PumpMessages(int milliseconds) {
  const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(milliseconds);
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    SDL_Delay(2);
  } while (!SDL_TICKS_PASSED(SDL_GetTicks(), end));
}

D3DPRESENT_PARAMETERS WindowedParameters(HWND window, D3DFORMAT desktopFormat) {
  D3DPRESENT_PARAMETERS p = {};
  RECT client;
  GetClientRect(window, &client);
  p.BackBufferWidth = static_cast<UINT>(client.right);
  p.BackBufferHeight = static_cast<UINT>(client.bottom);
  p.BackBufferFormat = desktopFormat;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24X8;
  return p;
}

D3DPRESENT_PARAMETERS FullscreenParameters(HWND window, int width, int height, D3DFORMAT format) {
  D3DPRESENT_PARAMETERS p = {};
  p.BackBufferWidth = static_cast<UINT>(width);
  p.BackBufferHeight = static_cast<UINT>(height);
  p.BackBufferFormat = format;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window;
  p.Windowed = FALSE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return p;
}

Image ReadBackBuffer(IDirect3DDevice8* device) {
  Image image;
  IDirect3DSurface8* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) return image;
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  IDirect3DSurface8* copy = nullptr;
  if (SUCCEEDED(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy)) &&
      SUCCEEDED(device->CopyRects(back, nullptr, 0, copy, nullptr))) {
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      image.width = static_cast<int>(desc.Width);
      image.height = static_cast<int>(desc.Height);
      image.pixels.resize(static_cast<size_t>(image.width) * image.height);
      for (int y = 0; y < image.height; ++y) {
        const BYTE* row = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch;
        for (int x = 0; x < image.width; ++x) {
          uint32_t p;
          if (desc.Format == D3DFMT_R5G6B5)
            p = Widen565(reinterpret_cast<const uint16_t*>(row)[x]);
          else if (desc.Format == D3DFMT_R8G8B8)
            p = 0xff000000u | row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
          else
            p = reinterpret_cast<const uint32_t*>(row)[x];
          image.pixels[static_cast<size_t>(y) * image.width + x] = p;
        }
      }
      copy->UnlockRect();
    }
  }
  if (copy) copy->Release();
  back->Release();
  return image;
}

bool ReadFrontBuffer(IDirect3DDevice8* device, Image* image) {
  D3DDISPLAYMODE mode;
  device->GetDisplayMode(&mode);
  IDirect3DSurface8* surface = nullptr;
  if (FAILED(device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface)))
    return false;
  bool ok = false;
  if (device->GetFrontBuffer(surface) == D3D_OK) {
    D3DLOCKED_RECT locked;
    if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      image->width = static_cast<int>(mode.Width);
      image->height = static_cast<int>(mode.Height);
      image->pixels.resize(static_cast<size_t>(image->width) * image->height);
      for (int y = 0; y < image->height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) +
                                                      y * locked.Pitch),
                    image->width, image->pixels.data() + static_cast<size_t>(y) * image->width);
      surface->UnlockRect();
      ok = true;
    }
  }
  surface->Release();
  return ok;
}

void DrawScreenQuad(IDirect3DDevice8* device, float x0, float y0, float x1, float y1, float z,
                    D3DCOLOR color) {
  const ScreenVertex quad[4] = {
      {x0, y0, z, 1, color}, {x1, y0, z, 1, color}, {x0, y1, z, 1, color}, {x1, y1, z, 1, color}};
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(sizeof quad, 0, kScreenFvf, D3DPOOL_DEFAULT, &vb));
  BYTE* data = nullptr;
  ASSERT_EQ(D3D_OK, vb->Lock(0, sizeof quad, &data, 0));
  std::copy_n(reinterpret_cast<const BYTE*>(quad), sizeof quad, data);
  vb->Unlock();
  device->SetVertexShader(kScreenFvf);
  device->SetStreamSource(0, vb, sizeof(ScreenVertex));
  EXPECT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
  device->SetStreamSource(0, nullptr, 0);
  vb->Release();
}

void DeviceTest::SetUp() {
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(nullptr, d3d_);
  ASSERT_EQ(D3D_OK, d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop_));
  window_ = CreateTestWindow(200, 150);
  ASSERT_NE(nullptr, window_);
}

void DeviceTest::TearDown() {
  if (device_) { device_->Release(); device_ = nullptr; }
  if (d3d_) { d3d_->Release(); d3d_ = nullptr; }
  DestroyTestWindow(window_);
  window_ = nullptr;
}

IDirect3DDevice8* DeviceTest::Create(D3DPRESENT_PARAMETERS params, HRESULT* hr) {
  IDirect3DDevice8* device = nullptr;
  const HRESULT result = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
  if (hr) *hr = result;
  return device;
}

}  // namespace d3d8test

// Frame rate of the program's cube drawn through the Direct3D 8 stand-in: the same
// window (client at 20, 30), device parameters, states, 24 vertices, texture
// (data/textura.jpg through our D3DX loader) and per-frame calls as the program's
// frame, with the message queue drained between frames as its main loop does.
// Compare with bench/reference/reference_cube, the same cube in plain OpenGL.
//
//   frame_bench [--width W] [--height H] [--frames N] [--texture data/textura.jpg]
//
// Prints one line: "frames N seconds S fps F".
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/d3d.h"
#include "platform/win32.h"

namespace {

struct Options {
  int width = 800;
  int height = 600;
  long frames = 2000;
  std::string texture = "data/textura.jpg";
};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--width") && value) o->width = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--height") && value) o->height = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--frames") && value) o->frames = std::atol(argv[++i]);
    else if (!std::strcmp(argv[i], "--texture") && value) o->texture = argv[++i];
    else return false;
  }
  return o->width > 0 && o->height > 0 && o->frames > 0;
}

struct CubeVertex {
  float x, y, z, u, v;
};
constexpr DWORD kCubeFvf = D3DFVF_XYZ | D3DFVF_TEX1;
const CubeVertex kCube[24] = {
    {-1, -1, 1, 0, 1},  {1, -1, 1, 1, 1},   {-1, 1, 1, 0, 0},   {1, 1, 1, 1, 0},
    {-1, -1, -1, 1, 1}, {-1, 1, -1, 1, 0},  {1, -1, -1, 0, 1},  {1, 1, -1, 0, 0},
    {-1, 1, -1, 0, 0},  {-1, 1, 1, 0, 1},   {1, 1, -1, 1, 0},   {1, 1, 1, 1, 1},
    {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},  {-1, -1, 1, 1, 1},  {1, -1, 1, 0, 1},
    {1, -1, -1, 1, 1},  {1, 1, -1, 1, 0},   {1, -1, 1, 0, 1},   {1, 1, 1, 0, 0},
    {-1, -1, -1, 0, 1}, {-1, -1, 1, 1, 1},  {-1, 1, -1, 0, 0},  {-1, 1, 1, 1, 0},
};

LRESULT CALLBACK BenchWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateBenchWindow(HINSTANCE instance, int width, int height) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = BenchWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = "FrameBench";
  if (!RegisterClassExA(&wc)) return nullptr;
  RECT outer;
  SetRect(&outer, 0, 0, width, height);
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExA(0, "FrameBench", "frame bench", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                                nullptr, nullptr, instance, nullptr);
  if (window)
    SetWindowPos(window, HWND_NOTOPMOST, outer.left + 20, outer.top + 30, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_SHOWWINDOW);
  return window;
}

void DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

D3DMATRIX World(float angleX, float angleY) {
  const float x = angleX * 0.017453292f, y = angleY * 0.017453292f;
  D3DMATRIX w = {};
  w._11 = std::cos(y);
  w._12 = std::sin(y) * std::sin(x);
  w._13 = -std::sin(y) * std::cos(x);
  w._22 = std::cos(x);
  w._23 = std::sin(x);
  w._31 = std::sin(y);
  w._32 = -std::cos(y) * std::sin(x);
  w._33 = std::cos(y) * std::cos(x);
  w._43 = 5;
  w._44 = 1;
  return w;
}

void SetUpScene(IDirect3DDevice8* device, int width, int height) {
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, static_cast<float>(width) / height, 0.1f, 100.0f);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  D3DMATRIX identity = World(0, 0);
  identity._43 = 0;
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
}

void RenderFrame(IDirect3DDevice8* device, IDirect3DTexture8* texture,
                 IDirect3DVertexBuffer8* vertices, float* angleX, float* angleY) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  device->BeginScene();
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  *angleX += 0.2f;
  *angleY += 0.3f;
  const D3DMATRIX world = World(*angleX, *angleY);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTexture(0, texture);
  device->SetStreamSource(0, vertices, sizeof(CubeVertex));
  device->SetVertexShader(kCubeFvf);
  for (UINT start = 0; start < 24; start += 4) device->DrawPrimitive(D3DPT_TRIANGLESTRIP, start, 2);
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

int Run(const Options& o) {
  // Any stable instance value serves the stand-in's window classes.
  HWND window = CreateBenchWindow(reinterpret_cast<HINSTANCE>(0x00400000), o.width, o.height);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!window || !d3d) {
    std::fprintf(stderr, "no window or no Direct3D\n");
    return 1;
  }
  D3DDISPLAYMODE desktop;
  d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
  RECT client;
  GetClientRect(window, &client);
  D3DPRESENT_PARAMETERS p = {};
  p.BackBufferWidth = static_cast<UINT>(client.right);
  p.BackBufferHeight = static_cast<UINT>(client.bottom);
  p.BackBufferFormat = desktop.Format;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24X8;
  IDirect3DDevice8* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                               D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device))) {
    std::fprintf(stderr, "no device\n");
    return 1;
  }
  SetUpScene(device, client.right, client.bottom);
  IDirect3DVertexBuffer8* vertices = nullptr;
  BYTE* data = nullptr;
  device->CreateVertexBuffer(sizeof kCube, 0, kCubeFvf, D3DPOOL_DEFAULT, &vertices);
  vertices->Lock(0, sizeof kCube, &data, 0);
  std::memcpy(data, kCube, sizeof kCube);
  vertices->Unlock();
  IDirect3DTexture8* texture = nullptr;
  if (FAILED(D3DXCreateTextureFromFileExA(device, o.texture.c_str(), 0, 0, D3DX_DEFAULT, 0,
                                          D3DFMT_R8G8B8, D3DPOOL_DEFAULT, D3DX_FILTER_BOX,
                                          D3DX_FILTER_BOX, 0xff000000, nullptr, nullptr, &texture))) {
    std::fprintf(stderr, "no texture %s\n", o.texture.c_str());
    return 1;
  }
  float angleX = 0, angleY = 0;
  for (int i = 0; i < 60; ++i) {  // warm-up: window mapped, caches filled
    DrainQueue();
    RenderFrame(device, texture, vertices, &angleX, &angleY);
  }
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < o.frames; ++i) {
    DrainQueue();
    RenderFrame(device, texture, vertices, &angleX, &angleY);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("frames %ld seconds %.3f fps %.1f\n", o.frames, seconds, o.frames / seconds);
  texture->Release();
  vertices->Release();
  device->Release();
  d3d->Release();
  DestroyWindow(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: frame_bench [--width W] [--height H] [--frames N] [--texture FILE]\n");
    return 2;
  }
  return Run(options);
}

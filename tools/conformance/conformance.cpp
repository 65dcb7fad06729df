// Draws known patterns through Direct3D 8 and reads them back from the back buffer
// (GetBackBuffer + CopyRects into an image surface), writing one line per measurement:
//   <name> <tolerance> <value> [<value> ...]
// The same source builds for Windows and for the Linux stand-in; the two result files
// are compared line by line, each value within the line's tolerance.
//
// It draws only with what the program itself uses: XYZ | TEX1 vertices in a vertex
// buffer, transforms, textures filled through a system-memory texture and UpdateTexture,
// lighting off, solid and wireframe fill, and our D3DX texture loader. An orthographic projection maps vertex x, y to pixel coordinates and
// keeps z, so each pattern sits at known pixels and depths.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "gfx/d3d.h"
#include "platform/win32.h"

namespace {

const int kSize = 128;  // client area and back buffer of the windowed device
const D3DCOLOR kBackground = D3DCOLOR_XRGB(0, 0, 64);
const char kClassName[] = "VelmorinConformance";

struct Vertex {
  float x, y, z, u, v;
};
const DWORD kVertexFvf = D3DFVF_XYZ | D3DFVF_TEX1;

struct Rgb {
  int r, g, b;
};

FILE* g_out = nullptr;

void Report(const char* name, int tolerance, std::initializer_list<int> values) {
  std::fprintf(g_out, "%s %d", name, tolerance);
  for (int v : values) std::fprintf(g_out, " %d", v);
  std::fprintf(g_out, "\n");
}

void ReportError(const char* step, HRESULT hr) {
  std::fprintf(g_out, "error %s 0x%08lx\n", step, static_cast<unsigned long>(hr));
}

LRESULT CALLBACK ConformanceWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void DrainMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// A row-vector matrix taking pixel coordinates (x right, y down) to clip space, z kept.
D3DMATRIX PixelProjection(int width, int height) {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof(m));
  m._11 = 2.0f / width;
  m._22 = -2.0f / height;
  m._33 = 1.0f;
  m._41 = -1.0f;
  m._42 = 1.0f;
  m._44 = 1.0f;
  return m;
}

D3DMATRIX Identity() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof(m));
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// A DEFAULT-pool X8R8G8B8 texture of w x h texels given row by row from the top,
// filled the way the real Direct3D 8 requires: a SYSTEMMEM copy and UpdateTexture.
IDirect3DTexture8* CreateFilledTexture(IDirect3DDevice8* device, int w, int h,
                                       const D3DCOLOR* texels) {
  IDirect3DTexture8* staging = nullptr;
  IDirect3DTexture8* texture = nullptr;
  HRESULT hr = device->CreateTexture(w, h, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &staging);
  if (FAILED(hr)) { ReportError("CreateTexture.systemmem", hr); return nullptr; }
  D3DLOCKED_RECT locked;
  hr = staging->LockRect(0, &locked, nullptr, 0);
  if (FAILED(hr)) { ReportError("LockRect.texture", hr); staging->Release(); return nullptr; }
  for (int y = 0; y < h; ++y) {
    std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels + y * w,
                w * sizeof(D3DCOLOR));
  }
  staging->UnlockRect(0);
  hr = device->CreateTexture(w, h, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture);
  if (SUCCEEDED(hr)) hr = device->UpdateTexture(staging, texture);
  if (FAILED(hr)) {
    ReportError("UpdateTexture", hr);
    if (texture) { texture->Release(); texture = nullptr; }
  }
  staging->Release();
  return texture;
}

IDirect3DTexture8* CreateSolidTexture(IDirect3DDevice8* device, D3DCOLOR colour) {
  return CreateFilledTexture(device, 1, 1, &colour);
}

// Draws the rectangle [x0, x1) x [y0, y1) in pixels at depth z, textured over its whole area.
void DrawQuad(IDirect3DDevice8* device, IDirect3DVertexBuffer8* vb, IDirect3DTexture8* texture,
              float x0, float y0, float x1, float y1, float z) {
  const Vertex quad[4] = {
      {x0, y0, z, 0.0f, 0.0f}, {x1, y0, z, 1.0f, 0.0f},
      {x0, y1, z, 0.0f, 1.0f}, {x1, y1, z, 1.0f, 1.0f}};
  BYTE* data = nullptr;
  if (FAILED(vb->Lock(0, sizeof(quad), &data, 0))) return;
  std::memcpy(data, quad, sizeof(quad));
  vb->Unlock();
  device->SetTexture(0, texture);
  device->SetStreamSource(0, vb, sizeof(Vertex));
  device->SetVertexShader(kVertexFvf);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

// The back buffer as read through CopyRects into an image surface of its own format.
class Readback {
 public:
  bool Capture(IDirect3DDevice8* device) {
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* copy = nullptr;
    HRESULT hr = device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    if (FAILED(hr)) { ReportError("GetBackBuffer", hr); return false; }
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    format_ = desc.Format;
    width_ = desc.Width;
    height_ = desc.Height;
    hr = device->CreateImageSurface(width_, height_, format_, &copy);
    if (SUCCEEDED(hr)) hr = device->CopyRects(back, nullptr, 0, copy, nullptr);
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(hr)) hr = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (SUCCEEDED(hr)) {
      const int bytes = BytesPerPixel();
      pixels_.resize(static_cast<size_t>(width_) * height_ * bytes);
      for (int y = 0; y < height_; ++y) {
        std::memcpy(&pixels_[static_cast<size_t>(y) * width_ * bytes],
                    static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, width_ * bytes);
      }
      copy->UnlockRect();
    } else {
      ReportError("CopyRects", hr);
    }
    if (copy) { copy->Release(); copy = nullptr; }
    if (back) { back->Release(); back = nullptr; }
    return SUCCEEDED(hr);
  }

  D3DFORMAT Format() const { return format_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The pixel as 5-6-5 fields for a 16-bit surface, else as 8-bit channels.
  Rgb Raw(int x, int y) const {
    const BYTE* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * BytesPerPixel()];
    if (BytesPerPixel() == 2) {
      const int v = p[0] | (p[1] << 8);
      return {(v >> 11) & 31, (v >> 5) & 63, v & 31};
    }
    return {p[2], p[1], p[0]};
  }

  // The pixel widened to 8-bit channels whatever the format.
  Rgb At(int x, int y) const {
    Rgb c = Raw(x, y);
    if (BytesPerPixel() == 2) c = {(c.r << 3) | (c.r >> 2), (c.g << 2) | (c.g >> 4),
                                   (c.b << 3) | (c.b >> 2)};
    return c;
  }

  bool IsBackground(int x, int y) const {
    const Rgb c = At(x, y);
    return c.r < 24 && c.g < 24 && c.b > 40 && c.b < 90;
  }

 private:
  int BytesPerPixel() const {
    switch (format_) {
      case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: return 2;
      case D3DFMT_R8G8B8: return 3;
      default: return 4;
    }
  }

  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  int width_ = 0;
  int height_ = 0;
  std::vector<BYTE> pixels_;
};

void ReportColour(const char* name, const Readback& rb, int x, int y) {
  const Rgb c = rb.At(x, y);
  Report(name, 3, {c.r, c.g, c.b});
}

// First and last lit pixel in [from, to] along a row (horizontal) or a column, -1 when none.
void ReportExtent(const char* name, const Readback& rb, int fixed, bool horizontal, int from,
                  int to) {
  int first = -1, last = -1;
  for (int i = from; i <= to; ++i) {
    const bool lit = horizontal ? !rb.IsBackground(i, fixed) : !rb.IsBackground(fixed, i);
    if (lit) {
      if (first < 0) first = i;
      last = i;
    }
  }
  Report(name, 0, {first, last});
}

// Lit runs along a row between x0 and x1: their count and their middles (doubled).
void ReportRuns(const char* name, const Readback& rb, int y, int x0, int x1) {
  std::vector<int> middles;
  int start = -1;
  for (int x = x0; x <= x1 + 1; ++x) {
    const bool lit = x <= x1 && !rb.IsBackground(x, y);
    if (lit && start < 0) start = x;
    if (!lit && start >= 0) { middles.push_back(start + x - 1); start = -1; }
  }
  std::fprintf(g_out, "%s 2 %d", name, static_cast<int>(middles.size()));
  for (int m : middles) std::fprintf(g_out, " %d", m);
  std::fprintf(g_out, "\n");
}

// A 2 x 2 24-bit BMP of the four texels (row 0 on top), bottom-up as BMP files are.
bool WriteBmp(const char* path, const D3DCOLOR* texels) {
  const int rowBytes = 8;  // 2 pixels x 3 bytes, padded to 4
  const int dataBytes = rowBytes * 2;
  BYTE file[54 + dataBytes];
  std::memset(file, 0, sizeof(file));
  auto put32 = [&file](int at, DWORD v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, sizeof(file));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  file[26] = 1;
  file[28] = 24;
  put32(34, dataBytes);
  for (int row = 0; row < 2; ++row) {
    BYTE* out = file + 54 + (1 - row) * rowBytes;
    for (int x = 0; x < 2; ++x) {
      const D3DCOLOR c = texels[row * 2 + x];
      out[3 * x + 0] = static_cast<BYTE>(c);
      out[3 * x + 1] = static_cast<BYTE>(c >> 8);
      out[3 * x + 2] = static_cast<BYTE>(c >> 16);
    }
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool written = std::fwrite(file, 1, sizeof(file), f) == sizeof(file);
  return std::fclose(f) == 0 && written;
}

// Our D3DX loader on this device, called with the program's own arguments (24-bit RGB
// asked, DEFAULT pool, full mip chain, box filters, opaque black as the colour key).
IDirect3DTexture8* LoadWithOurD3dx(IDirect3DDevice8* device, const D3DCOLOR* texels,
                                   const char* tag) {
  const char path[] = "conformance_texture.bmp";
  if (!WriteBmp(path, texels)) { ReportError("WriteBmp", E_FAIL); return nullptr; }
  IDirect3DTexture8* texture = nullptr;
  const HRESULT hr = D3DXCreateTextureFromFileExA(
      device, path, 0, 0, D3DX_DEFAULT, 0, D3DFMT_R8G8B8, D3DPOOL_DEFAULT, D3DX_FILTER_BOX,
      D3DX_FILTER_BOX, 0xFF000000, nullptr, nullptr, &texture);
  std::remove(path);
  if (FAILED(hr)) { ReportError("D3DXCreateTextureFromFileExA", hr); return nullptr; }
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(0, &desc);
  char name[64];
  std::snprintf(name, sizeof(name), "%s.loader.format", tag);
  Report(name, 0, {static_cast<int>(desc.Format)});
  std::snprintf(name, sizeof(name), "%s.loader.size", tag);
  Report(name, 0, {static_cast<int>(desc.Width), static_cast<int>(desc.Height)});
  std::snprintf(name, sizeof(name), "%s.loader.levels", tag);
  Report(name, 0, {static_cast<int>(texture->GetLevelCount())});
  return texture;
}

struct Resources {
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DTexture8* red = nullptr;
  IDirect3DTexture8* green = nullptr;
  IDirect3DTexture8* white = nullptr;
  IDirect3DTexture8* checker = nullptr;
  IDirect3DTexture8* loaded = nullptr;

  bool Create(IDirect3DDevice8* device, const char* tag) {
    HRESULT hr = device->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, kVertexFvf,
                                            D3DPOOL_MANAGED, &vb);
    if (FAILED(hr)) { ReportError("CreateVertexBuffer", hr); return false; }
    red = CreateSolidTexture(device, D3DCOLOR_XRGB(255, 0, 0));
    green = CreateSolidTexture(device, D3DCOLOR_XRGB(0, 255, 0));
    white = CreateSolidTexture(device, D3DCOLOR_XRGB(255, 255, 255));
    // Four distinct texels: top-left red, top-right green, bottom-left blue, bottom-right yellow.
    const D3DCOLOR texels[4] = {D3DCOLOR_XRGB(255, 0, 0), D3DCOLOR_XRGB(0, 255, 0),
                                D3DCOLOR_XRGB(0, 0, 255), D3DCOLOR_XRGB(255, 255, 0)};
    checker = CreateFilledTexture(device, 2, 2, texels);
    loaded = LoadWithOurD3dx(device, texels, tag);
    return red && green && white && checker && loaded;
  }

  void Release() {
    if (loaded) { loaded->Release(); loaded = nullptr; }
    if (checker) { checker->Release(); checker = nullptr; }
    if (white) { white->Release(); white = nullptr; }
    if (green) { green->Release(); green = nullptr; }
    if (red) { red->Release(); red = nullptr; }
    if (vb) { vb->Release(); vb = nullptr; }
  }
};

void SetFixedStates(IDirect3DDevice8* device, int width, int height) {
  const D3DMATRIX identity = Identity();
  const D3DMATRIX projection = PixelProjection(width, height);
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
}

// Solid quad edges, texel origin and order, depth 0 and 1, wireframe.
void RunWindowedPatterns(IDirect3DDevice8* device, Resources& res) {
  SetFixedStates(device, kSize, kSize);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
  device->BeginScene();
  DrawQuad(device, res.vb, res.white, 10, 10, 20, 20, 0.5f);
  DrawQuad(device, res.vb, res.checker, 40, 10, 56, 26, 0.5f);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  DrawQuad(device, res.vb, res.checker, 40, 40, 56, 56, 0.5f);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  DrawQuad(device, res.vb, res.loaded, 100, 60, 116, 76, 0.5f);
  // Depth: red at 0 in front, green at 1 behind it and beside it, red before the near plane.
  DrawQuad(device, res.vb, res.red, 10, 70, 40, 100, 0.0f);
  DrawQuad(device, res.vb, res.green, 25, 70, 55, 100, 1.0f);
  DrawQuad(device, res.vb, res.red, 60, 70, 70, 100, -0.5f);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  DrawQuad(device, res.vb, res.white, 70, 10, 100, 40, 0.5f);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->EndScene();

  Readback rb;
  if (!rb.Capture(device)) return;
  Report("windowed.backbuffer.size", 0, {rb.Width(), rb.Height()});
  ReportColour("clear.colour", rb, 120, 120);
  ReportColour("quad.colour", rb, 15, 15);
  ReportExtent("quad.columns", rb, 15, true, 0, 35);
  ReportExtent("quad.rows", rb, 15, false, 0, 50);
  ReportColour("texel.point.top_left", rb, 41, 11);
  ReportColour("texel.point.top_right", rb, 54, 11);
  ReportColour("texel.point.bottom_left", rb, 41, 24);
  ReportColour("texel.point.bottom_right", rb, 54, 24);
  ReportColour("texel.linear.corner", rb, 40, 40);
  ReportColour("texel.linear.inner", rb, 43, 43);
  ReportColour("loader.top_left", rb, 101, 61);
  ReportColour("loader.top_right", rb, 114, 61);
  ReportColour("loader.bottom_left", rb, 101, 74);
  ReportColour("loader.bottom_right", rb, 114, 74);
  ReportColour("depth.zero_in_front", rb, 30, 85);
  ReportColour("depth.zero_alone", rb, 15, 85);
  ReportColour("depth.one_passes", rb, 50, 85);
  ReportColour("depth.before_near_clipped", rb, 65, 85);
  ReportRuns("wireframe.row25.runs", rb, 25, 64, 106);
  ReportColour("wireframe.inside_upper", rb, 78, 18);
  ReportColour("wireframe.inside_lower", rb, 92, 32);
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

// A 16-bit full-screen back buffer: its format, a clear and a quad, in raw 5-6-5 fields.
void RunFullscreen16Patterns(IDirect3DDevice8* device, Resources& res, int width, int height) {
  SetFixedStates(device, width, height);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0x12, 0x34, 0x56),
                1.0f, 0);
  device->BeginScene();
  DrawQuad(device, res.vb, res.white, 10, 10, 30, 30, 0.5f);
  device->EndScene();
  Readback rb;
  if (!rb.Capture(device)) return;
  Report("fullscreen16.format", 0, {static_cast<int>(rb.Format())});
  Report("fullscreen16.size", 0, {rb.Width(), rb.Height()});
  const Rgb clear = rb.Raw(width - 5, height - 5);
  Report("fullscreen16.clear.raw565", 1, {clear.r, clear.g, clear.b});
  const Rgb quad = rb.Raw(20, 20);
  Report("fullscreen16.quad.raw565", 0, {quad.r, quad.g, quad.b});
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Which texture formats the device takes: the loader picks the nearest one accepted.
void ReportTextureFormats(IDirect3D8* d3d, D3DFORMAT adapterFormat) {
  const struct {
    const char* name;
    D3DFORMAT format;
  } formats[] = {{"format.texture.R8G8B8", D3DFMT_R8G8B8},
                 {"format.texture.X8R8G8B8", D3DFMT_X8R8G8B8},
                 {"format.texture.A8R8G8B8", D3DFMT_A8R8G8B8},
                 {"format.texture.R5G6B5", D3DFMT_R5G6B5},
                 {"format.texture.X1R5G5B5", D3DFMT_X1R5G5B5},
                 {"format.texture.A1R5G5B5", D3DFMT_A1R5G5B5},
                 {"format.texture.A4R4G4B4", D3DFMT_A4R4G4B4}};
  for (const auto& f : formats) {
    const HRESULT hr = d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat,
                                              0, D3DRTYPE_TEXTURE, f.format);
    Report(f.name, 0, {SUCCEEDED(hr) ? 1 : 0});
  }
}

// What can be locked: the program locks a DEFAULT-pool vertex buffer; a DEFAULT-pool
// texture cannot be locked on Windows, which is why the loader goes through UpdateTexture.
void ReportLocking(IDirect3DDevice8* device) {
  IDirect3DTexture8* texture = nullptr;
  int locked = 0;
  if (SUCCEEDED(device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture))) {
    D3DLOCKED_RECT rect;
    if (SUCCEEDED(texture->LockRect(0, &rect, nullptr, 0))) {
      locked = 1;
      texture->UnlockRect(0);
    }
    texture->Release();
    texture = nullptr;
  }
  Report("lock.default_pool_texture", 0, {locked});

  IDirect3DVertexBuffer8* vb = nullptr;
  locked = 0;
  if (SUCCEEDED(device->CreateVertexBuffer(80, 0, kVertexFvf, D3DPOOL_DEFAULT, &vb))) {
    BYTE* data = nullptr;
    if (SUCCEEDED(vb->Lock(0, 80, &data, 0))) {
      locked = 1;
      vb->Unlock();
    }
    vb->Release();
    vb = nullptr;
  }
  Report("lock.default_pool_vertex_buffer", 0, {locked});
}

HWND CreateTestWindow(HINSTANCE instance, bool fullscreen) {
  RECT rect;
  SetRect(&rect, 0, 0, kSize, kSize);
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  HWND hwnd = CreateWindowExA(0, kClassName, "Direct3D 8 conformance", WS_OVERLAPPEDWINDOW,
                              CW_USEDEFAULT, CW_USEDEFAULT, rect.right - rect.left,
                              rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return nullptr;
  if (fullscreen) SetWindowLongA(hwnd, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_SYSMENU);
  ShowWindow(hwnd, SW_SHOW);
  DrainMessages();
  return hwnd;
}

// One device on its own window: builds, runs the patterns, tears down in reverse.
// A nonzero multisample type only reports whether the device could be made.
bool RunDevice(IDirect3D8* d3d, HINSTANCE instance, bool fullscreen,
               D3DMULTISAMPLE_TYPE multisample = D3DMULTISAMPLE_NONE) {
  D3DDISPLAYMODE mode;
  HRESULT hr = d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  if (FAILED(hr)) { ReportError("GetAdapterDisplayMode", hr); return false; }
  HWND hwnd = CreateTestWindow(instance, fullscreen);
  if (!hwnd) { ReportError("CreateWindowExA", E_FAIL); return false; }

  D3DPRESENT_PARAMETERS pp;
  std::memset(&pp, 0, sizeof(pp));
  pp.BackBufferCount = 1;
  pp.MultiSampleType = multisample;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = hwnd;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  if (fullscreen) {
    pp.BackBufferWidth = mode.Width;
    pp.BackBufferHeight = mode.Height;
    pp.BackBufferFormat = D3DFMT_R5G6B5;
    pp.Windowed = FALSE;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  } else {
    RECT client;
    GetClientRect(hwnd, &client);
    pp.BackBufferWidth = client.right;
    pp.BackBufferHeight = client.bottom;
    pp.BackBufferFormat = mode.Format;
    pp.Windowed = TRUE;
  }
  IDirect3DDevice8* device = nullptr;
  hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
  bool ok = SUCCEEDED(hr);
  if (multisample != D3DMULTISAMPLE_NONE) {
    char name[48];
    std::snprintf(name, sizeof(name), "multisample.%d.created", static_cast<int>(multisample));
    Report(name, 0, {ok ? 1 : 0});
    ok = false;
  } else if (!ok) {
    ReportError(fullscreen ? "CreateDevice.fullscreen16" : "CreateDevice.windowed", hr);
  }

  Resources res;
  if (ok) ok = res.Create(device, fullscreen ? "fullscreen16" : "windowed");
  if (ok && fullscreen) RunFullscreen16Patterns(device, res, mode.Width, mode.Height);
  if (ok && !fullscreen) {
    RunWindowedPatterns(device, res);
    ReportLocking(device);
  }
  DrainMessages();
  res.Release();
  if (device) { device->Release(); device = nullptr; }
  DestroyWindow(hwnd);
  DrainMessages();
  return ok;
}

bool RegisterTestClass(HINSTANCE instance) {
  WNDCLASSEXA wc;
  std::memset(&wc, 0, sizeof(wc));
  wc.cbSize = sizeof(wc);
  wc.style = CS_CLASSDC;
  wc.lpfnWndProc = ConformanceWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  return RegisterClassExA(&wc) != 0;
}

}  // namespace

// Writes the results to the file named on the command line, else conformance.txt.
// Exit code 0 when every device was made and read back.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int) {
  const char* path = (cmdLine && cmdLine[0]) ? cmdLine : "conformance.txt";
  g_out = std::fopen(path, "w");
  if (!g_out) return 2;
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  int result = 1;
  if (!d3d) {
    ReportError("Direct3DCreate8", E_FAIL);
  } else if (!RegisterTestClass(instance)) {
    ReportError("RegisterClassExA", E_FAIL);
  } else {
    D3DDISPLAYMODE mode;
    if (SUCCEEDED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
      ReportTextureFormats(d3d, mode.Format);
    }
    const bool windowed = RunDevice(d3d, instance, false);
    const bool fullscreen = RunDevice(d3d, instance, true);
    // Which multisample types the device takes depends on the driver below it.
    for (int samples : {2, 4}) {
      RunDevice(d3d, instance, false, static_cast<D3DMULTISAMPLE_TYPE>(samples));
    }
    result = windowed && fullscreen ? 0 : 1;
    UnregisterClassA(kClassName, instance);
  }
  if (d3d) { d3d->Release(); d3d = nullptr; }
  std::fclose(g_out);
  return result;
}

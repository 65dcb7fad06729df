// Frames drawn through the device and read back from its back buffer: Direct3D's
// conventions (pixel centres, depth range, row-vector transforms, culling) checked
// by pixels, and the render states the program sets.
#include <algorithm>
#include <cmath>

#include "device_fixture.h"

namespace d3d8test {
namespace {

constexpr D3DCOLOR kRed = D3DCOLOR_XRGB(255, 0, 0);
constexpr D3DCOLOR kGreen = D3DCOLOR_XRGB(0, 255, 0);
constexpr D3DCOLOR kBlue = D3DCOLOR_XRGB(0, 0, 255);

class DeviceGlTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    device_ = Create(WindowedParameters(window_, desktop_.Format));
    ASSERT_NE(nullptr, device_);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  void Clear(D3DCOLOR color) {
    ASSERT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1, 0));
  }
  // The box of pixels of the given colour; false when there is none.
  static bool BoxOf(const Image& image, uint32_t rgb, RECT* box) {
    *box = {image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.Rgb(x, y) == rgb) {
          box->left = std::min<LONG>(box->left, x);
          box->top = std::min<LONG>(box->top, y);
          box->right = std::max<LONG>(box->right, x + 1);
          box->bottom = std::max<LONG>(box->bottom, y + 1);
        }
    return box->right > 0;
  }
};

TEST_F(DeviceGlTest, ClearFillsTheTargetOrOnlyItsRectangles) {
  Clear(kBlue);
  const D3DRECT rects[] = {{10, 20, 30, 40}, {150, 100, 200, 150}};
  ASSERT_EQ(D3D_OK, device_->Clear(2, rects, D3DCLEAR_TARGET, kRed, 1, 0));
  const Image frame = ReadBackBuffer(device_);
  RECT box;
  ASSERT_TRUE(BoxOf(frame, 0xff0000, &box));
  EXPECT_EQ(10, box.left);
  EXPECT_EQ(20, box.top);
  EXPECT_EQ(200, box.right);
  EXPECT_EQ(150, box.bottom);
  EXPECT_EQ(0xff0000u, frame.Rgb(29, 39));
  EXPECT_EQ(0x0000ffu, frame.Rgb(30, 40));
  EXPECT_EQ(0x0000ffu, frame.Rgb(100, 75));
  EXPECT_EQ(0xff0000u, frame.Rgb(150, 100));
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->Clear(1, nullptr, D3DCLEAR_TARGET, kRed, 1, 0));
}

TEST_F(DeviceGlTest, ScreenQuadCoversThePixelsWhoseCentresItContains) {
  // Pixel centres lie on integer coordinates: edges at .5 take whole pixels 10..19,
  // 30..44; edges through the centres take the left and top ones, not the right and
  // bottom ones (Direct3D's top-left rule).
  const float quads[][4] = {{9.5f, 29.5f, 19.5f, 44.5f}, {10, 30, 20, 45}};
  for (const auto& q : quads) {
    Clear(0);
    device_->BeginScene();
    DrawScreenQuad(device_, q[0], q[1], q[2], q[3], 0.5f, kGreen);
    device_->EndScene();
    RECT box;
    ASSERT_TRUE(BoxOf(ReadBackBuffer(device_), 0x00ff00, &box));
    EXPECT_EQ(10, box.left) << q[0];
    EXPECT_EQ(30, box.top) << q[0];
    EXPECT_EQ(20, box.right) << q[0];
    EXPECT_EQ(45, box.bottom) << q[0];
  }
}

struct PlainVertex {
  float x, y, z;
  D3DCOLOR color;
};

void DrawTransformedQuad(IDirect3DDevice8* device, const PlainVertex (&quad)[4]) {
  IDirect3DVertexBuffer8* vb = nullptr;
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(sizeof quad, 0, fvf, D3DPOOL_DEFAULT, &vb));
  BYTE* data;
  ASSERT_EQ(D3D_OK, vb->Lock(0, 0, &data, 0));
  std::copy_n(reinterpret_cast<const BYTE*>(quad), sizeof quad, data);
  vb->Unlock();
  device->SetVertexShader(fvf);
  device->SetStreamSource(0, vb, sizeof(PlainVertex));
  EXPECT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
  vb->Release();
}

TEST_F(DeviceGlTest, TransformedQuadLandsWhereDirect3DPutsIt) {
  // A unit quad moved by the world matrix and scaled by the projection, both row
  // vectors: NDC x = (2 * px / 200) - 1, y = 1 - 2 * py / 150 for pixel edges px, py.
  D3DMATRIX world = {}, projection = {};
  world._11 = world._22 = world._33 = world._44 = 1;
  world._41 = 0.5f;  // moved right, then scaled
  projection._11 = 0.1f;
  projection._22 = 0.1f;
  projection._33 = 1;
  projection._44 = 1;
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  Clear(0);
  device_->BeginScene();
  const PlainVertex quad[4] = {{-0.5f, 0.5f, 0.5f, kRed}, {0.5f, 0.5f, 0.5f, kRed},
                               {-0.5f, -0.5f, 0.5f, kRed}, {0.5f, -0.5f, 0.5f, kRed}};
  DrawTransformedQuad(device_, quad);
  device_->EndScene();
  // x from (0 * 0.1) to (1 * 0.1) in NDC: pixels 100..110; y from 0.05 to -0.05: 71.25..78.75.
  RECT box;
  ASSERT_TRUE(BoxOf(ReadBackBuffer(device_), 0xff0000, &box));
  EXPECT_EQ(100, box.left);
  EXPECT_EQ(110, box.right);
  EXPECT_EQ(72, box.top);
  EXPECT_EQ(79, box.bottom);
}

TEST_F(DeviceGlTest, DepthRangeIsZeroToOne) {
  Clear(0);
  device_->BeginScene();
  const PlainVertex inFront[4] = {{-1, 1, -0.25f, kRed}, {0, 1, -0.25f, kRed},
                                  {-1, -1, -0.25f, kRed}, {0, -1, -0.25f, kRed}};
  const PlainVertex inside[4] = {{0, 1, 0.75f, kGreen}, {1, 1, 0.75f, kGreen},
                                 {0, -1, 0.75f, kGreen}, {1, -1, 0.75f, kGreen}};
  DrawTransformedQuad(device_, inFront);  // nearer than the near plane: clipped
  DrawTransformedQuad(device_, inside);
  device_->EndScene();
  const Image frame = ReadBackBuffer(device_);
  EXPECT_EQ(0u, frame.Rgb(50, 75));
  EXPECT_EQ(0x00ff00u, frame.Rgb(150, 75));
}

TEST_F(DeviceGlTest, DepthTestFollowsZEnable) {
  struct Case {
    DWORD zenable;
    uint32_t overlap;
  };
  for (const Case& c : {Case{D3DZB_TRUE, 0xff0000}, Case{D3DZB_FALSE, 0x00ff00}}) {
    device_->SetRenderState(D3DRS_ZENABLE, c.zenable);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    Clear(0);
    device_->BeginScene();
    DrawScreenQuad(device_, 20, 20, 120, 120, 0.2f, kRed);    // near, drawn first
    DrawScreenQuad(device_, 70, 70, 170, 140, 0.8f, kGreen);  // far, drawn over it
    device_->EndScene();
    const Image frame = ReadBackBuffer(device_);
    EXPECT_EQ(c.overlap, frame.Rgb(100, 100)) << c.zenable;
    EXPECT_EQ(0x00ff00u, frame.Rgb(150, 130));
  }
}

TEST_F(DeviceGlTest, WireframeDrawsEdgesOnly) {
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  Clear(0);
  device_->BeginScene();
  DrawScreenQuad(device_, 20, 20, 180, 130, 0.5f, kGreen);
  device_->EndScene();
  Image frame = ReadBackBuffer(device_);
  EXPECT_EQ(0u, frame.Rgb(60, 40));  // inside, off the diagonal
  int edgePixels = 0;
  for (int y = 18; y <= 22; ++y) edgePixels += frame.Rgb(100, y) == 0x00ff00;
  EXPECT_GE(edgePixels, 1);

  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  Clear(0);
  device_->BeginScene();
  DrawScreenQuad(device_, 20, 20, 180, 130, 0.5f, kGreen);
  device_->EndScene();
  frame = ReadBackBuffer(device_);
  EXPECT_EQ(0x00ff00u, frame.Rgb(60, 40));
}

TEST_F(DeviceGlTest, CullModeCullsCounterClockwiseTrianglesByDefault) {
  // DrawScreenQuad's strip winds its first triangle clockwise on the screen.
  struct Case {
    DWORD cull;
    bool drawn;
  };
  for (const Case& c : {Case{D3DCULL_CCW, true}, Case{D3DCULL_CW, false}, Case{D3DCULL_NONE, true}}) {
    device_->SetRenderState(D3DRS_CULLMODE, c.cull);
    Clear(0);
    device_->BeginScene();
    DrawScreenQuad(device_, 20, 20, 100, 100, 0.5f, kGreen);
    device_->EndScene();
    EXPECT_EQ(c.drawn, ReadBackBuffer(device_).Rgb(30, 60) == 0x00ff00) << c.cull;
  }
}

TEST_F(DeviceGlTest, StatesReadBackAsSetAndDrawsNeedAScene) {
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ZFUNC, &value);
  EXPECT_EQ(static_cast<DWORD>(D3DCMP_LESSEQUAL), value);  // Direct3D's default
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  device_->GetRenderState(D3DRS_FILLMODE, &value);
  EXPECT_EQ(static_cast<DWORD>(D3DFILL_WIREFRAME), value);
  device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  device_->GetTextureStageState(0, D3DTSS_MIPFILTER, &value);
  EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), value);
  D3DMATRIX m = {}, got = {};
  m._11 = 3;
  device_->SetTransform(D3DTS_VIEW, &m);
  device_->GetTransform(D3DTS_VIEW, &got);
  EXPECT_EQ(3.0f, got._11);

  EXPECT_EQ(D3DERR_INVALIDCALL, device_->EndScene());
  EXPECT_EQ(D3D_OK, device_->BeginScene());
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->BeginScene());
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));  // no stream
  EXPECT_EQ(D3D_OK, device_->EndScene());
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->SetVertexShader(0x006));
}

TEST_F(DeviceGlTest, DrawsPastTheBufferEndAreRefused) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(D3D_OK, device_->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFvf,
                                                D3DPOOL_DEFAULT, &vb));
  device_->SetVertexShader(kScreenFvf);
  device_->SetStreamSource(0, vb, sizeof(ScreenVertex));
  device_->BeginScene();
  EXPECT_EQ(D3D_OK, device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2));
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2));
  device_->EndScene();
  IDirect3DVertexBuffer8* bound = nullptr;
  UINT stride = 0;
  device_->GetStreamSource(0, &bound, &stride);
  EXPECT_EQ(vb, bound);
  EXPECT_EQ(sizeof(ScreenVertex), stride);
  bound->Release();
  BYTE* data;
  EXPECT_EQ(D3DERR_INVALIDCALL, vb->Lock(0, 200, &data, 0));
  EXPECT_EQ(D3DERR_INVALIDCALL, vb->Unlock());
  vb->Release();
  IDirect3DVertexBuffer8* absurd = nullptr;
  EXPECT_NE(D3D_OK, device_->CreateVertexBuffer(0xffffffffu, 0, kScreenFvf, D3DPOOL_DEFAULT, &absurd));
  EXPECT_NE(D3D_OK, device_->CreateVertexBuffer(0, 0, kScreenFvf, D3DPOOL_DEFAULT, &absurd));
  EXPECT_EQ(nullptr, absurd);
}

}  // namespace
}  // namespace d3d8test

namespace d3d8test {
namespace {

class LockableBackBufferTest : public DeviceTest {};

TEST_F(LockableBackBufferTest, BackBufferLocksOnlyWhenMadeLockable) {
  for (const bool lockable : {false, true}) {
    D3DPRESENT_PARAMETERS p = WindowedParameters(window_, desktop_.Format);
    p.Flags = lockable ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    IDirect3DDevice8* device = Create(p);
    ASSERT_NE(nullptr, device);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1, 0);
    const D3DRECT corner = {0, 0, 1, 1};
    device->Clear(1, &corner, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1, 0);
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DLOCKED_RECT locked;
    const HRESULT hr = back->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(lockable, hr == D3D_OK);
    if (hr == D3D_OK) {
      const uint32_t* row = static_cast<const uint32_t*>(locked.pBits);
      EXPECT_EQ(0xffff0000u, row[0]);  // top-left, as Direct3D stores rows
      EXPECT_EQ(0xff0000ffu, row[1]);
      back->UnlockRect();
    }
    back->Release();
    device->Release();
  }
}

}  // namespace
}  // namespace d3d8test

namespace d3d8test {
namespace {

class TwoDevicesTest : public DeviceTest {};

TEST_F(TwoDevicesTest, EachDeviceDrawsIntoItsOwnWindow) {
  HWND second = CreateTestWindow(120, 90);
  ASSERT_NE(nullptr, second);
  device_ = Create(WindowedParameters(window_, desktop_.Format));
  D3DPRESENT_PARAMETERS p = WindowedParameters(second, desktop_.Format);
  IDirect3DDevice8* other = nullptr;
  ASSERT_EQ(D3D_OK, d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, second,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &other));
  ASSERT_NE(nullptr, device_);
  for (int frame = 0; frame < 2; ++frame) {  // calls interleaved between the two
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(255, 0, 0), 1, 0);
    other->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 255, 0), 1, 0);
    device_->BeginScene();
    DrawScreenQuad(device_, 0, 0, 10, 10, 0.5f, D3DCOLOR_XRGB(0, 0, 255));
    device_->EndScene();
  }
  const Image first = ReadBackBuffer(device_);
  const Image next = ReadBackBuffer(other);
  EXPECT_EQ(200, first.width);
  EXPECT_EQ(0x0000ffu, first.Rgb(5, 5));
  EXPECT_EQ(0xff0000u, first.Rgb(50, 50));
  EXPECT_EQ(120, next.width);
  EXPECT_EQ(0x00ff00u, next.Rgb(5, 5));
  other->Release();
  DestroyTestWindow(second);
}

}  // namespace
}  // namespace d3d8test

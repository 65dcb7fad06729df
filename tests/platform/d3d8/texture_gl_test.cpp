// Textures on the device: the texel at the image's top-left lands at the top-left
// of a textured quad (Direct3D's texture origin), through each way the program
// and its loader fill them, in their own colours with lighting off, multiplied by
// the vertex colours where there are any.
#include <algorithm>

#include "device_fixture.h"

namespace d3d8test {
namespace {

// Untransformed (through the identity transforms) and pre-transformed quads over
// the pixels 0..99 of a 200 x 150 target.
struct TexturedVertex {
  float x, y, z, u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_TEX1;
const TexturedVertex kTexturedQuad[4] = {{-1, 1, 0.5f, 0, 0}, {0, 1, 0.5f, 1, 0},
                                         {-1, -1 / 3.0f, 0.5f, 0, 1}, {0, -1 / 3.0f, 0.5f, 1, 1}};
struct ColouredTexturedVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kColouredTexturedFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const ColouredTexturedVertex kCyanTexturedQuad[4] = {{-1, 1, 0.5f, 0xff00ffff, 0, 0},
                                                     {0, 1, 0.5f, 0xff00ffff, 1, 0},
                                                     {-1, -1 / 3.0f, 0.5f, 0xff00ffff, 0, 1},
                                                     {0, -1 / 3.0f, 0.5f, 0xff00ffff, 1, 1}};
struct ScreenTexturedVertex {
  float x, y, z, rhw, u, v;
};
constexpr DWORD kScreenTexturedFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
const ScreenTexturedVertex kScreenTexturedQuad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0},
                                                     {99.5f, -0.5f, 0.5f, 1, 1, 0},
                                                     {-0.5f, 99.5f, 0.5f, 1, 0, 1},
                                                     {99.5f, 99.5f, 0.5f, 1, 1, 1}};

// 2 x 2 texels: red, green on top; blue, white below.
void FillQuadrants(IDirect3DTexture8* texture) {
  D3DLOCKED_RECT locked;
  ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
  auto row = [&](int y) { return reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch); };
  row(0)[0] = 0xffff0000;
  row(0)[1] = 0xff00ff00;
  row(1)[0] = 0xff0000ff;
  row(1)[1] = 0xffffffff;
  ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
}

IDirect3DTexture8* ManagedTexture(IDirect3DDevice8* device) {
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(D3D_OK, device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
  if (texture) FillQuadrants(texture);
  return texture;
}

// As the texture loader does it: a system-memory copy sent with UpdateTexture.
IDirect3DTexture8* DefaultTextureThroughUpdate(IDirect3DDevice8* device) {
  IDirect3DTexture8* staging = nullptr;
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(D3D_OK, device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging));
  EXPECT_EQ(D3D_OK, device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture));
  if (!staging || !texture) return nullptr;
  D3DLOCKED_RECT locked;
  EXPECT_NE(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));  // video memory only
  FillQuadrants(staging);
  EXPECT_EQ(D3D_OK, device->UpdateTexture(staging, texture));
  staging->Release();
  return texture;
}

IDirect3DTexture8* DefaultTextureThroughCopyRects(IDirect3DDevice8* device) {
  IDirect3DTexture8* staging = ManagedTexture(device);
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(D3D_OK, device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture));
  IDirect3DSurface8 *from = nullptr, *to = nullptr;
  staging->GetSurfaceLevel(0, &from);
  texture->GetSurfaceLevel(0, &to);
  EXPECT_EQ(D3D_OK, device->CopyRects(from, nullptr, 0, to, nullptr));
  from->Release();
  to->Release();
  staging->Release();
  return texture;
}

class TextureGlTest : public DeviceTest,
                      public ::testing::WithParamInterface<IDirect3DTexture8* (*)(IDirect3DDevice8*)> {
 protected:
  template <class Vertex>
  Image DrawTexturedQuad(IDirect3DTexture8* texture, const Vertex (&quad)[4], DWORD fvf) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1, 0);
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_EQ(D3D_OK, device_->CreateVertexBuffer(sizeof quad, 0, fvf, D3DPOOL_MANAGED, &vb));
    BYTE* data;
    vb->Lock(0, sizeof quad, &data, 0);
    std::copy_n(reinterpret_cast<const BYTE*>(quad), sizeof quad, data);
    vb->Unlock();
    device_->BeginScene();
    device_->SetVertexShader(fvf);
    device_->SetStreamSource(0, vb, sizeof(Vertex));
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device_->EndScene();
    device_->SetStreamSource(0, nullptr, 0);
    vb->Release();
    return ReadBackBuffer(device_);
  }
  static void ExpectQuadrants(const Image& frame) {
    EXPECT_EQ(0xff0000u, frame.Rgb(0, 0));
    EXPECT_EQ(0xff0000u, frame.Rgb(49, 49));
    EXPECT_EQ(0x00ff00u, frame.Rgb(50, 0));
    EXPECT_EQ(0x0000ffu, frame.Rgb(0, 50));
    EXPECT_EQ(0xffffffu, frame.Rgb(99, 99));
    EXPECT_EQ(0u, frame.Rgb(100, 100));
  }
};

TEST_P(TextureGlTest, TopLeftTexelShowsAtTheTopLeftInItsOwnColours) {
  device_ = Create(WindowedParameters(window_, desktop_.Format));
  ASSERT_NE(nullptr, device_);
  IDirect3DTexture8* texture = GetParam()(device_);
  ASSERT_NE(nullptr, texture);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  ExpectQuadrants(DrawTexturedQuad(texture, kTexturedQuad, kTexturedFvf));
  // Direct3D's lighting starts on: with no lights and no material the quad is black,
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  EXPECT_EQ(0u, DrawTexturedQuad(texture, kTexturedQuad, kTexturedFvf).Rgb(0, 0));
  // but pre-transformed vertices are never lit.
  ExpectQuadrants(DrawTexturedQuad(texture, kScreenTexturedQuad, kScreenTexturedFvf));
  // Unlit vertex colours still multiply the texels, right after a draw without them.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  ExpectQuadrants(DrawTexturedQuad(texture, kTexturedQuad, kTexturedFvf));
  const Image cyan = DrawTexturedQuad(texture, kCyanTexturedQuad, kColouredTexturedFvf);
  EXPECT_EQ(0x000000u, cyan.Rgb(0, 0));
  EXPECT_EQ(0x00ff00u, cyan.Rgb(50, 0));
  EXPECT_EQ(0x0000ffu, cyan.Rgb(0, 50));
  EXPECT_EQ(0x00ffffu, cyan.Rgb(99, 99));
  texture->Release();
}

// X8R8G8B8's unused byte never shows as alpha, whatever it holds: an alpha test keeps
// every texel of a texture whose unused bytes are 0, as it keeps opaque ones.
TEST_F(TextureGlTest, UnusedByteOfX8R8G8B8ReadsAsOpaque) {
  device_ = Create(WindowedParameters(window_, desktop_.Format));
  ASSERT_NE(nullptr, device_);
  IDirect3DTexture8 *staging = nullptr, *texture = nullptr;
  ASSERT_EQ(D3D_OK, device_->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &staging));
  ASSERT_EQ(D3D_OK, device_->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture));
  D3DLOCKED_RECT locked;
  ASSERT_EQ(D3D_OK, staging->LockRect(0, &locked, nullptr, 0));
  for (int y = 0; y < 2; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
    row[0] = row[1] = 0x00ff8040;
  }
  ASSERT_EQ(D3D_OK, staging->UnlockRect(0));
  ASSERT_EQ(D3D_OK, device_->UpdateTexture(staging, texture));
  staging->Release();
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  const Image frame = DrawTexturedQuad(texture, kTexturedQuad, kTexturedFvf);
  EXPECT_EQ(0xff8040u, frame.Rgb(0, 0));
  EXPECT_EQ(0xff8040u, frame.Rgb(99, 99));
  texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Pools, TextureGlTest,
                         ::testing::Values(&ManagedTexture, &DefaultTextureThroughUpdate,
                                           &DefaultTextureThroughCopyRects));

class TextureLevelsTest : public DeviceTest {};

TEST_F(TextureLevelsTest, LevelsHalveDownToOnePixelAndLockWithinTheirBounds) {
  device_ = Create(WindowedParameters(window_, desktop_.Format));
  ASSERT_NE(nullptr, device_);
  IDirect3DTexture8* texture = nullptr;
  EXPECT_NE(D3D_OK, device_->CreateTexture(300, 200, 0, 0, D3DFMT_R8G8B8, D3DPOOL_SYSTEMMEM, &texture))
      << "no 24-bit textures, as on Direct3D 8 drivers";
  ASSERT_EQ(D3D_OK, device_->CreateTexture(300, 200, 0, 0, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &texture));
  EXPECT_EQ(9u, texture->GetLevelCount());
  D3DSURFACE_DESC desc;
  ASSERT_EQ(D3D_OK, texture->GetLevelDesc(8, &desc));
  EXPECT_EQ(1u, desc.Width);
  EXPECT_EQ(1u, desc.Height);
  ASSERT_EQ(D3D_OK, texture->GetLevelDesc(1, &desc));
  EXPECT_EQ(150u, desc.Width);
  EXPECT_EQ(D3DFMT_R5G6B5, desc.Format);
  EXPECT_EQ(D3DPOOL_SYSTEMMEM, desc.Pool);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
  EXPECT_EQ(600, locked.Pitch);
  EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &locked, nullptr, 0));  // already locked
  EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
  const RECT outside = {140, 90, 160, 101};
  EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(1, &locked, &outside, 0));
  EXPECT_EQ(D3DERR_INVALIDCALL, texture->GetLevelDesc(9, &desc));
  texture->Release();

  IDirect3DTexture8* big = nullptr;
  EXPECT_NE(D3D_OK, device_->CreateTexture(1 << 20, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &big));
  EXPECT_EQ(nullptr, big);
  EXPECT_NE(D3D_OK, device_->CreateTexture(4, 4, 4, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &big));
  IDirect3DSurface8* surface = nullptr;
  EXPECT_NE(D3D_OK, device_->CreateImageSurface(100000, 100000, D3DFMT_A8R8G8B8, &surface));
}

}  // namespace
}  // namespace d3d8test

// D3DXCreateTextureFromFileExA on the recording fake: what the loader makes from real
// files on devices with different caps, and that every failure leaks nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "gfx/d3d.h"
#include "tests/fake/fake_platform.h"
#include "tests/gfx/image_fixtures.h"

namespace {

using fixtures::Bytes;

class TextureLoader : public ::testing::Test {
 protected:
  void SetUp() override { fake::ResetFake(); }
  void TearDown() override {
    if (device_) device_->Release(), device_ = nullptr;
    if (direct3d_) direct3d_->Release(), direct3d_ = nullptr;
    EXPECT_EQ(fake::LiveObjects(), 0);
    EXPECT_THAT(fake::Errors(), ::testing::IsEmpty());
    for (const std::string& path : files_) std::remove(path.c_str());
    fake::ResetFake();
  }

  IDirect3DDevice8* Device() {
    if (device_) return device_;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TextureLoaderTest";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "TextureLoaderTest", "t", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    direct3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = fake::config().desktop.Format;
    EXPECT_EQ(direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &pp, &device_),
              D3D_OK);
    fake::ClearCalls();
    return device_;
  }

  // A file in the test's folder, removed at the end.
  std::string File(const std::string& name, const Bytes& bytes) {
    std::string path = "texture_loader_" + name;
    fixtures::WriteFile(path, bytes);
    files_.push_back(path);
    return path;
  }

  // The program's own call: image size, full chain, R8G8B8 asked, DEFAULT pool, box
  // filters, opaque black as the colour key.
  HRESULT LoadAsTheProgramDoes(const std::string& path, IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileExA(Device(), path.c_str(), 0, 0, D3DX_DEFAULT, 0,
                                        D3DFMT_R8G8B8, D3DPOOL_DEFAULT, D3DX_FILTER_BOX,
                                        D3DX_FILTER_BOX, 0xFF000000, nullptr, nullptr, texture);
  }

  IDirect3D8* direct3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  std::vector<std::string> files_;
};

TEST_F(TextureLoader, TheProgramsTextureLoadsIntoAFullMipChain) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(LoadAsTheProgramDoes("../../data/textura.jpg", &texture), D3D_OK);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetLevelCount(), 9u);
  fake::PixelsView top = fake::TextureLevel(texture, 0);
  EXPECT_EQ(top.width, 256u);
  EXPECT_EQ(top.height, 256u);
  EXPECT_EQ(top.format, D3DFMT_X8R8G8B8);  // the fake, like real hardware, has no R8G8B8 textures
  EXPECT_EQ(top.pool, D3DPOOL_DEFAULT);
  texture->Release();
}

}  // namespace

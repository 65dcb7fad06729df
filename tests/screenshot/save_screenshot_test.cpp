#include "screenshot/save_screenshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"
#include "tests/screenshot/scratch_directory.h"

namespace {

// An odd width, so every stored row carries a pad byte.
constexpr int kDesktopWidth = 61;
constexpr int kDesktopHeight = 17;

D3DCOLOR DesktopColour(int x, int y) {
  return D3DCOLOR(0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 15) << 8 | uint32_t(x ^ y));
}

std::vector<uint8_t> ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

class SaveScreenshot : public testing::Test {
 protected:
  void SetUp() override {
    fake::ResetFake();
    fake::config().desktop = {kDesktopWidth, kDesktopHeight, 60, D3DFMT_X8R8G8B8};
    fake::config().frontBuffer = DesktopColour;
    scratch_.Enter();
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "ScreenshotTest";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    window_ = CreateWindowExA(0, "ScreenshotTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    direct3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d_, nullptr);
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    ASSERT_EQ(direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_),
              D3D_OK);
    fake::ClearCalls();
  }

  void TearDown() override {
    EXPECT_EQ(fake::Live(fake::Kind::Surface), 0);
    if (device_) { device_->Release(); device_ = nullptr; }
    if (direct3d_) { direct3d_->Release(); direct3d_ = nullptr; }
    if (window_) { DestroyWindow(window_); window_ = nullptr; }
    UnregisterClassA("ScreenshotTest", nullptr);
    EXPECT_EQ(fake::LiveObjects(), 0);
    EXPECT_TRUE(fake::Errors().empty()) << fake::Errors().front();
    scratch_.Leave();
  }

  // The capture's device calls, in order.
  static std::vector<std::string> DeviceSteps() {
    return fake::Names({"GetDisplayMode", "CreateImageSurface", "GetFrontBuffer", "GetDesc",
                        "LockRect", "UnlockRect", "Release"});
  }

  HWND window_ = nullptr;
  IDirect3D8* direct3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  ScratchDirectory scratch_;
};

TEST_F(SaveScreenshot, WritesTheFrontBufferBottomUpAtTheDisplaySize) {
  SaveDisplayScreenshot(device_);

  EXPECT_EQ(DeviceSteps(),
            (std::vector<std::string>{"GetDisplayMode", "CreateImageSurface", "GetFrontBuffer",
                                      "GetDesc", "LockRect", "UnlockRect", "Release"}));
  const fake::Call create = fake::CallsNamed("CreateImageSurface").at(0);
  EXPECT_EQ(create.arg(0), kDesktopWidth);
  EXPECT_EQ(create.arg(1), kDesktopHeight);
  EXPECT_EQ(create.arg(2), D3DFMT_A8R8G8B8);
  const fake::Call lock = fake::CallsNamed("Surface::LockRect").at(0);
  EXPECT_EQ(lock.args, (std::vector<int64_t>{-1, -1, -1, -1, D3DLOCK_READONLY}))
      << "the whole surface (no rectangle), read-only";

  const std::vector<uint8_t> file = ReadFile("screen000.bmp");
  const size_t stride = 184;
  ASSERT_EQ(file.size(), 54 + stride * kDesktopHeight);
  EXPECT_EQ(Le32(file, 2), file.size());
  EXPECT_EQ(Le32(file, 18), uint32_t{kDesktopWidth});
  EXPECT_EQ(Le32(file, 22), uint32_t{kDesktopHeight});
  for (int r = 0; r < kDesktopHeight; ++r) {
    const int y = kDesktopHeight - 1 - r;
    for (int x = 0; x < kDesktopWidth; ++x) {
      const uint8_t* pixel = &file[54 + r * stride + 3 * x];
      const D3DCOLOR colour = DesktopColour(x, y);
      ASSERT_EQ(pixel[0], colour & 0xFF) << x << ", " << y;
      ASSERT_EQ(pixel[1], colour >> 8 & 0xFF) << x << ", " << y;
      ASSERT_EQ(pixel[2], colour >> 16 & 0xFF) << x << ", " << y;
    }
    ASSERT_EQ(file[54 + r * stride + 183], 0) << "pad of row " << r;
  }

  SaveDisplayScreenshot(device_);
  EXPECT_EQ(ReadFile("screen001.bmp"), file);
}

struct FailingStep {
  const char* call;
  int64_t result;                     // what the call returns
  std::vector<std::string> expected;  // the device steps taken
};

class SaveScreenshotFailure : public SaveScreenshot,
                              public testing::WithParamInterface<FailingStep> {};

TEST_P(SaveScreenshotFailure, EndsSilentlyWithNoFileAndNothingHeld) {
  const FailingStep step = GetParam();
  fake::Return(step.call, step.result);

  SaveDisplayScreenshot(device_);

  EXPECT_EQ(DeviceSteps(), step.expected);
  EXPECT_FALSE(std::ifstream("screen000.bmp").good());
  EXPECT_EQ(fake::CountOf("MessageBoxA"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EachDeviceStep, SaveScreenshotFailure,
    testing::Values(
        // A failed mode query leaves a zero size: nothing worth a file.
        FailingStep{"GetDisplayMode", D3DERR_INVALIDCALL,
                    {"GetDisplayMode", "CreateImageSurface"}},
        FailingStep{"CreateImageSurface", D3DERR_OUTOFVIDEOMEMORY,
                    {"GetDisplayMode", "CreateImageSurface"}},
        FailingStep{"GetFrontBuffer", D3DERR_INVALIDCALL,
                    {"GetDisplayMode", "CreateImageSurface", "GetFrontBuffer", "Release"}},
        FailingStep{"Surface::GetDesc", D3DERR_INVALIDCALL,
                    {"GetDisplayMode", "CreateImageSurface", "GetFrontBuffer", "GetDesc",
                     "LockRect", "UnlockRect", "Release"}},
        FailingStep{"Surface::LockRect", D3DERR_INVALIDCALL,
                    {"GetDisplayMode", "CreateImageSurface", "GetFrontBuffer", "GetDesc",
                     "LockRect", "Release"}},
        // Only D3D_OK counts: another success code still ends the call, and what the
        // call handed out (a surface, a lock) is given back.
        FailingStep{"CreateImageSurface", S_FALSE,
                    {"GetDisplayMode", "CreateImageSurface", "Release"}},
        FailingStep{"GetFrontBuffer", S_FALSE,
                    {"GetDisplayMode", "CreateImageSurface", "GetFrontBuffer", "Release"}},
        FailingStep{"Surface::LockRect", S_FALSE,
                    {"GetDisplayMode", "CreateImageSurface", "GetFrontBuffer", "GetDesc",
                     "LockRect", "UnlockRect", "Release"}}),
    [](const testing::TestParamInfo<FailingStep>& info) {
      std::string name = info.param.call;
      for (char& c : name) c = c == ':' ? '_' : c;
      return name + (info.param.result < 0 ? "_fails" : "_other_success");
    });

}  // namespace

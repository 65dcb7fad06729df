// The capture on the real stand-in under a private Xvfb: F12 held for n frames
// writes n files of the desktop's size, each showing the frame presented before it.
#include "screenshot/save_screenshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win32.h"
#include "tests/screenshot/scratch_directory.h"

namespace {

constexpr int kDesktopWidth = 800;
constexpr int kDesktopHeight = 600;
constexpr int kWindowX = 60, kWindowY = 40, kWindowWidth = 200, kWindowHeight = 150;
constexpr int kCapturedFrames = 5;

// Xvfb on a display number it picks itself (-displayfd), black root, stopped by PID.
class Xvfb {
 public:
  bool Start() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(pipeFds[0]);
      const int devNull = open("/dev/null", O_WRONLY);
      if (devNull >= 0) dup2(devNull, STDERR_FILENO);
      const std::string fd = std::to_string(pipeFds[1]);
      const std::string screen =
          std::to_string(kDesktopWidth) + "x" + std::to_string(kDesktopHeight) + "x24";
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-br",
             "-screen", "0", screen.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    const std::string number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (pid_ < 0 || number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    return true;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // Xvfb writes the number once it accepts clients; give it 20 seconds.
  static std::string ReadDisplayNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd waitFor = {fd, POLLIN, 0};
      if (poll(&waitFor, 1, 200) <= 0) continue;
      char c;
      if (read(fd, &c, 1) != 1) break;
      if (c == '\n') return number;
      number += c;
    }
    return {};
  }

  pid_t pid_ = -1;
};

std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

// The RGB of desktop pixel (x, y) in a 24-bit bottom-up BMP file.
uint32_t BmpPixel(const std::vector<uint8_t>& file, int x, int y) {
  const size_t stride = (3 * size_t{kDesktopWidth} + 3) & ~size_t{3};
  const uint8_t* p = &file[54 + (kDesktopHeight - 1 - y) * stride + 3 * x];
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// One colour per frame, all distinct and exact in 24 bits.
D3DCOLOR FrameColour(int frame) {
  return D3DCOLOR(0xFF000000u | uint32_t(0x20 + 0x30 * frame) << 16 | 0x80u << 8 |
                  uint32_t(0xF0 - 0x20 * frame));
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

class SaveScreenshotOnStandIn : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(xvfb_.Start()) << "Xvfb did not start"; }
  static void TearDownTestSuite() { xvfb_.Stop(); }

  void SetUp() override {
    scratch_.Enter();
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "ScreenshotStandIn";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    window_ = CreateWindowExA(0, "ScreenshotStandIn", "capture", WS_POPUP, kWindowX, kWindowY,
                              kWindowWidth, kWindowHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
    PumpMessages();

    direct3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d_, nullptr);
    D3DDISPLAYMODE desktop = {};
    ASSERT_EQ(direct3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop), D3D_OK);
    ASSERT_EQ(desktop.Width, UINT{kDesktopWidth});
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = kWindowWidth;
    params.BackBufferHeight = kWindowHeight;
    params.BackBufferFormat = desktop.Format;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window_;
    params.Windowed = TRUE;
    ASSERT_EQ(direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_),
              D3D_OK);
  }

  void TearDown() override {
    if (device_) { device_->Release(); device_ = nullptr; }
    if (direct3d_) { direct3d_->Release(); direct3d_ = nullptr; }
    if (window_) { DestroyWindow(window_); window_ = nullptr; }
    UnregisterClassA("ScreenshotStandIn", nullptr);
    scratch_.Leave();
  }

  void DrawFrame(D3DCOLOR colour, bool f12Down) {
    PumpMessages();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    device_->BeginScene();
    if (f12Down) SaveDisplayScreenshot(device_);
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }

  // The window's centre as the display shows it, read the way the capture reads.
  uint32_t ShownAtWindowCentre() {
    IDirect3DSurface8* surface = nullptr;
    if (device_->CreateImageSurface(kDesktopWidth, kDesktopHeight, D3DFMT_A8R8G8B8, &surface) !=
        D3D_OK) {
      return 0;
    }
    uint32_t shown = 0;
    D3DLOCKED_RECT locked;
    if (device_->GetFrontBuffer(surface) == D3D_OK &&
        surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) +
                           (kWindowY + kWindowHeight / 2) * locked.Pitch;
      shown = reinterpret_cast<const uint32_t*>(row)[kWindowX + kWindowWidth / 2] & 0xFFFFFF;
      surface->UnlockRect();
    }
    if (surface) { surface->Release(); surface = nullptr; }
    return shown;
  }

  // Presents frame 0 until the display shows it: the window is mapped and drawn.
  bool WaitUntilFrameZeroIsShown() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      DrawFrame(FrameColour(0), false);
      if (ShownAtWindowCentre() == (FrameColour(0) & 0xFFFFFF)) return true;
      usleep(20000);
    }
    return false;
  }

  static Xvfb xvfb_;
  ScratchDirectory scratch_;
  HWND window_ = nullptr;
  IDirect3D8* direct3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

Xvfb SaveScreenshotOnStandIn::xvfb_;

TEST_F(SaveScreenshotOnStandIn, F12HeldWritesOneDesktopPictureOfThePreviousFramePerFrame) {
  ASSERT_TRUE(WaitUntilFrameZeroIsShown());
  for (int frame = 1; frame <= kCapturedFrames; ++frame) DrawFrame(FrameColour(frame), true);

  std::string names;
  for (int k = 0; k < kCapturedFrames; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "screen%03d.bmp", k);
    names += std::string(" ") + name;
    const std::vector<uint8_t> file = ReadFile(name);
    ASSERT_EQ(file.size(), 54 + 2400u * kDesktopHeight) << name;
    EXPECT_EQ(Le32(file, 18), uint32_t{kDesktopWidth}) << name;
    EXPECT_EQ(Le32(file, 22), uint32_t{kDesktopHeight}) << name;
    // Frame k + 1 took it, so the display still showed frame k.
    const uint32_t previous = FrameColour(k) & 0xFFFFFF;
    EXPECT_EQ(BmpPixel(file, kWindowX + kWindowWidth / 2, kWindowY + kWindowHeight / 2), previous)
        << name;
    EXPECT_EQ(BmpPixel(file, kWindowX + 2, kWindowY + 2), previous) << name;
    EXPECT_EQ(BmpPixel(file, kWindowX + kWindowWidth - 3, kWindowY + kWindowHeight - 3), previous)
        << name;
    EXPECT_EQ(BmpPixel(file, kWindowX - 2, kWindowY - 2), 0u) << name << ": the black desktop";
    EXPECT_EQ(BmpPixel(file, kDesktopWidth - 1, kDesktopHeight - 1), 0u) << name;
  }
  EXPECT_FALSE(std::ifstream("screen005.bmp").good());

  // An independent reader opens every file. Debian's own interpreter has Pillow.
  const std::string command =
      "/usr/bin/python3 -c 'import sys; from PIL import Image\n"
      "for n in sys.argv[1:]:\n"
      "    i = Image.open(n); i.load(); print(i.format, i.mode, i.size[0], i.size[1])'" +
      names;
  FILE* reader = popen(command.c_str(), "r");
  ASSERT_NE(reader, nullptr);
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, reader)) output += buffer;
  EXPECT_EQ(pclose(reader), 0) << output;
  std::string expected;
  for (int k = 0; k < kCapturedFrames; ++k) expected += "BMP RGB 800 600\n";
  EXPECT_EQ(output, expected);
}

}  // namespace

// Full screen on a display that changes mode: Xorg on the dummy video driver, without
// and with a window manager. Skipped, with the reason, where that Xorg cannot start.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "gfx/d3d.h"
#include "platform/user32/standin_window.h"
#include "platform/win32.h"
#include "tests/platform/d3d8/device_fixture.h"
#include "xorg_dummy.h"
// After GoogleTest: Xlib's None would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool

namespace {

using modeswitch::CurrentScreenMode;
using d3d8test::PumpMessages;
using modeswitch::ScreenMode;
using modeswitch::WaitForScreenMode;

modeswitch::XorgStart g_xorg = modeswitch::XorgStart::kFailed;
std::string g_whyNoXorg;

class XorgEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { g_xorg = modeswitch::StartXorgDummy(&g_whyNoXorg); }
  void TearDown() override { modeswitch::StopXorgDummy(); }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new XorgEnvironment);

constexpr int kDesktopWidth = 1280, kDesktopHeight = 1024;
constexpr D3DCOLOR kLeft = 0xff00c000, kRight = 0xffc00000;

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateShownWindow(int width, int height) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TestWindowProc;
    wc.hInstance = StandInModuleInstance();
    wc.lpszClassName = "ModeSwitchTest";
    registered = RegisterClassExA(&wc) != 0;
  }
  RECT outer;
  SetRect(&outer, 0, 0, width, height);
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExA(0, "ModeSwitchTest", "mode switch test", WS_OVERLAPPEDWINDOW, 20, 30,
                                outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                StandInModuleInstance(), nullptr);
  if (window) ShowWindow(window, SW_SHOW);
  PumpMessages(200);
  return window;
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where an X window (by its id in decimal) is on the screen.
Geometry OfXWindow(const std::string& id) {
  Geometry g;
  Display* display = XOpenDisplay(nullptr);
  if (!display || id.empty()) return g;
  const Window window = static_cast<Window>(std::stoul(id));
  XWindowAttributes attributes;
  Window child;
  if (XGetWindowAttributes(display, window, &attributes)) {
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
  }
  XCloseDisplay(display);
  return g;
}

// Where the window's client area is on the screen, as the X server has it.
Geometry ClientOnScreen(HWND hwnd) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(StandInSdlWindow(hwnd), &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return OfXWindow(std::to_string(info.info.x11.window));
}

// The client area once the window manager has answered a placement, which the
// stand-in asks for and does not wait on; the last geometry seen when it never does.
Geometry ClientOnceSized(HWND hwnd, int width, int height) {
  Geometry seen = ClientOnScreen(hwnd);
  for (int waited = 0; waited < 3000 && (seen.width != width || seen.height != height);
       waited += 20) {
    PumpMessages(20);
    seen = ClientOnScreen(hwnd);
  }
  return seen;
}

// What the display shows at (x, y), as 0xRRGGBB.
uint32_t ScreenPixel(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  const uint32_t pixel = image ? static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xffffffu : 0;
  if (image) XDestroyImage(image);
  XCloseDisplay(display);
  return pixel;
}

// The left `split` columns one colour, the rest another, presented.
void PresentSplitFrame(IDirect3DDevice8* device, int height, int split) {
  const D3DRECT left = {0, 0, split, height};
  ASSERT_EQ(D3D_OK, device->BeginScene());
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kRight, 1.0f, 0);
  device->Clear(1, &left, D3DCLEAR_TARGET, kLeft, 1.0f, 0);
  device->EndScene();
  ASSERT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
}

// GetFrontBuffer into a surface of the display mode's size; the pixel at (x, y).
uint32_t FrontBufferPixel(IDirect3DDevice8* device, int x, int y) {
  D3DDISPLAYMODE mode;
  if (FAILED(device->GetDisplayMode(&mode))) return 0;
  IDirect3DSurface8* surface = nullptr;
  if (FAILED(device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface))) return 0;
  uint32_t pixel = 0;
  D3DLOCKED_RECT locked;
  if (SUCCEEDED(device->GetFrontBuffer(surface)) &&
      SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    pixel = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
    surface->UnlockRect();
  }
  surface->Release();
  return pixel;
}

bool IsDesktopMode(const ScreenMode& mode) {
  return mode.width == kDesktopWidth && mode.height == kDesktopHeight;
}

std::string Describe(const ScreenMode& m) {
  return std::to_string(m.width) + " x " + std::to_string(m.height) + " at " + std::to_string(m.refreshHz);
}
std::string Describe(const Geometry& g) {
  return std::to_string(g.width) + " x " + std::to_string(g.height) + " at " + std::to_string(g.x) +
         ", " + std::to_string(g.y);
}

// A shown window and a Direct3D object, on the bare server or under openbox.
class ModeSwitchFixture : public ::testing::Test {
 protected:
  virtual bool WithWindowManager() const = 0;
  void SetUp() override {
    if (g_xorg == modeswitch::XorgStart::kCannotRunHere)
      GTEST_SKIP() << "[skip: not-root] " << g_whyNoXorg;
    ASSERT_EQ(modeswitch::XorgStart::kStarted, g_xorg) << g_whyNoXorg;
    ASSERT_TRUE(IsDesktopMode(CurrentScreenMode())) << Describe(CurrentScreenMode());
    if (WithWindowManager()) {
      ASSERT_TRUE(modeswitch::StartOpenbox()) << "openbox did not start";
    }
    window_ = CreateShownWindow(320, 240);
    ASSERT_NE(window_, nullptr);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
  }
  void TearDown() override {
    if (device_) device_->Release();
    if (window_) DestroyWindow(window_);
    if (d3d_) d3d_->Release();
    PumpMessages(20);
    if (g_xorg == modeswitch::XorgStart::kStarted) {
      EXPECT_TRUE(WaitForScreenMode(kDesktopWidth, kDesktopHeight)) << "left switched";
    }
    if (WithWindowManager()) modeswitch::StopOpenbox();
  }
  IDirect3DDevice8* CreateFullscreen(int width, int height) {
    D3DPRESENT_PARAMETERS p = d3d8test::FullscreenParameters(window_, width, height, D3DFMT_X8R8G8B8);
    if (FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_)))
      device_ = nullptr;
    PumpMessages(100);
    return device_;
  }

  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

// GetParam(): with openbox.
class ModeSwitch : public ModeSwitchFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool WithWindowManager() const override { return GetParam(); }
};

TEST_P(ModeSwitch, OfferedSizeSwitchesTheModeAndShowsTheFrameUnscaled) {
  // Asked first, as a windowed device asks it of the full screen to come.
  EXPECT_TRUE(StandInFullscreenSwitchesMode(window_, 800, 600));
  EXPECT_FALSE(StandInFullscreenSwitchesMode(window_, kDesktopWidth, kDesktopHeight));
  ASSERT_NE(CreateFullscreen(800, 600), nullptr);
  ASSERT_TRUE(WaitForScreenMode(800, 600)) << Describe(CurrentScreenMode());
  const Geometry client = ClientOnScreen(window_);
  EXPECT_EQ(client.x, 0);
  EXPECT_EQ(client.y, 0);
  EXPECT_EQ(client.width, 800);
  EXPECT_EQ(client.height, 600) << Describe(client);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(D3D_OK, d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode));
  EXPECT_EQ(mode.Width, 800u);
  EXPECT_EQ(mode.Height, 600u);
  // No rate asked: the fastest at that size, and the device says which.
  ASSERT_EQ(D3D_OK, device_->GetDisplayMode(&mode));
  EXPECT_EQ(static_cast<int>(mode.RefreshRate), CurrentScreenMode().refreshHz);
  EXPECT_EQ(mode.RefreshRate, 75u);

  // The split falls on the same column on screen as in the frame: nothing scaled.
  for (int frame = 0; frame < 3; ++frame) PresentSplitFrame(device_, 600, 400);
  PumpMessages(50);
  EXPECT_EQ(ScreenPixel(399, 300), kLeft & 0xffffff);
  EXPECT_EQ(ScreenPixel(400, 300), kRight & 0xffffff);
  EXPECT_EQ(ScreenPixel(799, 599), kRight & 0xffffff);
  EXPECT_EQ(FrontBufferPixel(device_, 399, 599), kLeft | 0xff000000u);
  EXPECT_EQ(FrontBufferPixel(device_, 400, 0), kRight | 0xff000000u);

  device_->Release();
  device_ = nullptr;
  EXPECT_TRUE(WaitForScreenMode(kDesktopWidth, kDesktopHeight)) << Describe(CurrentScreenMode());
  const Geometry restored = ClientOnceSized(window_, 320, 240);
  EXPECT_EQ(restored.width, 320);
  EXPECT_EQ(restored.height, 240) << Describe(restored);
}

TEST_P(ModeSwitch, DestroyingTheWindowUnderTheDeviceRestoresTheDesktopMode) {
  ASSERT_NE(CreateFullscreen(800, 600), nullptr);
  ASSERT_TRUE(WaitForScreenMode(800, 600)) << Describe(CurrentScreenMode());
  DestroyWindow(window_);
  window_ = nullptr;
  EXPECT_TRUE(WaitForScreenMode(kDesktopWidth, kDesktopHeight)) << Describe(CurrentScreenMode());
}

TEST_P(ModeSwitch, HiddenWindowSwitchesWhenShownAsTheProgramBuildsIt) {
  ShowWindow(window_, SW_HIDE);
  SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
  ASSERT_NE(CreateFullscreen(800, 600), nullptr);
  ShowWindow(window_, SW_SHOW);
  ASSERT_TRUE(WaitForScreenMode(800, 600)) << Describe(CurrentScreenMode());
  PumpMessages(100);
  const Geometry client = ClientOnScreen(window_);
  EXPECT_EQ(client.x, 0);
  EXPECT_EQ(client.y, 0);
  EXPECT_EQ(client.width, 800);
  EXPECT_EQ(client.height, 600) << Describe(client);
  for (int frame = 0; frame < 3; ++frame) PresentSplitFrame(device_, 600, 400);
  PumpMessages(50);
  EXPECT_EQ(ScreenPixel(399, 300), kLeft & 0xffffff);
  EXPECT_EQ(ScreenPixel(400, 300), kRight & 0xffffff);
}

TEST_P(ModeSwitch, SizeNotOfferedKeepsTheDesktopModeAndScalesTheFrame) {
  EXPECT_FALSE(StandInFullscreenSwitchesMode(window_, 1000, 700));
  ASSERT_NE(CreateFullscreen(1000, 700), nullptr);
  PumpMessages(200);
  EXPECT_TRUE(IsDesktopMode(CurrentScreenMode())) << Describe(CurrentScreenMode());
  const Geometry client = ClientOnScreen(window_);
  EXPECT_EQ(client.width, kDesktopWidth);
  EXPECT_EQ(client.height, kDesktopHeight) << Describe(client);
  for (int frame = 0; frame < 3; ++frame) PresentSplitFrame(device_, 700, 500);
  PumpMessages(50);
  // 1000 x 700 fills the width: the split lands in the screen's middle.
  EXPECT_EQ(ScreenPixel(kDesktopWidth / 2 - 4, kDesktopHeight / 2), kLeft & 0xffffff);
  EXPECT_EQ(ScreenPixel(kDesktopWidth / 2 + 4, kDesktopHeight / 2), kRight & 0xffffff);
  EXPECT_EQ(FrontBufferPixel(device_, 499, 699), kLeft | 0xff000000u);
  EXPECT_EQ(FrontBufferPixel(device_, 500, 0), kRight | 0xff000000u);
}

TEST_P(ModeSwitch, AskedRefreshRateWhereOfferedElseTheFastest) {
  struct Case {
    int asked, shown;
  } const cases[] = {{60, 60}, {75, 75}, {0, 75}, {50, 75}};
  for (const Case& c : cases) {
    StandInEnterDeviceFullscreen(window_, 800, 600, c.asked);
    ASSERT_TRUE(WaitForScreenMode(800, 600)) << "asked " << c.asked;
    EXPECT_EQ(CurrentScreenMode().refreshHz, c.shown) << "asked " << c.asked;
    StandInLeaveDeviceFullscreen(window_);
    EXPECT_TRUE(WaitForScreenMode(kDesktopWidth, kDesktopHeight)) << "asked " << c.asked;
    EXPECT_EQ(CurrentScreenMode().refreshHz, 60);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ModeSwitch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Openbox" : "None");
                         });

class ModeSwitchWithOpenbox : public ModeSwitchFixture {
 protected:
  bool WithWindowManager() const override { return true; }
};

// As a person switches away and back: another window takes the focus, then the
// window manager activates ours again (a click on the task bar).
TEST_F(ModeSwitchWithOpenbox, AnotherWindowTakingTheFocusGivesTheDesktopItsModeUntilActivatedAgain) {
  ASSERT_NE(CreateFullscreen(800, 600), nullptr);
  ASSERT_TRUE(WaitForScreenMode(800, 600)) << Describe(CurrentScreenMode());
  HWND other = CreateShownWindow(200, 150);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  EXPECT_TRUE(WaitForScreenMode(kDesktopWidth, kDesktopHeight)) << Describe(CurrentScreenMode());
  DestroyWindow(other);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(StandInSdlWindow(window_), &info));
  system(("wmctrl -i -a " + std::to_string(info.info.x11.window)).c_str());
  EXPECT_TRUE(WaitForScreenMode(800, 600)) << Describe(CurrentScreenMode());
  PumpMessages(200);
  const Geometry client = ClientOnScreen(window_);
  EXPECT_EQ(client.x, 0);
  EXPECT_EQ(client.y, 0);
  EXPECT_EQ(client.width, 800);
  EXPECT_EQ(client.height, 600) << Describe(client);
}

// The program itself, full screen at 800 x 600 from its settings.
class Program : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (g_xorg == modeswitch::XorgStart::kCannotRunHere)
      GTEST_SKIP() << "[skip: not-root] " << g_whyNoXorg;
    ASSERT_EQ(modeswitch::XorgStart::kStarted, g_xorg) << g_whyNoXorg;
    ASSERT_TRUE(IsDesktopMode(CurrentScreenMode())) << Describe(CurrentScreenMode());
    if (GetParam()) {
      ASSERT_TRUE(modeswitch::StartOpenbox()) << "openbox did not start";
    }
    char pattern[] = "/tmp/velmorin-modeswitch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    ASSERT_EQ(0, system(("mkdir " + directory_ + "/data && cp '" MODESWITCH_TEXTURE "' " + directory_ +
                         "/data/").c_str()));
    std::ofstream(directory_ + "/data/init.txt") << "fullscreen = y\nwidth = 800\nheight = 600\n";
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!directory_.empty()) system(("rm -rf " + directory_).c_str());
    if (GetParam()) modeswitch::StopOpenbox();
  }
  void Start() {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(directory_.c_str()) != 0) _exit(126);
      // In a sanitizer build LeakSanitizer's tracer now and then crashes stopping Mesa's
      // threads at the program's exit, which would turn exit code 0 into 1. Leaks are
      // the soak's to find, in one process with the same code.
      if (const char* asan = getenv("ASAN_OPTIONS"))
        setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
      execl(VELMORIN_PROGRAM, VELMORIN_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // The program's one viewable top-level window, by its process id.
  std::string Window() {
    for (int i = 0; i < 100; ++i) {
      std::string id;
      FILE* pipe = popen(("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null").c_str(), "r");
      char line[64];
      if (pipe && fgets(line, sizeof line, pipe)) id = line;
      if (pipe) pclose(pipe);
      if (!id.empty()) return id.substr(0, id.find('\n'));
      usleep(50 * 1000);
    }
    return "";
  }
  // A key held as a person holds it, once the window has been up a second (keys
  // before then may land before the program's loop runs, or on the window it is
  // rebuilding).
  void Press(const std::string& key) {
    sleep(1);
    const std::string window = Window();
    system(("xdotool windowfocus " + window + " 2>/dev/null; sleep 0.2; xdotool keydown " + key +
            "; sleep 0.08; xdotool keyup " + key).c_str());
  }
  int Terminate() {
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(50 * 1000);
    const bool ended = waitpid(pid_, &status, WNOHANG) != 0;
    if (ended) pid_ = 0;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string directory_;
  pid_t pid_ = 0;
};

TEST_P(Program, FullScreenSwitchesTheModeAndF4AndSigtermRestoreTheDesktops) {
  Start();
  ASSERT_TRUE(WaitForScreenMode(800, 600, 15000)) << Describe(CurrentScreenMode());
  const Geometry full = OfXWindow(Window());
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.width, 800);
  EXPECT_EQ(full.height, 600) << Describe(full);
  Press("F4");
  EXPECT_TRUE(WaitForScreenMode(kDesktopWidth, kDesktopHeight, 10000)) << "windowed: " << Describe(CurrentScreenMode());
  Press("F4");
  EXPECT_TRUE(WaitForScreenMode(800, 600, 10000)) << "full screen again: " << Describe(CurrentScreenMode());
  EXPECT_EQ(Terminate(), 0);
  EXPECT_TRUE(WaitForScreenMode(kDesktopWidth, kDesktopHeight, 5000)) << "ended: " << Describe(CurrentScreenMode());
}

INSTANTIATE_TEST_SUITE_P(WindowManager, Program, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Openbox" : "None");
                         });

}  // namespace

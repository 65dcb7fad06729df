// Rebuilds its window as the program's F4 does, for the native Wayland test:
//   user32_rebuild_probe
// A window of the program's kind (decorated, 640 x 480 client area) filled with
// magenta through its own GL context; R destroys it and builds the other kind (full
// screen at the desktop's size, borderless, then decorated again, ...), printing
// "built N windowed" or "built N fullscreen" once the new window's first frame is
// presented ("R: rebuild N" on standard error as each begins), or "fault N: ..." where
// a window did not hear what Windows tells a new one (WM_CREATE, WM_SIZE, activation,
// a handle of its own) or the old one did not hear WM_DESTROY. Esc or the window's
// close button end it with 0, after "keys A N": how many A key presses its windows got.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/user32/standin_window.h"
#include "platform/winapi/user32.h"

namespace {

constexpr char kClassName[] = "RebuildProbe";
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr Uint32 kWindowlessMs = 150;

bool g_rebuildAsked = false;
int g_aPresses = 0;

// What the current and the last window heard of their lives.
struct Heard {
  HWND window = nullptr;
  bool created = false, sized = false, activated = false, destroyed = false;
};
Heard g_heard[2];  // [0] the window being built or shown, [1] the one before

Heard* HeardBy(HWND hwnd) {
  for (Heard& heard : g_heard)
    if (heard.window == hwnd) return &heard;
  // WM_CREATE comes before CreateWindowExA has returned the handle.
  if (g_heard[0].window == nullptr) {
    g_heard[0].window = hwnd;
    return &g_heard[0];
  }
  return nullptr;
}

using ClearColorCall = void (*)(float, float, float, float);
using ClearCall = void (*)(unsigned);
constexpr unsigned kColorBufferBit = 0x00004000;

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Heard* heard = HeardBy(hwnd)) {
    if (message == WM_CREATE) heard->created = true;
    if (message == WM_SIZE) heard->sized = true;
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) heard->activated = true;
    if (message == WM_DESTROY) heard->destroyed = true;
  }
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == 'R') g_rebuildAsked = true;
      if (wParam == 'A' && (lParam & (1 << 30)) == 0) ++g_aPresses;
      if (wParam == VK_ESCAPE) PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

struct Build {
  HWND window = nullptr;
  SDL_GLContext context = nullptr;
  bool fullscreen = false;
};

bool MakeBuild(bool fullscreen, Build* build) {
  RECT outer = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  build->fullscreen = fullscreen;
  build->window = CreateWindowExA(0, kClassName, "Rebuild probe", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, width, height, nullptr, nullptr,
                                  StandInModuleInstance(), nullptr);
  if (build->window == nullptr) return false;
  if (fullscreen) {
    SetWindowLongA(build->window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
    StandInDesktop desktop{};
    if (!StandInGetDesktop(&desktop)) return false;
    StandInEnterDeviceFullscreen(build->window, desktop.width, desktop.height);
  }
  build->context = SDL_GL_CreateContext(StandInSdlWindow(build->window));
  if (build->context == nullptr) return false;
  if (!fullscreen) {
    SetWindowPos(build->window, HWND_NOTOPMOST, outer.left + 20, outer.top + 30, width, height,
                 SWP_SHOWWINDOW);
  }
  ShowWindow(build->window, SW_SHOW);
  SetForegroundWindow(build->window);
  SetFocus(build->window);
  return true;
}

void EndBuild(Build* build) {
  SDL_Window* sdl = StandInSdlWindow(build->window);
  if (build->context != nullptr) {
    SDL_GL_MakeCurrent(sdl, nullptr);
    SDL_GL_DeleteContext(build->context);
  }
  if (build->fullscreen) StandInLeaveDeviceFullscreen(build->window);
  if (build->window != nullptr) DestroyWindow(build->window);
  *build = Build();
}

// What is wrong with what the new window and the one before it heard; empty if nothing.
std::string FaultOfRebuild(bool first) {
  const Heard& now = g_heard[0];
  const Heard& before = g_heard[1];
  if (!now.created) return "the new window heard no WM_CREATE";
  if (!now.sized) return "the new window heard no WM_SIZE";
  if (!now.activated) return "the new window was not activated";
  if (first) return "";
  if (now.window == before.window) return "the new window has the old one's handle";
  if (!before.destroyed) return "the old window heard no WM_DESTROY";
  return "";
}

void Present(const Build& build) {
  static const auto clearColor = reinterpret_cast<ClearColorCall>(SDL_GL_GetProcAddress("glClearColor"));
  static const auto clear = reinterpret_cast<ClearCall>(SDL_GL_GetProcAddress("glClear"));
  SDL_Window* sdl = StandInSdlWindow(build.window);
  SDL_GL_MakeCurrent(sdl, build.context);
  clearColor(1.0f, 0.0f, 1.0f, 1.0f);
  clear(kColorBufferBit);
  SDL_GL_SwapWindow(sdl);
}

}  // namespace

int main() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ProbeProc;
  windowClass.hInstance = StandInModuleInstance();
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExA(&windowClass)) return 2;
  Build build;
  if (!MakeBuild(false, &build)) return 2;
  int built = 0;
  bool announced = false;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        EndBuild(&build);
        std::printf("keys A %d\n", g_aPresses);
        std::fflush(stdout);
        return static_cast<int>(msg.wParam);
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (g_rebuildAsked) {
      g_rebuildAsked = false;
      std::fprintf(stderr, "R: rebuild %d\n", built + 1);
      const bool fullscreen = !build.fullscreen;
      g_heard[1] = g_heard[0];
      g_heard[0] = Heard();
      EndBuild(&build);
      // As long as the program's device takes to go and the next to come, with no
      // window of the probe's alive and the queue looked at (the display's events
      // taken in): keys pressed meanwhile must reach the next window.
      for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < kWindowlessMs;) {
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        SDL_Delay(10);
      }
      if (!MakeBuild(fullscreen, &build)) return 2;
      ++built;
      announced = false;
    }
    Present(build);
    if (!announced) {
      const std::string fault = FaultOfRebuild(built == 0);
      if (!fault.empty()) {
        std::printf("fault %d: %s\n", built, fault.c_str());
      } else {
        std::printf("built %d %s\n", built, build.fullscreen ? "fullscreen" : "windowed");
      }
      std::fflush(stdout);
      announced = true;
    }
    SDL_Delay(5);
  }
}

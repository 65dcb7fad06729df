// Rebuilds its window as the program's F4 does, for the native Wayland test:
//   user32_rebuild_probe
// A window of the program's kind (decorated, 640 x 480 client area) filled with
// magenta through its own GL context; R destroys it and builds the other kind (full
// screen at the desktop's size, borderless, then decorated again, ...), printing
// "built N windowed" or "built N fullscreen" once the new window's first frame is
// presented ("R: rebuild N" on standard error as each begins). Esc or the window's
// close button end it with 0.
#include <SDL.h>

#include <cstdio>

#include "platform/user32/standin_window.h"
#include "platform/winapi/user32.h"

namespace {

constexpr char kClassName[] = "RebuildProbe";
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

bool g_rebuildAsked = false;

using ClearColorCall = void (*)(float, float, float, float);
using ClearCall = void (*)(unsigned);
constexpr unsigned kColorBufferBit = 0x00004000;

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == 'R') g_rebuildAsked = true;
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
        return static_cast<int>(msg.wParam);
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (g_rebuildAsked) {
      g_rebuildAsked = false;
      std::fprintf(stderr, "R: rebuild %d\n", built + 1);
      const bool fullscreen = !build.fullscreen;
      EndBuild(&build);
      if (!MakeBuild(fullscreen, &build)) return 2;
      ++built;
      announced = false;
    }
    Present(build);
    if (!announced) {
      std::printf("built %d %s\n", built, build.fullscreen ? "fullscreen" : "windowed");
      std::fflush(stdout);
      announced = true;
    }
    SDL_Delay(5);
  }
}

// WindowProc: keeps the KeyState table and the active flag, follows resizes with
// the projection while a Scene exists, and turns closing into WM_QUIT.
#include "app/window_proc.h"

#include "app/shell.h"
#include "scene/scene.h"

namespace {

// The wheel's entries in KeyState: a notch away from and towards the user.
constexpr int kWheelAwayKey = VK_F13;
constexpr int kWheelTowardsKey = VK_F14;

void SetKey(WPARAM code, unsigned char down) {
  if (code < sizeof AppState.keys) AppState.keys[code] = down;
}

void RecordWheel(WPARAM wParam) {
  const int notches = WheelNotches(wParam);
  if (notches == 1) AppState.keys[kWheelAwayKey] = 1;
  if (notches == -1) AppState.keys[kWheelTowardsKey] = 1;
}

}  // namespace

int WheelNotches(WPARAM wParam) { return GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA; }

bool IsRefusedSysCommand(WPARAM command) { return command == SC_SCREENSAVE || command == SC_MONITORPOWER; }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (AppState.scene) Scene::SetProjection(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_ACTIVATE:
      AppState.active = HIWORD(wParam) == 0 ? 1 : 0;
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    case WM_KEYDOWN:
      SetKey(wParam, 1);
      return 0;
    case WM_KEYUP:
      SetKey(wParam, 0);
      return 0;
    case WM_SYSCOMMAND:
      if (IsRefusedSysCommand(wParam)) return 0;
      break;
    case WM_LBUTTONDOWN:
      AppState.keys[VK_LBUTTON] = 1;
      return 0;
    case WM_LBUTTONUP:
      AppState.keys[VK_LBUTTON] = 0;
      return 0;
    case WM_RBUTTONDOWN:
      AppState.keys[VK_RBUTTON] = 1;
      return 0;
    case WM_RBUTTONUP:
      AppState.keys[VK_RBUTTON] = 0;
      return 0;
    case WM_MOUSEWHEEL:
      RecordWheel(wParam);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Building and tearing down the window, the device and the Scene. Every failure
// tears down what was built, then shows its message, so the box comes after the
// window is gone.
#include <new>

#include "app/messages.h"
#include "app/present_parameters.h"
#include "app/shell.h"
#include "scene/scene.h"

namespace {

constexpr DWORD kFullscreenStyle = WS_POPUP | WS_VISIBLE | WS_SYSMENU;
// Where a windowed build puts its client area on the screen.
constexpr int kWindowedClientX = 20;
constexpr int kWindowedClientY = 30;

int FailBuild(ShellMessageId id) {
  DestroyWindowAndDevice();
  ShowShellMessage(id);
  return 0;
}

bool RegisterWindowClass() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_CLASSDC | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = AppState.instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClassName;
  windowClass.hIconSm = LoadIconA(AppState.instance, MAKEINTRESOURCEA(kIconResource));
  return RegisterClassExA(&windowClass) != 0;
}

// The window rectangle whose client area is width x height, in every mode.
RECT OuterRectangle(int width, int height) {
  RECT outer = {0, 0, width, height};  // what SetRect makes, should the call fail
  SetRect(&outer, 0, 0, width, height);
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  return outer;
}

HRESULT TryCreateDevice(DWORD vertexProcessing, D3DPRESENT_PARAMETERS params) {
  return AppState.direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, AppState.window,
                                         vertexProcessing, &params, &AppState.device);
}

// Hardware vertex processing first, then once with software.
bool CreateDevice(const D3DPRESENT_PARAMETERS& params) {
  if (SUCCEEDED(TryCreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING, params))) return true;
  if (AppState.device) { AppState.device->Release(); AppState.device = nullptr; }
  return SUCCEEDED(TryCreateDevice(D3DCREATE_SOFTWARE_VERTEXPROCESSING, params));
}

bool CreateScene() {
  AppState.scene = new (std::nothrow) Scene;
  if (AppState.scene && !AppState.sceneFailed) return true;
  delete AppState.scene;
  AppState.scene = nullptr;
  return false;
}

}  // namespace

int CreateWindowAndDevice(const char* title, int width, int height, int colorBits, bool fullscreen) {
  StartupSettings.fullscreen = fullscreen ? 1 : 0;

  AppState.direct3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!AppState.direct3d) {
    ShowShellMessage(kMessageNoDirect3D);
    return 0;
  }
  if (!RegisterWindowClass()) return FailBuild(kMessageRegisterClass);

  const RECT outer = OuterRectangle(width, height);
  const int outerWidth = outer.right - outer.left;
  const int outerHeight = outer.bottom - outer.top;
  AppState.window = CreateWindowExA(WS_EX_LEFT, kWindowClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                    CW_USEDEFAULT, outerWidth, outerHeight, nullptr, nullptr,
                                    AppState.instance, nullptr);
  if (!AppState.window) return FailBuild(kMessageCreateWindow);
  if (fullscreen) SetWindowLongA(AppState.window, GWL_STYLE, static_cast<LONG>(kFullscreenStyle));

  D3DDISPLAYMODE desktop{};
  if (FAILED(AppState.direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) {
    return FailBuild(kMessageDisplayMode);
  }
  RECT client{};
  if (!fullscreen) GetClientRect(AppState.window, &client);
  const D3DPRESENT_PARAMETERS params = ChoosePresentParameters(
      {fullscreen, width, height, colorBits, StartupSettings.vsync, StartupSettings.multisample,
       AppState.window, desktop.Format, client.right, client.bottom});
  if (!CreateDevice(params)) return FailBuild(kMessageCreateDevice);

  if (!fullscreen) {
    SetWindowPos(AppState.window, HWND_NOTOPMOST, outer.left + kWindowedClientX, outer.top + kWindowedClientY,
                 outerWidth, outerHeight, SWP_SHOWWINDOW);
  }
  AppState.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  AppState.device->SetRenderState(D3DRS_LIGHTING, FALSE);
  ShowWindow(AppState.window, SW_SHOW);
  SetForegroundWindow(AppState.window);
  SetFocus(AppState.window);

  if (!CreateScene()) return FailBuild(kMessageScene);
  return 1;
}

void DestroyWindowAndDevice() {
  if (AppState.device) { AppState.device->Release(); AppState.device = nullptr; }
  if (AppState.direct3d) { AppState.direct3d->Release(); AppState.direct3d = nullptr; }
  if (AppState.window) {
    if (!DestroyWindow(AppState.window)) ShowShellMessage(kMessageDestroyWindow);
    AppState.window = nullptr;
  }
  if (!UnregisterClassA(kWindowClassName, AppState.instance)) {
    ShowShellMessage(kMessageUnregisterClass);
    AppState.instance = nullptr;
  }
}

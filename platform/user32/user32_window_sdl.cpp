// Implements windows over SDL windows: CreateWindowExA, DestroyWindow,
// GetWindowLongA / SetWindowLongA (style and extended style), GetClientRect,
// GetWindowRect, SetWindowPos, ShowWindow, SetForegroundWindow, SetFocus,
// StandInSdlWindow and StandInClientOrigin, with the window procedure called from
// inside them (WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS,
// WM_KILLFOCUS, WM_DESTROY) as on Windows. On native Wayland a window made while a
// destroyed one's SDL window is still shown (the keyboard's hand-over) takes that SDL
// window over rather than have the compositor map a new toplevel. Not implemented:
// child windows, menus, window extra bytes, GWL_WNDPROC, Z-order beyond topmost and
// raising.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/user32/standin_window.h"
#include "platform/user32/user32_internal_sdl.h"

using namespace user32sdl;

namespace {

std::vector<std::unique_ptr<WindowRecord>> g_windows;
// How deep in window procedures we are: a window destroyed from inside one keeps
// its (emptied) record until the program's next CreateWindowExA or DestroyWindow
// outside any procedure, so that no caller up the stack (ShowWindow, SetWindowPos,
// ... still working on the record once the procedure returns) holds a freed one.
int g_procedureDepth = 0;
uintptr_t g_nextHandle = 0x00010010;
HWND g_focus = nullptr;

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
// How long a window given a shown SDL window may stay unshown by the program before
// the SDL window is hidden to match (the keyboard's hand-over waits as long).
constexpr Uint32 kLongestAdoptedUnshownMs = 1000;
HWND NewHandle() {
  const HWND handle = reinterpret_cast<HWND>(g_nextHandle);
  g_nextHandle += 4;
  return handle;
}

void SetWindowGlAttributes(bool withAlpha) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, withAlpha ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // No stencil: the program's depth formats (D24X8, D16) have none, and with one
  // llvmpipe clears depth with a masked pass that keeps it. A device whose format has
  // a stencil draws into a target of its own that has it.
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

SDL_Window* CreateSdlWindow(LPCSTR title, DWORD style, int width, int height) {
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
  if (StyleIsResizable(style)) flags |= SDL_WINDOW_RESIZABLE;
  if (!StyleIsDecorated(style)) flags |= SDL_WINDOW_BORDERLESS;
  return StandInCreateGlWindow(title != nullptr ? title : "", SDL_WINDOWPOS_UNDEFINED,
                               SDL_WINDOWPOS_UNDEFINED, width, height, flags);
}

// The SDL window a destroyed window left shown (native Wayland), made what a new one
// of this style, size and title would be; null when none was left. What the old
// window was and the new one is not goes: full screen, minimised or maximised,
// always on top, the frame, the size. Its surface and the compositor's toplevel stay,
// with the keyboard on them.
SDL_Window* AdoptKeptSdlWindow(LPCSTR title, DWORD style, int width, int height) {
  SDL_Window* sdl = TakeKeptWindow();
  if (sdl == nullptr) return nullptr;
  const Uint32 flags = SDL_GetWindowFlags(sdl);
  if ((flags & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(sdl, 0);
  if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) SDL_RestoreWindow(sdl);
  if ((flags & SDL_WINDOW_ALWAYS_ON_TOP) != 0) SDL_SetWindowAlwaysOnTop(sdl, SDL_FALSE);
  SDL_SetWindowTitle(sdl, title != nullptr ? title : "");
  const bool bordered = StyleIsDecorated(style);
  const bool resizable = StyleIsResizable(style);
  if (bordered != ((flags & SDL_WINDOW_BORDERLESS) == 0))
    SDL_SetWindowBordered(sdl, bordered ? SDL_TRUE : SDL_FALSE);
  if (resizable != ((flags & SDL_WINDOW_RESIZABLE) != 0))
    SDL_SetWindowResizable(sdl, resizable ? SDL_TRUE : SDL_FALSE);
  int oldWidth = 0, oldHeight = 0;
  SDL_GetWindowSize(sdl, &oldWidth, &oldHeight);
  if (oldWidth != width || oldHeight != height) SDL_SetWindowSize(sdl, width, height);
  return sdl;
}

void SetIconFromClass(SDL_Window* window, const WindowClassRecord& windowClass) {
  HICON icon = windowClass.smallIcon != nullptr ? windowClass.smallIcon : windowClass.icon;
  SDL_Surface* picture = CreateIconSurface(icon);
  if (picture == nullptr) return;
  SDL_SetWindowIcon(window, picture);
  SDL_FreeSurface(picture);
}

int ClientExtent(int outer, int frameA, int frameB, int fallback) {
  if (outer == CW_USEDEFAULT) return fallback;
  return std::max(1, outer - frameA - frameB);
}

void SendClientOrigin(WindowRecord& window) {
  SendToWindowProc(window.handle, WM_MOVE, 0, MAKELPARAM(window.input.screenX, window.input.screenY));
}

void MapWindow(WindowRecord& window) {
  if (window.mapped) return;
  window.adoptedShown = false;
  // A window manager drops the state of a window it unmapped (hidden, or never
  // shown): the full-screen wish goes with every mapping.
  if (window.desktopFullscreen && !window.desktopFullscreenBySdl)
    AskFullscreenState(window.sdl, false, true);
  SDL_ShowWindow(window.sdl);
  // SDL 3 switches the mode for a full screen asked while hidden as it shows the
  // window, and keeps the switch only once a window manager says the window took it.
  if (window.displayModeSwitched) StateFullscreenWithoutWindowManager(window.sdl, true);
  window.mapped = true;
  window.style |= WS_VISIBLE;
  SendToWindowProc(window.handle, WM_SHOWWINDOW, TRUE, 0);
  RefreshInputGeometry(window);
  ReportClientSize(window);
}

// The program's side of hiding: its window is no longer shown, whatever SDL's is.
void NoteUnmapped(WindowRecord& window) {
  if (!window.mapped) return;
  window.mapped = false;
  window.style &= ~WS_VISIBLE;
  SendToWindowProc(window.handle, WM_SHOWWINDOW, FALSE, 0);
  DeactivateWindow(window);
}

void UnmapWindow(WindowRecord& window) {
  if (window.adoptedShown) {
    window.adoptedShown = false;
    SDL_HideWindow(window.sdl);
  }
  if (!window.mapped) return;
  SDL_HideWindow(window.sdl);
  NoteUnmapped(window);
}

// Minimising and restoring go through the same translation as the user's doing.
void SendWindowEvent(WindowRecord& window, Uint8 kind) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = kind;
  event.window.windowID = window.sdlId;
  event.window.timestamp = SDL_GetTicks();
  InputDeviceState devices;
  std::vector<MSG> messages;
  TranslateSdlEvent(event, window.input, devices, messages);
  for (const MSG& msg : messages) SendToWindowProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void ApplyStyle(WindowRecord& window) {
  SDL_SetWindowBordered(window.sdl, StyleIsDecorated(window.style) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(window.sdl, StyleIsResizable(window.style) ? SDL_TRUE : SDL_FALSE);
  window.frame = FrameForNewWindow(window.style);
}

void ApplyZOrder(WindowRecord& window, HWND insertAfter) {
  if (insertAfter == HWND_TOPMOST) {
    SDL_SetWindowAlwaysOnTop(window.sdl, SDL_TRUE);
  } else if (insertAfter == HWND_NOTOPMOST) {
    SDL_SetWindowAlwaysOnTop(window.sdl, SDL_FALSE);
  } else if (insertAfter == HWND_TOP && window.mapped) {
    SDL_RaiseWindow(window.sdl);
  }
}

void DestroyRecord(WindowRecord& window) {
  // What SDL holds for the window is translated while the window is still known.
  QueuePendingEvents();
  // An activation the display gave that is still queued goes with the window's other
  // messages: the procedure is owed the deactivation only of one it heard.
  if (!window.heardActive) window.input.active = false;
  // A window on its way out needs no geometry restored.
  window.destroying = true;
  window.deviceFullscreen = false;
  // Shown on, where the keyboard must wait for the next window (native Wayland).
  const bool kept = (window.mapped || window.adoptedShown) &&
                    KeepsKeyboardUntilHandedOver(window.sdl);
  window.adoptedShown = false;
  if (kept) {
    NoteUnmapped(window);
  } else {
    UnmapWindow(window);
  }
  SendToWindowProc(window.handle, WM_DESTROY, 0, 0);
  if (g_focus == window.handle) g_focus = nullptr;
  KeepInputOfDestroyedWindow(window.handle);
  if (!kept) StandInDestroySdlWindow(window.sdl);
  window.sdl = nullptr;
}

void ForgetDestroyedWindows() {
  g_windows.erase(std::remove_if(g_windows.begin(), g_windows.end(),
                                 [](const std::unique_ptr<WindowRecord>& record) {
                                   return record->sdl == nullptr;
                                 }),
                  g_windows.end());
}

}  // namespace

SDL_Window* StandInCreateGlWindow(const char* title, int x, int y, int width, int height,
                                  uint32_t flags) {
  SetWindowGlAttributes(true);
  SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
  if (window == nullptr) {
    // A display without an alpha channel in its visuals still serves the device,
    // which keeps alpha in its own targets where it needs it.
    SetWindowGlAttributes(false);
    window = SDL_CreateWindow(title, x, y, width, height, flags);
  }
  return window;
}

WindowRecord* user32sdl::FindWindowRecord(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  for (const auto& window : g_windows) {
    if (window->handle == hwnd && !window->destroying) return window.get();
  }
  return nullptr;
}

WindowRecord* user32sdl::FindWindowRecordBySdlId(Uint32 sdlId) {
  for (const auto& window : g_windows) {
    if (window->sdlId == sdlId && !window->destroying) return window.get();
  }
  return nullptr;
}

std::vector<WindowRecord*> user32sdl::AllWindows() {
  std::vector<WindowRecord*> windows;
  for (const auto& window : g_windows) {
    if (!window->destroying) windows.push_back(window.get());
  }
  return windows;
}

LRESULT user32sdl::SendToWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  for (const auto& window : g_windows) {
    // A window being destroyed still hears its WM_DESTROY.
    if (window->handle != hwnd || window->sdl == nullptr) continue;
    proc = window->proc;
    if (message == WM_ACTIVATE) window->heardActive = LOWORD(wParam) != WA_INACTIVE;
  }
  if (proc == nullptr) return 0;
  ++g_procedureDepth;
  const LRESULT result = proc(hwnd, message, wParam, lParam);
  --g_procedureDepth;
  return result;
}

void user32sdl::HideAdoptedWindowsNotShown() {
  const Uint32 now = SDL_GetTicks();
  for (WindowRecord* window : AllWindows()) {
    if (window->adoptedShown && now - window->adoptedAt > kLongestAdoptedUnshownMs)
      UnmapWindow(*window);
  }
}

void user32sdl::CurrentClientSize(const WindowRecord& window, int* width, int* height) {
  if (window.input.minimized) {
    *width = 0;
    *height = 0;
    return;
  }
  int sdlWidth = 0;
  int sdlHeight = 0;
  SDL_GetWindowSize(window.sdl, &sdlWidth, &sdlHeight);
  ProgramClientSize(window.input, sdlWidth, sdlHeight, width, height);
}

void user32sdl::RefreshInputGeometry(WindowRecord& window) {
  if (!TrueClientGeometry(window.sdl, &window.input.screenX, &window.input.screenY,
                          &window.input.windowWidth, &window.input.windowHeight)) {
    SDL_GetWindowSize(window.sdl, &window.input.windowWidth, &window.input.windowHeight);
    SDL_GetWindowPosition(window.sdl, &window.input.screenX, &window.input.screenY);
  }
}

void user32sdl::ReportClientSize(WindowRecord& window) {
  int width = 0;
  int height = 0;
  CurrentClientSize(window, &width, &height);
  UINT kind = SIZE_RESTORED;
  if (window.input.minimized) kind = SIZE_MINIMIZED;
  else if (window.input.maximized) kind = SIZE_MAXIMIZED;
  MSG msg;
  if (NextSizeMessage(window.input, width, height, kind, &msg)) {
    SendToWindowProc(window.handle, WM_SIZE, msg.wParam, msg.lParam);
  }
}

void user32sdl::ActivateWindow(WindowRecord& window) {
  if (window.input.active) return;
  for (WindowRecord* other : AllWindows()) {
    if (other != &window) DeactivateWindow(*other);
  }
  window.input.active = true;
  g_focus = window.handle;
  ScreenSaverQuestionDue();
  SendToWindowProc(window.handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, window.input.minimized ? 1 : 0), 0);
  SendToWindowProc(window.handle, WM_SETFOCUS, 0, 0);
}

void user32sdl::DeactivateWindow(WindowRecord& window) {
  if (!window.input.active) return;
  window.input.active = false;
  if (g_focus == window.handle) g_focus = nullptr;
  ScreenSaverQuestionDue();
  SendToWindowProc(window.handle, WM_KILLFOCUS, 0, 0);
  SendToWindowProc(window.handle, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window.input.minimized ? 1 : 0), 0);
}

SDL_Window* StandInSdlWindow(HWND hwnd) {
  WindowRecord* window = FindWindowRecord(hwnd);
  return window != nullptr ? window->sdl : nullptr;
}

bool StandInClientOrigin(HWND hwnd, int* x, int* y) {
  WindowRecord* window = FindWindowRecord(hwnd);
  if (window == nullptr) return false;
  int width = 0, height = 0;
  return TrueClientGeometry(window->sdl, x, y, &width, &height);
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND /*hWndParent*/,
                            HMENU /*hMenu*/, HINSTANCE hInstance, LPVOID lpParam) {
  if (g_procedureDepth == 0) ForgetDestroyedWindows();
  const WindowClassRecord* windowClass = FindWindowClass(lpClassName, hInstance);
  if (windowClass == nullptr || !EnsureSdlVideo()) return nullptr;
  // The outer size asked for includes the frame: the client area is what is left,
  // and the window is made at that size, with nothing to resize afterwards.
  const FrameExtents frame = FrameForNewWindow(dwStyle);
  const int width = ClientExtent(nWidth, frame.left, frame.right, kDefaultWidth);
  const int height = ClientExtent(nHeight, frame.top, frame.bottom, kDefaultHeight);
  SDL_Window* sdl = AdoptKeptSdlWindow(lpWindowName, dwStyle, width, height);
  const bool adopted = sdl != nullptr;
  if (!adopted) sdl = CreateSdlWindow(lpWindowName, dwStyle, width, height);
  if (sdl == nullptr) return nullptr;

  auto record = std::make_unique<WindowRecord>();
  WindowRecord& window = *record;
  window.handle = NewHandle();
  window.sdl = sdl;
  window.sdlId = SDL_GetWindowID(sdl);
  window.proc = windowClass->proc;
  window.className = windowClass->name;
  window.style = dwStyle & ~WS_VISIBLE;
  window.exStyle = dwExStyle;
  window.input.hwnd = window.handle;
  if (adopted) {
    window.adoptedShown = true;
    window.adoptedAt = SDL_GetTicks();
    // The keyboard stays where it was: no focus event will say so.
    window.input.focused = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }
  SetIconFromClass(sdl, *windowClass);
  g_windows.push_back(std::move(record));

  window.frame = frame;
  if (X != CW_USEDEFAULT) PlaceClientArea(window, X + frame.left, Y + frame.top, width, height);
  RefreshInputGeometry(window);

  const HWND handle = window.handle;
  if (SendToWindowProc(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(lpParam)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (WindowRecord* created = FindWindowRecord(handle)) {
    ReportClientSize(*created);
    SendClientOrigin(*created);
    HandOrphanedInputTo(handle);
  }
  if ((dwStyle & WS_VISIBLE) != 0) ShowWindow(handle, SW_SHOW);
  return FindWindowRecord(handle) != nullptr ? handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  WindowRecord* window = FindWindowRecord(hWnd);
  if (window == nullptr) return FALSE;
  DestroyRecord(*window);
  if (g_procedureDepth == 0) ForgetDestroyedWindows();
  return TRUE;
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
  WindowRecord* window = FindWindowRecord(hWnd);
  if (window == nullptr) return 0;
  if (nIndex == GWL_STYLE) {
    DWORD style = window->style;
    if (window->input.minimized) style |= WS_MINIMIZE;
    if (window->input.maximized) style |= WS_MAXIMIZE;
    return static_cast<LONG>(style);
  }
  if (nIndex == GWL_EXSTYLE) return static_cast<LONG>(window->exStyle);
  return 0;
}

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
  WindowRecord* window = FindWindowRecord(hWnd);
  if (window == nullptr) return 0;
  if (nIndex == GWL_EXSTYLE) {
    const LONG previous = static_cast<LONG>(window->exStyle);
    window->exStyle = static_cast<DWORD>(dwNewLong);
    return previous;
  }
  if (nIndex != GWL_STYLE) return 0;
  const LONG previous = static_cast<LONG>(window->style);
  // WS_VISIBLE is only recorded, as on Windows, where setting it this way shows
  // nothing until the window is next shown or moved.
  window->style = static_cast<DWORD>(dwNewLong) & ~(WS_MINIMIZE | WS_MAXIMIZE);
  if (!window->deviceFullscreen) ApplyStyle(*window);
  return previous;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  WindowRecord* window = FindWindowRecord(hWnd);
  if (window == nullptr || lpRect == nullptr) return FALSE;
  int width = 0;
  int height = 0;
  CurrentClientSize(*window, &width, &height);
  return SetRect(lpRect, 0, 0, width, height);
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  WindowRecord* window = FindWindowRecord(hWnd);
  if (window == nullptr || lpRect == nullptr) return FALSE;
  if (window->deviceFullscreen) {
    return SetRect(lpRect, 0, 0, window->input.modeWidth, window->input.modeHeight);
  }
  int x = 0, y = 0, width = 0, height = 0;
  TrueClientGeometry(window->sdl, &x, &y, &width, &height);
  const FrameExtents& frame = window->frame;
  return SetRect(lpRect, x - frame.left, y - frame.top, x + width + frame.right,
                 y + height + frame.bottom);
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  WindowRecord* window = FindWindowRecord(hWnd);
  if (window == nullptr) return FALSE;
  const HWND handle = window->handle;
  if ((uFlags & SWP_NOZORDER) == 0) ApplyZOrder(*window, hWndInsertAfter);
  if ((uFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) && !window->deviceFullscreen) {
    int x = 0, y = 0, width = 0, height = 0;
    TrueClientGeometry(window->sdl, &x, &y, &width, &height);
    const FrameExtents& frame = window->frame;
    if ((uFlags & SWP_NOMOVE) == 0) {
      x = X + frame.left;
      y = Y + frame.top;
    }
    if ((uFlags & SWP_NOSIZE) == 0) {
      width = std::max(1, cx - frame.left - frame.right);
      height = std::max(1, cy - frame.top - frame.bottom);
    }
    PlaceClientArea(*window, x, y, width, height);
  }
  if ((uFlags & SWP_HIDEWINDOW) != 0) UnmapWindow(*window);
  if ((uFlags & SWP_SHOWWINDOW) != 0) MapWindow(*window);
  if ((window = FindWindowRecord(handle)) == nullptr) return TRUE;
  RefreshInputGeometry(*window);
  ReportClientSize(*window);
  if ((uFlags & SWP_NOMOVE) == 0) SendClientOrigin(*window);
  if ((window = FindWindowRecord(handle)) == nullptr) return TRUE;
  if ((uFlags & SWP_SHOWWINDOW) != 0 && (uFlags & SWP_NOACTIVATE) == 0) ActivateWindow(*window);
  return TRUE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  WindowRecord* window = FindWindowRecord(hWnd);
  if (window == nullptr) return FALSE;
  const BOOL wasVisible = window->mapped ? TRUE : FALSE;
  switch (nCmdShow) {
    case SW_HIDE:
      UnmapWindow(*window);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      MapWindow(*window);
      SDL_MinimizeWindow(window->sdl);
      SendWindowEvent(*window, SDL_WINDOWEVENT_MINIMIZED);
      break;
    case SW_MAXIMIZE:
      MapWindow(*window);
      SDL_MaximizeWindow(window->sdl);
      window->input.maximized = true;
      RefreshInputGeometry(*window);
      ReportClientSize(*window);
      ActivateWindow(*window);
      break;
    default: {
      const bool restore = nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL;
      if (restore && (window->input.minimized || window->input.maximized)) {
        SDL_RestoreWindow(window->sdl);
        RefreshInputGeometry(*window);
        SendWindowEvent(*window, SDL_WINDOWEVENT_RESTORED);
      }
      MapWindow(*window);
      if ((window = FindWindowRecord(hWnd)) != nullptr && nCmdShow != SW_SHOWNOACTIVATE) {
        ActivateWindow(*window);
      }
      break;
    }
  }
  return wasVisible;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  WindowRecord* window = FindWindowRecord(hWnd);
  if (window == nullptr) return FALSE;
  if (window->mapped) SDL_RaiseWindow(window->sdl);
  ActivateWindow(*window);
  return TRUE;
}

HWND WINAPI SetFocus(HWND hWnd) {
  const HWND previous = g_focus;
  if (hWnd == nullptr) {
    g_focus = nullptr;
    return previous;
  }
  WindowRecord* window = FindWindowRecord(hWnd);
  if (window == nullptr) return nullptr;
  // Keyboard focus on the display too: without a window manager nobody else gives it
  // to a new window once the previous one is gone.
  if (window->mapped) GiveInputFocus(window->sdl);
  ActivateWindow(*window);
  g_focus = hWnd;
  return previous;
}

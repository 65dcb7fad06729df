// Implements StandInEnterDeviceFullscreen, StandInLeaveDeviceFullscreen and
// StandInFullscreenSwitchesMode. Where the
// window's display offers a mode of the device's size, the window takes SDL's full
// screen in that mode: SDL switches the display while the window is shown, and back
// to the desktop's mode while it is hidden or minimised (as SDL does when another
// window takes the focus), and when it is destroyed or leaves. Elsewhere the window
// becomes a borderless window at the screen's origin and size that asks the window
// manager for the full-screen state, so that no panel or dock stays over it, and the
// Direct3D half scales its frame into whatever drawable the window then has. On X11
// the request (EWMH _NET_WM_STATE_FULLSCREEN) is our own and never waited on, where
// SDL's desktop full screen would wait 100 ms for the window manager at every change
// of a shown window; elsewhere (the toplevel's state on Wayland) it is SDL's. Either
// way the window reports the device's mode size as its client area until it leaves.
// Xwayland's emulated modes are not switched to. Not implemented: a choice of mode
// by colour depth; the desktop's mode restored after the program is killed outright
// (SIGKILL).
#include <cstring>
#include <vector>

#include "platform/user32/display_mode_choice.h"
#include "platform/user32/standin_window.h"
#include "platform/user32/user32_internal_sdl.h"

using namespace user32sdl;

namespace {

int DisplayOf(SDL_Window* window) {
  const int display = SDL_GetWindowDisplayIndex(window);
  return display < 0 ? 0 : display;
}

SDL_Rect ScreenOf(SDL_Window* window) {
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(DisplayOf(window), &bounds) != 0) SDL_GetDisplayBounds(0, &bounds);
  return bounds;
}

void SaveGeometry(WindowRecord& window) {
  const Uint32 flags = SDL_GetWindowFlags(window.sdl);
  TrueClientGeometry(window.sdl, &window.savedX, &window.savedY, &window.savedWidth,
                     &window.savedHeight);
  window.savedBordered = (flags & SDL_WINDOW_BORDERLESS) == 0;
  window.savedResizable = (flags & SDL_WINDOW_RESIZABLE) != 0;
}

void SetDecorations(WindowRecord& window, bool bordered, bool resizable) {
  SDL_SetWindowBordered(window.sdl, bordered ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(window.sdl, resizable ? SDL_TRUE : SDL_FALSE);
  // The move that follows allows for the frame of the new decorations.
  DWORD style = bordered ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  if (!resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME);
  window.frame = FrameForNewWindow(style);
}

// Out of full screen, of either kind, so that sizes asked apply to the window.
void LeaveFullscreenState(WindowRecord& window) {
  if (window.displayModeSwitched || window.desktopFullscreenBySdl) {
    SDL_SetWindowFullscreen(window.sdl, 0);
    StateFullscreenWithoutWindowManager(window.sdl, false);
  } else if (window.desktopFullscreen) {
    AskFullscreenState(window.sdl, window.mapped, false);
  }
  window.displayModeSwitched = false;
  window.desktopFullscreen = false;
  window.desktopFullscreenBySdl = false;
}

// Xwayland offers the sizes of its output as modes but only pretends to switch, for
// one window at a time, which the compositor may or may not scale; the desktop full
// screen and the device's own scaling cover the screen on every compositor. Older
// Xwayland has no extension to tell it by but names its outputs XWAYLAND0, ...; later
// ones take the compositor's names for them.
bool ModesAreEmulated(SDL_Window* window, int display) {
  const char* name = SDL_GetDisplayName(display);
  if (name != nullptr && std::strncmp(name, "XWAYLAND", 8) == 0) return true;
  return ServerIsXwayland(window);
}

// The mode of exactly this size that the window's display offers, unless the
// desktop already runs in it: the borderless window then covers the screen at the
// device's size with nothing to switch back.
bool ModeToSwitchTo(SDL_Window* window, int width, int height, int refreshHz,
                    SDL_DisplayMode* chosen) {
  const int display = DisplayOf(window);
  if (ModesAreEmulated(window, display)) return false;
  std::vector<SDL_DisplayMode> modes;
  std::vector<OfferedMode> offered;
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    modes.push_back(mode);
    offered.push_back({mode.w, mode.h, mode.refresh_rate});
  }
  const int index = ChooseFullscreenMode(offered, width, height, refreshHz);
  if (index < 0) return false;
  *chosen = modes[static_cast<size_t>(index)];
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w == chosen->w &&
      desktop.h == chosen->h && desktop.refresh_rate == chosen->refresh_rate)
    return false;
  return true;
}

// Puts the window in SDL's full screen at the chosen mode, the window placed at the
// mode's size first: without a window manager SDL's full screen moves and sizes
// nothing on the X server, and SDL's own figures then say it did. A shown window
// switches the display now and must end up covering the mode; a hidden one switches
// when it is shown.
bool SwitchDisplayMode(WindowRecord& window, const SDL_DisplayMode& mode) {
  const SDL_Rect origin = ScreenOf(window.sdl);
  PlaceClientArea(window, origin.x, origin.y, mode.w, mode.h);
  SettlePlacement(window);
  if (SDL_SetWindowDisplayMode(window.sdl, &mode) != 0 ||
      SDL_SetWindowFullscreen(window.sdl, SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_SetWindowFullscreen(window.sdl, 0);
    return false;
  }
  StateFullscreenWithoutWindowManager(window.sdl, true);
  window.displayModeSwitched = true;
  if (!window.mapped) return true;
  SettlePlacement(window);
  SDL_DisplayMode now{};
  int x = 0, y = 0, width = 0, height = 0;
  const bool known = TrueClientGeometry(window.sdl, &x, &y, &width, &height);
  if (SDL_GetCurrentDisplayMode(DisplayOf(window.sdl), &now) == 0 && now.w == mode.w &&
      now.h == mode.h && (!known || (width == mode.w && height == mode.h)))
    return true;
  SDL_SetWindowFullscreen(window.sdl, 0);
  window.displayModeSwitched = false;
  return false;
}

// Placed over the screen first: without a window manager nobody acts on the
// full-screen state, and the placement alone covers the screen.
void CoverScreen(WindowRecord& window) {
  const SDL_Rect screen = ScreenOf(window.sdl);
  PlaceClientArea(window, screen.x, screen.y, screen.w, screen.h);
  if (AskFullscreenState(window.sdl, window.mapped, true)) {
    window.desktopFullscreen = true;
  } else if (NoWindowManagerFor(window.sdl)) {
    // SDL 3's own full screen would hold on to the window's size meanwhile, and
    // nobody but the placement covers the screen here anyway.
    window.desktopFullscreen = false;
  } else {
    window.desktopFullscreenBySdl =
        SDL_SetWindowFullscreen(window.sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    window.desktopFullscreen = window.desktopFullscreenBySdl;
  }
}

}  // namespace

int StandInEnterDeviceFullscreen(HWND hwnd, int modeWidth, int modeHeight, int refreshHz) {
  WindowRecord* window = FindWindowRecord(hwnd);
  if (window == nullptr || modeWidth <= 0 || modeHeight <= 0) return 0;
  if (!window->deviceFullscreen) SaveGeometry(*window);
  window->deviceFullscreen = true;
  window->input.modeWidth = modeWidth;
  window->input.modeHeight = modeHeight;
  // A device of another size on a window still in full screen for the last one.
  LeaveFullscreenState(*window);
  SetDecorations(*window, false, false);
  SDL_DisplayMode mode{};
  const bool switched = ModeToSwitchTo(window->sdl, modeWidth, modeHeight, refreshHz, &mode) &&
                        SwitchDisplayMode(*window, mode);
  if (!switched) {
    LeaveFullscreenState(*window);
    CoverScreen(*window);
  }
  if (window->mapped) SDL_RaiseWindow(window->sdl);
  RefreshInputGeometry(*window);
  ReportClientSize(*window);
  return switched ? mode.refresh_rate : 0;
}

void StandInLeaveDeviceFullscreen(HWND hwnd) {
  WindowRecord* window = FindWindowRecord(hwnd);
  if (window == nullptr || !window->deviceFullscreen) return;
  window->deviceFullscreen = false;
  window->input.modeWidth = 0;
  window->input.modeHeight = 0;
  LeaveFullscreenState(*window);
  SetDecorations(*window, window->savedBordered, window->savedResizable);
  PlaceClientArea(*window, window->savedX, window->savedY, window->savedWidth, window->savedHeight);
  RefreshInputGeometry(*window);
  ReportClientSize(*window);
}

bool StandInFullscreenSwitchesMode(HWND hwnd, int modeWidth, int modeHeight) {
  WindowRecord* window = FindWindowRecord(hwnd);
  SDL_DisplayMode mode{};
  return window != nullptr && ModeToSwitchTo(window->sdl, modeWidth, modeHeight, 0, &mode);
}

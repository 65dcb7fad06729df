// Implements StandInEnterDeviceFullscreen and StandInLeaveDeviceFullscreen: a
// full-screen device's window becomes a borderless window at the screen's origin
// and size (SDL's own full screen does not cover the screen without a window
// manager), and reports the device's mode size as its client area until it leaves.
// Not implemented: display mode changes (the Direct3D half scales its frame).
#include "platform/standin_window.h"
#include "platform/user32_internal_sdl.h"

namespace {

SDL_Rect ScreenOf(SDL_Window* window) {
  SDL_Rect bounds{0, 0, 0, 0};
  int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) SDL_GetDisplayBounds(0, &bounds);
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
  // SDL positions by the client area, allowing for the frame it knows: it must
  // know the new frame before the move.
  const FrameExtents frame = RefreshFrameExtents(window.sdl, bordered);
  window.frame = bordered ? frame : FrameExtents{};
}

}  // namespace

void StandInEnterDeviceFullscreen(HWND hwnd, int modeWidth, int modeHeight) {
  WindowRecord* window = FindWindow(hwnd);
  if (window == nullptr || modeWidth <= 0 || modeHeight <= 0) return;
  if (!window->deviceFullscreen) SaveGeometry(*window);
  window->deviceFullscreen = true;
  window->input.modeWidth = modeWidth;
  window->input.modeHeight = modeHeight;
  SetDecorations(*window, false, false);
  const SDL_Rect screen = ScreenOf(window->sdl);
  PlaceClientArea(*window, screen.x, screen.y, screen.w, screen.h);
  SettlePlacement(*window);
  if (window->mapped) SDL_RaiseWindow(window->sdl);
  RefreshInputGeometry(*window);
  ReportClientSize(*window);
}

void StandInLeaveDeviceFullscreen(HWND hwnd) {
  WindowRecord* window = FindWindow(hwnd);
  if (window == nullptr || !window->deviceFullscreen) return;
  window->deviceFullscreen = false;
  window->input.modeWidth = 0;
  window->input.modeHeight = 0;
  SetDecorations(*window, window->savedBordered, window->savedResizable);
  PlaceClientArea(*window, window->savedX, window->savedY, window->savedWidth, window->savedHeight);
  SettlePlacement(*window);
  RefreshInputGeometry(*window);
  ReportClientSize(*window);
}

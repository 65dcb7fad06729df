// The X11 window behind an SDL window, for the user32 files that talk to the X
// server and the window manager themselves where SDL 2.26 would wait on them: the
// header of platform/user32/x11/, used only inside platform/user32/.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

namespace user32sdl {

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
};
// False when the window is not an X11 one (Wayland, offscreen).
bool GetX11Window(SDL_Window* sdl, X11Window* out);
// True when SDL video runs on its X11 driver.
bool SdlVideoOnX11();
// True when no window manager runs on the display (no EWMH check window).
bool NoWindowManager(Display* display);

}  // namespace user32sdl

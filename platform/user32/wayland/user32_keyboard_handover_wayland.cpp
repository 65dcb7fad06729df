// Implements the keyboard's hand-over between the program's windows on native
// Wayland: a destroyed window's SDL window stays shown, with its last frame, until
// another of the program's windows has the keyboard (at most a second). The
// compositor hands the keyboard from surface to surface only as the new one shows; a
// key pressed between the old window's end and that moment reaches the new window as
// already held, of which SDL 2.26 makes no key press, and the program never heard it
// (Esc a moment after F4). Kept shown, the old window takes those keys, and they go
// to the program's next window with the rest of a destroyed window's input. A window
// the program makes while one is kept takes it over (TakeKeptWindow): the compositor
// then has no new toplevel to configure (mutter and GNOME Shell take 30-35 ms over a
// new one's first configure) and the keyboard never leaves the surface. Not
// implemented: X11 and Xwayland, where the server gives the keyboard to the new window
// when it is asked to (SetFocus).
#include <cstring>

#include "platform/user32/standin_window.h"
#include "platform/user32/user32_internal_sdl.h"

namespace {

constexpr Uint32 kLongestHandOverMs = 1000;

SDL_Window* g_kept = nullptr;
Uint32 g_keptSince = 0;

}  // namespace

bool user32sdl::KeepsKeyboardUntilHandedOver(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (window == nullptr || driver == nullptr || std::strcmp(driver, "wayland") != 0 ||
      (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0)
    return false;
  EndKeptWindow();
  g_kept = window;
  g_keptSince = SDL_GetTicks();
  return true;
}

void user32sdl::NoteKeyboardHandOver(const SDL_Event* event) {
  if (g_kept == nullptr) return;
  const bool handedOver = event != nullptr && event->type == SDL_WINDOWEVENT &&
                          event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
                          event->window.windowID != SDL_GetWindowID(g_kept);
  if (handedOver || SDL_GetTicks() - g_keptSince > kLongestHandOverMs) EndKeptWindow();
}

SDL_Window* user32sdl::TakeKeptWindow() {
  SDL_Window* window = g_kept;
  g_kept = nullptr;
  return window;
}

void user32sdl::EndKeptWindow() {
  if (g_kept == nullptr) return;
  SDL_Window* window = g_kept;
  g_kept = nullptr;
  StandInDestroySdlWindow(window);
}

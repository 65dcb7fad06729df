// Implements ShowCursor (a display counter that hides SDL's cursor while it is
// negative) and LoadCursorA for the system cursors. Not implemented: cursor
// resources of a module, SetCursor; every window shows SDL's arrow.
#include "platform/user32/user32_internal_sdl.h"

using namespace user32sdl;

namespace {

// The counter starts at 0, as on a machine with a mouse.
int g_cursorCount = 0;

constexpr WORD kFirstSystemCursor = 32512;  // IDC_ARROW
constexpr WORD kLastSystemCursor = 32651;   // IDC_HELP

}  // namespace

int WINAPI ShowCursor(BOOL bShow) {
  g_cursorCount += bShow ? 1 : -1;
  if (EnsureSdlVideo()) {
    SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    // Hidden also where SDL leaves its cursor showing (a window without the mouse
    // focus); shown again, SDL's own cursor takes its place.
    if (g_cursorCount < 0) {
      for (WindowRecord* window : AllWindows()) {
        if (window->sdl != nullptr) BlankCursorOn(window->sdl);
      }
    }
  }
  return g_cursorCount;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  if (hInstance != nullptr || lpCursorName == nullptr || !IS_INTRESOURCE(lpCursorName)) return nullptr;
  const WORD id = LOWORD(reinterpret_cast<ULONG_PTR>(lpCursorName));
  if (id < kFirstSystemCursor || id > kLastSystemCursor) return nullptr;
  // A handle naming the system cursor; nothing is loaded.
  return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x00020000u + id));
}

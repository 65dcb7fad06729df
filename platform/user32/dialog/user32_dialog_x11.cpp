// Implements what the message box asks of X11 below SDL: its window type and the
// window manager functions it allows (_NET_WM_WINDOW_TYPE, _MOTIF_WM_HINTS, the
// transient owner), and the display's dpi. Not implemented: the same on Wayland
// (SDL 2.26 has no dialog role there; the box is a toplevel with its owner as parent).
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>

#include "platform/user32/dialog/user32_dialog_sdl.h"

namespace user32sdl {
namespace {

// _MOTIF_WM_HINTS, as window managers read it: five longs.
struct MotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long inputMode;
  unsigned long status;
};
constexpr unsigned long kHintFunctions = 1, kHintDecorations = 2;
constexpr unsigned long kFunctionMove = 4, kFunctionClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16;

bool X11Parts(SDL_Window* window, Display** display, Window* xwindow) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return true;
}

double XftDpi(Display* display) {
  const char* resources = XResourceManagerString(display);
  if (resources == nullptr) return 0;
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (database == nullptr) return 0;
  char* type = nullptr;
  XrmValue value{};
  double dpi = 0;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
    dpi = std::atof(value.addr);
  }
  XrmDestroyDatabase(database);
  return dpi;
}

}  // namespace

DialogDpi ReadDialogDpi(SDL_Window* dialog) {
  DialogDpi dpi;
  Display* display = nullptr;
  Window xwindow = 0;
  if (X11Parts(dialog, &display, &xwindow)) {
    dpi.xft = XftDpi(display);
    const int screen = DefaultScreen(display);
    const int millimetres = DisplayWidthMM(display, screen);
    if (millimetres > 0) dpi.screen = DisplayWidth(display, screen) * 25.4 / millimetres;
    return dpi;
  }
  // A Wayland output's size in millimetres says nothing of the text's size there: its
  // scale does, which the box takes from its window once shown.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (dialog != nullptr && SDL_GetWindowWMInfo(dialog, &info) && info.subsystem == SDL_SYSWM_WAYLAND) return dpi;
  float diagonal = 0;
  if (SDL_GetDisplayDPI(0, &diagonal, nullptr, nullptr) == 0 && diagonal > 0) dpi.screen = diagonal;
  return dpi;
}

void MarkAsDialog(SDL_Window* dialog, SDL_Window* owner, bool closable) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Parts(dialog, &display, &xwindow)) return;
  const Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(display, xwindow, windowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialogType), 1);
  // Windows disables the close button of a box that Esc cannot end.
  MotifHints hints{};
  hints.flags = kHintFunctions | kHintDecorations;
  hints.functions = kFunctionMove | (closable ? kFunctionClose : 0);
  hints.decorations = kDecorBorder | kDecorTitle | kDecorMenu;
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, xwindow, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hints),
                  5);
  Display* ownerDisplay = nullptr;
  Window ownerWindow = 0;
  if (X11Parts(owner, &ownerDisplay, &ownerWindow)) XSetTransientForHint(display, xwindow, ownerWindow);
  XFlush(display);
}

}  // namespace user32sdl

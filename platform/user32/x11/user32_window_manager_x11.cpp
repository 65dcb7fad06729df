// Implements the requests to the X server and the window manager that the user32
// half makes itself rather than through SDL: resizing a window and asking for (or
// giving up) the window manager's full-screen state (EWMH _NET_WM_STATE_FULLSCREEN),
// giving a window the keyboard focus on the display, and whether the server is
// Xwayland.
// SDL 2.26's own calls for these wait for the window manager after each request
// (up to 100 ms for a size, 100 ms for every full-screen change of a shown window,
// again when a window in SDL's full screen is shown or hidden); here a request is
// sent and the program goes on, and whatever the window manager then does reaches
// the program as WM_SIZE, the device following the drawable it has.
// Not implemented: other video drivers than X11, and SDL 3 under sdl2-compat, whose
// calls do not wait and which undoes what is asked below it (sdl_versions.h): the
// callers use SDL's calls there.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

#include "platform/user32/sdl_versions.h"
#include "platform/user32/standin_window.h"
#include "platform/user32/user32_internal_sdl.h"
#include "platform/user32/x11/user32_x11_window.h"

using namespace user32sdl;

namespace {

// EWMH's _NET_WM_STATE actions and the source of a request from an application.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

// A window of a fixed size (SDL keeps its minimum and maximum size hints equal)
// would be held at the old size by the window manager: its hints follow the new one.
void KeepFixedSizeHintsAt(const X11Window& x, int width, int height) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long supplied = 0;
  if (XGetWMNormalHints(x.display, x.window, hints, &supplied) &&
      (hints->flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize) &&
      hints->min_width == hints->max_width && hints->min_height == hints->max_height) {
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(x.display, x.window, hints);
  }
  XFree(hints);
}

std::vector<Atom> ReadStateAtoms(const X11Window& x, Atom state) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  if (XGetWindowProperty(x.display, x.window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32) {
    const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
    atoms.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return atoms;
}

// A window not mapped yet carries its wish in its own _NET_WM_STATE, which the
// window manager reads when it maps the window (and which, with no window manager,
// is the window's state for SDL 3).
void WriteStateBeforeMapping(const X11Window& x, Atom state, Atom fullscreen, bool on) {
  std::vector<Atom> atoms = ReadStateAtoms(x, state);
  atoms.erase(std::remove(atoms.begin(), atoms.end(), fullscreen), atoms.end());
  if (on) atoms.push_back(fullscreen);
  std::vector<unsigned long> values(atoms.begin(), atoms.end());
  XChangeProperty(x.display, x.window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
}

// A mapped window asks the window manager, which owns the property from then on.
void SendStateRequest(const X11Window& x, Atom state, Atom fullscreen, bool on) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = x.window;
  event.xclient.message_type = state;
  event.xclient.format = 32;
  event.xclient.data.l[0] = on ? kStateAdd : kStateRemove;
  event.xclient.data.l[1] = static_cast<long>(fullscreen);
  event.xclient.data.l[3] = kSourceApplication;
  XSendEvent(x.display, DefaultRootWindow(x.display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

bool user32sdl::ResizeWithoutWaiting(SDL_Window* window, int width, int height) {
  X11Window x;
  if (!AskWindowManagerBelowSdl() || !GetX11Window(window, &x)) return false;
  KeepFixedSizeHintsAt(x, width, height);
  XResizeWindow(x.display, x.window, static_cast<unsigned>(std::max(1, width)),
                static_cast<unsigned>(std::max(1, height)));
  XFlush(x.display);
  return true;
}

bool user32sdl::AskFullscreenState(SDL_Window* window, bool mapped, bool on) {
  X11Window x;
  if (!AskWindowManagerBelowSdl() || !GetX11Window(window, &x)) return false;
  const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
  if (mapped) {
    SendStateRequest(x, state, fullscreen, on);
  } else {
    WriteStateBeforeMapping(x, state, fullscreen, on);
  }
  XFlush(x.display);
  return true;
}

bool user32sdl::NoWindowManagerFor(SDL_Window* window) {
  X11Window x;
  return GetX11Window(window, &x) && NoWindowManager(x.display);
}

// SDL 3 counts a window as full screen only once the window manager says so in the
// window's _NET_WM_STATE, and reverts a display mode switch that no window took up
// in time; with no window manager nobody says so, and the window writes it itself.
// SDL reads it at once, so that its next calls already see the window's new state.
void user32sdl::StateFullscreenWithoutWindowManager(SDL_Window* window, bool on) {
  X11Window x;
  if (AskWindowManagerBelowSdl() || !GetX11Window(window, &x) || !NoWindowManager(x.display) ||
      (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0)
    return;
  WriteStateBeforeMapping(x, XInternAtom(x.display, "_NET_WM_STATE", False),
                          XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False), on);
  XSync(x.display, False);
  SDL_PumpEvents();  // into SDL's queue, in order: nothing is lost
}

bool user32sdl::ServerIsXwayland(SDL_Window* window) {
  X11Window x;
  if (!GetX11Window(window, &x)) return false;
  int opcode = 0, firstEvent = 0, firstError = 0;
  return XQueryExtension(x.display, "XWAYLAND", &opcode, &firstEvent, &firstError) == True;
}

// SDL gives the focus to any window the server has mapped, but a window manager
// that reparents a new window into a frame of its own maps the frame a moment later
// (fluxbox): until then the window is not viewable, and the server refuses the focus
// with BadMatch, which Xlib's default handler makes fatal. The refusal is harmless:
// the window manager focuses the window as it shows it.
void user32sdl::GiveInputFocus(SDL_Window* window) {
  StandInXErrorTrap trap;
  SDL_SetWindowInputFocus(window);
  trap.Caught(window);  // the server's answer comes while the trap is in place
}

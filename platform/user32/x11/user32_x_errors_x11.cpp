// Implements StandInXErrorTrap (standin_window.h): X errors counted, not fatal, while
// a trap lives; and, on SDL 3, the errors of its own event handling about a window
// already gone made harmless for the life of the process. Not implemented: telling
// errors apart by display, request or thread (the stand-in talks to X from one
// thread, and a trap asks only whether anything failed).
#include <X11/Xlib.h>

#include "platform/user32/sdl_versions.h"
#include "platform/user32/standin_window.h"
#include "platform/user32/user32_internal_sdl.h"
#include "platform/user32/x11/user32_x11_window.h"

namespace {

// Every error a trap's handler has seen; a trap compares it with its own start, so
// that a trap nested in another sees only its own errors and the outer one sees both.
unsigned long g_errorsSeen = 0;

int CountXError(Display*, XErrorEvent*) {
  ++g_errorsSeen;
  return 0;
}

XErrorHandler g_beforeVanishedParents = nullptr;

// The core protocol's request codes (X11/Xproto.h, which clashes with our BOOL).
constexpr unsigned char kQueryTree = 15;
constexpr unsigned char kTranslateCoords = 40;

// SDL 3.2 answers each ConfigureNotify by asking for the window's parent and its
// position in it; when the window manager has just destroyed that parent, its frame
// (openbox, as a window is hidden or destroyed), the answer is BadWindow, which
// Xlib's default handler makes fatal. Every other error goes on as before.
int IgnoreVanishedParent(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow &&
      (error->request_code == kTranslateCoords || error->request_code == kQueryTree))
    return 0;
  return g_beforeVanishedParents != nullptr ? g_beforeVanishedParents(display, error) : 0;
}

}  // namespace

void user32sdl::TolerateVanishedParents() {
  if (g_beforeVanishedParents != nullptr || !SdlIsCompatOverSdl3() || !SdlVideoOnX11()) return;
  g_beforeVanishedParents = XSetErrorHandler(IgnoreVanishedParent);
}

StandInXErrorTrap::StandInXErrorTrap()
    : previous_(reinterpret_cast<void (*)()>(XSetErrorHandler(CountXError))),
      errorsBefore_(g_errorsSeen) {}

StandInXErrorTrap::~StandInXErrorTrap() {
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

bool StandInXErrorTrap::Caught(SDL_Window* window) const {
  if (window != nullptr) user32sdl::FinishPendingRequests(window);
  return g_errorsSeen != errorsBefore_;
}

bool StandInXErrorTrap::Caught(Display* display) const {
  XSync(display, False);
  return g_errorsSeen != errorsBefore_;
}

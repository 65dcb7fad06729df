// Implements StandInXErrorTrap (standin_window.h): X errors counted, not fatal, while
// a trap lives. Not implemented: telling errors apart by display, request or thread
// (the stand-in talks to X from one thread, and a trap asks only whether anything
// failed).
#include <X11/Xlib.h>

#include "platform/user32/standin_window.h"
#include "platform/user32/user32_internal_sdl.h"

namespace {

// Every error a trap's handler has seen; a trap compares it with its own start, so
// that a trap nested in another sees only its own errors and the outer one sees both.
unsigned long g_errorsSeen = 0;

int CountXError(Display*, XErrorEvent*) {
  ++g_errorsSeen;
  return 0;
}

}  // namespace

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

// Implements the window manager's frame for the user32 half: SDL keeps it per
// window (SDL_GetWindowBordersSize) but learns it only when the window manager
// publishes _NET_FRAME_EXTENTS, normally after the window is mapped. Here the frame
// is asked for ahead of mapping (_NET_REQUEST_FRAME_EXTENTS, X11 only), so that a
// window positioned while hidden lands right and AdjustWindowRect knows the frame
// before any window exists. Not implemented: other video drivers than X11 get the
// frame SDL reports, which is none before the window is shown.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/user32_internal_sdl.h"

namespace {

constexpr Uint32 kFrameWaitMs = 500;
constexpr Uint32 kFrameRequestRepeatMs = 50;

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
};

bool GetX11Window(SDL_Window* sdl, X11Window* out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  out->display = info.info.x11.display;
  out->window = info.info.x11.window;
  return true;
}

// A window manager that follows the extended hints announces itself on the root.
bool WindowManagerRunning(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  return status == Success && count == 1;
}

bool HasFrameProperty(const X11Window& x, Atom extents) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(x.display, x.window, extents, 0, 4, False, XA_CARDINAL,
                                        &type, &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  return status == Success && count == 4;
}

void SendFrameRequest(const X11Window& x) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = x.window;
  event.xclient.message_type = XInternAtom(x.display, "_NET_REQUEST_FRAME_EXTENTS", False);
  event.xclient.format = 32;
  XSendEvent(x.display, DefaultRootWindow(x.display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(x.display);
}

// Clears the old extents, asks for fresh ones and waits until they are there; SDL
// reads the property on the PropertyNotify that its next pump sees. The request is
// repeated now and then: a window manager that is still starting may miss one.
void RequestFrameExtents(const X11Window& x) {
  Atom extents = XInternAtom(x.display, "_NET_FRAME_EXTENTS", False);
  XDeleteProperty(x.display, x.window, extents);
  const Uint32 start = SDL_GetTicks();
  Uint32 lastRequest = 0;
  bool requested = false;
  while (!HasFrameProperty(x, extents)) {
    const Uint32 now = SDL_GetTicks();
    if (now - start > kFrameWaitMs) return;
    if (!requested || now - lastRequest > kFrameRequestRepeatMs) {
      SendFrameRequest(x);
      requested = true;
      lastRequest = now;
    }
    SDL_Delay(1);
  }
}

FrameExtents BordersOf(SDL_Window* window) {
  FrameExtents frame;
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) {
    return FrameExtents{};
  }
  return frame;
}

}  // namespace

FrameExtents RefreshFrameExtents(SDL_Window* window) {
  X11Window x;
  if (GetX11Window(window, &x) && WindowManagerRunning(x.display)) {
    RequestFrameExtents(x);
    SDL_PumpEvents();
  }
  return BordersOf(window);
}

FrameExtents FrameForNewWindow(DWORD style) {
  if (!StyleIsDecorated(style) || !EnsureSdlVideo()) return FrameExtents{};
  // A hidden probe of the same kind: never mapped, so nothing shows on screen.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (StyleIsResizable(style)) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 64, 64, flags);
  if (probe == nullptr) return FrameExtents{};
  const FrameExtents frame = RefreshFrameExtents(probe);
  SDL_DestroyWindow(probe);
  return frame;
}

bool TrueClientGeometry(SDL_Window* window, int* x, int* y, int* width, int* height) {
  X11Window xw;
  if (!GetX11Window(window, &xw)) {
    SDL_GetWindowPosition(window, x, y);
    SDL_GetWindowSize(window, width, height);
    return true;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(xw.display, xw.window, &attributes)) return false;
  Window child = 0;
  XTranslateCoordinates(xw.display, xw.window, DefaultRootWindow(xw.display), 0, 0, x, y, &child);
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

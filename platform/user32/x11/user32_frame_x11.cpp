// Implements the window manager's frame for the user32 half: SDL keeps it per
// window (SDL_GetWindowBordersSize) but learns it only when the window manager
// publishes _NET_FRAME_EXTENTS, normally after the window is mapped. Here the frame
// is asked for ahead of mapping (_NET_REQUEST_FRAME_EXTENTS, X11 only), once per
// window manager and kind of frame, on a hidden probe, so that a window positioned
// while hidden lands right and AdjustWindowRect knows the frame before any window
// exists. A window manager that does not offer the request is not asked (nor
// waited for), one that leaves it unanswered is waited for once: their windows are
// placed as if frameless, and they have the last word.
// Not implemented: other video drivers than X11 get the frame SDL reports, which is
// none before the window is shown.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "platform/user32/standin_window.h"
#include "platform/user32/sdl_versions.h"
#include "platform/user32/user32_internal_sdl.h"
#include "platform/user32/x11/user32_x11_window.h"

using namespace user32sdl;

namespace {

// Window managers that answer do so within milliseconds; this is for a loaded machine.
constexpr Uint32 kFrameWaitMs = 250;
constexpr Uint32 kFrameRequestRepeatMs = 50;

// The window manager's check window on the root (its identity: a restarted or
// another window manager has a new one); None without a window manager.
Window WindowManagerWindow(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  Window found = None;
  if (status == Success && count == 1 && data != nullptr) {
    found = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return found;
}

bool WindowManagerRunning(Display* display) { return WindowManagerWindow(display) != None; }

// Whether the window manager lists this atom in _NET_SUPPORTED on the root.
bool WindowManagerSupports(Display* display, const char* name) {
  const Atom wanted = XInternAtom(display, name, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTED", False),
                         0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data);
  bool found = false;
  if (status == Success && data != nullptr && format == 32) {
    const unsigned long* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  if (data != nullptr) XFree(data);
  return found;
}

// The window's _NET_FRAME_EXTENTS as the server has it now; false when not set.
bool ReadFrameSides(const X11Window& x, Atom extents, FrameExtents* frame) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(x.display, x.window, extents, 0, 4, False, XA_CARDINAL,
                                        &type, &format, &count, &after, &data);
  const bool present = status == Success && count == 4 && data != nullptr;
  if (present) {
    const long* sides = reinterpret_cast<const long*>(data);
    *frame = FrameExtents{static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                          static_cast<int>(sides[1]), static_cast<int>(sides[3])};
  }
  if (data != nullptr) XFree(data);
  return present;
}

bool ReadFrameProperty(const X11Window& x, Atom extents, bool* decorated) {
  FrameExtents frame;
  if (!ReadFrameSides(x, extents, &frame)) return false;
  *decorated = frame.left != 0 || frame.top != 0 || frame.right != 0 || frame.bottom != 0;
  return true;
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

// The window's size on the server (0 x 0 when it cannot be read).
void ServerSizeOf(const X11Window& x, int* width, int* height) {
  XWindowAttributes attributes;
  const bool read = XGetWindowAttributes(x.display, x.window, &attributes) != 0;
  *width = read ? attributes.width : 0;
  *height = read ? attributes.height : 0;
}

// Clears the old extents, asks for fresh ones and waits until they are there and
// agree with the decorations just set (a busy window manager may first answer for
// the old ones); SDL reads the property on the PropertyNotify its next pump sees.
// The request is repeated now and then: a window manager still starting may miss it.
// Each request is followed by a one-pixel resize of the hidden window, which the
// window manager is asked for too (it redirects every window's configuration) and
// grants as asked for a window it does not manage. It handles its requests in turn:
// once the resize is granted with no extents in place, it has read the request and
// left it unanswered (fluxbox, i3), and no answer is waited for.
void RequestFrameExtents(const X11Window& x, bool decorated) {
  Atom extents = XInternAtom(x.display, "_NET_FRAME_EXTENTS", False);
  XDeleteProperty(x.display, x.window, extents);
  const Uint32 start = SDL_GetTicks();
  Uint32 lastRequest = 0;
  bool requested = false;
  bool hasFrame = false;
  int askedWidth = 0;
  while (!ReadFrameProperty(x, extents, &hasFrame) || hasFrame != decorated) {
    int width = 0, height = 0;
    ServerSizeOf(x, &width, &height);
    // Any answer given is on the server by now, and SDL's next pump reads it.
    if (requested && width == askedWidth) return;
    const Uint32 now = SDL_GetTicks();
    if (now - start > kFrameWaitMs) return;
    if (!requested || now - lastRequest > kFrameRequestRepeatMs) {
      SendFrameRequest(x);
      askedWidth = width + 1;
      XResizeWindow(x.display, x.window, static_cast<unsigned>(askedWidth),
                    static_cast<unsigned>(std::max(height, 1)));
      XFlush(x.display);
      requested = true;
      lastRequest = now;
    }
    SDL_Delay(1);
  }
}

// The window's colormap when it is one of its own, not the screen's shared one.
Colormap OwnColormapOf(const X11Window& x) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x.display, x.window, &attributes)) return None;
  if (attributes.colormap == None || attributes.screen == nullptr) return None;
  if (attributes.colormap == DefaultColormapOfScreen(attributes.screen)) return None;
  return attributes.colormap;
}

// Should a newer SDL free the colormap itself, the second free is a BadColor
// error that must not end the process: it is caught here and dropped.
void FreeColormapIgnoringErrors(Display* display, Colormap colormap) {
  XSync(display, False);  // earlier requests' errors still reach the handler before
  const StandInXErrorTrap trap;
  XFreeColormap(display, colormap);
  trap.Caught(display);  // waits for the answer, while the trap still catches it
}

FrameExtents BordersOf(SDL_Window* window) {
  FrameExtents frame;
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) {
    return FrameExtents{};
  }
  return frame;
}

}  // namespace

namespace {

// Asks the window manager for the frame it gives this window now (also for a
// hidden window) and waits briefly for the answer, read from the server: SDL 3
// learns the frame of a window only once it is shown.
FrameExtents RefreshFrameExtents(SDL_Window* window, bool decorated) {
  X11Window x;
  if (GetX11Window(window, &x) && WindowManagerRunning(x.display) &&
      WindowManagerSupports(x.display, "_NET_REQUEST_FRAME_EXTENTS")) {
    RequestFrameExtents(x, decorated);
    SDL_PumpEvents();
    FrameExtents frame;
    if (ReadFrameSides(x, XInternAtom(x.display, "_NET_FRAME_EXTENTS", False), &frame)) return frame;
  }
  return BordersOf(window);
}

// SDL's own X connection, learnt from the first probe: it lives as long as SDL
// video, which starts once per process.
Display* g_sdlDisplay = nullptr;

// The last probe's answer for each kind of frame (plain or resizable), with the
// window manager that gave it: valid for as long as that window manager runs.
struct CachedFrame {
  bool valid = false;
  Window windowManager = None;
  FrameExtents frame;
};
CachedFrame g_cachedFrames[2];

FrameExtents ProbeFrame(DWORD style, CachedFrame* cache) {
  // A hidden probe of the same kind: never mapped, so nothing shows on screen.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (StyleIsResizable(style)) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 64, 64, flags);
  if (probe == nullptr) return FrameExtents{};
  const FrameExtents frame = RefreshFrameExtents(probe, true);
  X11Window x;
  if (GetX11Window(probe, &x)) {
    g_sdlDisplay = x.display;
    const Window windowManager = WindowManagerWindow(x.display);
    // Kept even when the window manager offered the request and left it unanswered
    // (fluxbox): asked at every window, it stalled every F4 for the whole wait. Its
    // windows are placed as if frameless, and it has the last word, as where the
    // request is not offered.
    *cache = CachedFrame{true, windowManager, frame};
  }
  StandInDestroySdlWindow(probe);
  return frame;
}

}  // namespace

bool user32sdl::SdlVideoOnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

FrameExtents user32sdl::FrameForNewWindow(DWORD style) {
  // Elsewhere nothing would answer the probe.
  if (!StyleIsDecorated(style) || !EnsureSdlVideo() || !SdlVideoOnX11()) return FrameExtents{};
  CachedFrame& cache = g_cachedFrames[StyleIsResizable(style) ? 1 : 0];
  if (cache.valid && g_sdlDisplay != nullptr &&
      WindowManagerWindow(g_sdlDisplay) == cache.windowManager) {
    return cache.frame;
  }
  return ProbeFrame(style, &cache);
}

void user32sdl::ForgetFrameProbes() {
  g_sdlDisplay = nullptr;
  for (CachedFrame& cache : g_cachedFrames) cache = CachedFrame{};
}

void StandInDestroySdlWindow(SDL_Window* window) {
  // SDL's X11 back end (2.26) creates a colormap for every window and never frees
  // it: take it from the server first, and free it once the window is gone.
  X11Window x;
  Colormap colormap = None;
  if (GetX11Window(window, &x)) colormap = OwnColormapOf(x);
  ReleaseTitleBarFrame(window);
  SDL_DestroyWindow(window);
  if (colormap != None) FreeColormapIgnoringErrors(x.display, colormap);
}

bool user32sdl::GetX11Window(SDL_Window* sdl, X11Window* out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  out->display = info.info.x11.display;
  out->window = info.info.x11.window;
  return true;
}

void user32sdl::FinishPendingRequests(SDL_Window* window) {
  X11Window x;
  if (GetX11Window(window, &x)) XSync(x.display, False);
}

bool user32sdl::TrueClientGeometry(SDL_Window* window, int* x, int* y, int* width, int* height) {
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

bool user32sdl::NoWindowManager(Display* display) { return !WindowManagerRunning(display); }

bool user32sdl::MoveClientArea(SDL_Window* window, const FrameExtents& frame, int x, int y) {
  X11Window xw;
  if (!GetX11Window(window, &xw)) return false;
  // SDL 3 moves a hidden window as it shows it, allowing for the frame it reads
  // then, and would undo a move made below it; a shown window's move SDL learns from
  // the server, while the frame SDL 3 knows lags behind a change of decorations.
  if (!AskWindowManagerBelowSdl() && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0) return false;
  // A window manager places the frame where the client asks to be (north-west
  // gravity): ask for the frame's corner.
  XMoveWindow(xw.display, xw.window, x - frame.left, y - frame.top);
  XFlush(xw.display);
  return true;
}

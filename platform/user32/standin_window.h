// What the Direct3D 8 half of the stand-in needs from its user32 half (SDL2): the
// one way from platform/d3d8/ into platform/user32/, which never calls back but
// through the hooks registered here. Implemented by the user32 half; used only
// inside platform/.
//
// Every window made by CreateWindowExA is an SDL window created with
// SDL_WINDOW_OPENGL after these GL attributes are set: a 2.1 compatibility context,
// double buffering, 8 bits each of red, green, blue and alpha, a 24-bit depth and an
// 8-bit stencil buffer, no multisampling (the device makes any multisampled or
// differently formatted target itself). The device creates its GL context on it.
#pragma once

#include <cstdint>

#include "platform/winapi/win_types.h"

struct SDL_Window;
struct _XDisplay;  // Xlib's Display

// The SDL window behind a live HWND; null for anything else.
SDL_Window* StandInSdlWindow(HWND hwnd);

// Where the window's client area begins on the screen now, as the display server
// has it (the window manager may have put it elsewhere than asked). False for a
// dead window.
bool StandInClientOrigin(HWND hwnd, int* x, int* y);

// SDL_CreateWindow with the GL surface of every stand-in window, so that the Direct3D
// half's probe sees what its devices will get: GL 2.1 compatibility, double buffered,
// 8-bit RGBA (RGB where the display has no visual with alpha), 24-bit depth, 8-bit
// stencil, no multisampling.
SDL_Window* StandInCreateGlWindow(const char* title, int x, int y, int width, int height,
                                  uint32_t flags);

// True when SDL video runs on a real display, or on a driver the user chose with
// SDL_VIDEODRIVER (offscreen for headless tests). False when SDL had to fall back
// by itself because there is no display: Direct3DCreate8 then fails.
bool StandInVideoReady();

// The instance handle of the program's own module, as WinMain receives it; the
// icon resource 101 belongs to it.
HINSTANCE StandInModuleInstance();

// The desktop as the display shows it now.
struct StandInDesktop {
  int width;
  int height;
  int refreshHz;     // 0 when the display reports none
  int bitsPerPixel;  // 16, 24 or 32
};
bool StandInGetDesktop(StandInDesktop* desktop);

// A full-screen device takes the whole screen with its window. Where the display
// offers a mode of exactly the device's size, the display switches to it (at
// refreshHz where offered; 0, or a rate not offered, takes the fastest at that
// size) once the window is shown; elsewhere the window covers the screen borderless
// at the desktop's mode and the device scales its frame into it. Either way (with
// or without a window manager) the window reports the device's mode size as its
// client area in GetClientRect and WM_SIZE from then on. Leaving restores the
// window as it was and the desktop's mode; hiding or minimising the window gives the
// desktop its mode back until it shows again, and destroying it or the end of SDL
// video do so for good. Returns the refresh rate of the mode switched to, 0 where
// the display keeps its mode.
int StandInEnterDeviceFullscreen(HWND hwnd, int modeWidth, int modeHeight, int refreshHz = 0);
void StandInLeaveDeviceFullscreen(HWND hwnd);
// Whether full screen at this size on the window's display would switch the
// display's mode, rather than cover the screen with a window the device scales into.
bool StandInFullscreenSwitchesMode(HWND hwnd, int modeWidth, int modeHeight);

// SDL_DestroyWindow, and what SDL 2.26 would leave behind of the window: the X
// colormap of its X11 back end, the libdecor title bar on native Wayland. Every SDL
// window of the stand-in goes this way.
void StandInDestroySdlWindow(SDL_Window* window);

// Has `release` called when SDL video ends (at process exit, after WinMain has
// returned), while SDL video still runs: the Direct3D half lets go of what its
// devices keep for the next one (a GL context, the screen capture's shared memory).
// Hooks run in the reverse order of registration; registering one twice adds nothing.
void StandInAtVideoShutdown(void (*release)());

// X errors counted instead of ending the process while a trap lives: Xlib's default
// handler exits, and a server that refuses a GLX request (indirect contexts where the
// server allows none, a visual it cannot give) raises one inside SDL or the GL
// driver. The handler in place before comes back when the trap ends. Traps nest;
// they belong to the thread that runs SDL video.
class StandInXErrorTrap {
 public:
  StandInXErrorTrap();
  ~StandInXErrorTrap();
  StandInXErrorTrap(const StandInXErrorTrap&) = delete;
  StandInXErrorTrap& operator=(const StandInXErrorTrap&) = delete;
  // Waits until the server has answered every request sent so far on the window's
  // display (nothing to wait for without a window, or off X11), then tells whether any
  // request failed since the trap began.
  bool Caught(SDL_Window* window) const;
  // The same for requests sent on a display connection of the caller's own.
  bool Caught(_XDisplay* display) const;

 private:
  void (*previous_)();  // Xlib's XErrorHandler, kept without Xlib's headers here
  unsigned long errorsBefore_;
};

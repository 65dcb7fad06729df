// What the stand-in must do differently on the SDLs it runs on: classic SDL 2 (2.26 on
// Debian 12, 2.32 on Debian 13) and sdl2-compat, the SDL 2 API over SDL 3 (Fedora,
// Arch, newer Ubuntu releases). Every work-around for one SDL's behaviour asks here,
// at run time, so that a program built against one SDL runs right on another.
// The table of behaviours and versions is in ARCHITECTURE.md ("SDL versions").
#pragma once

namespace user32sdl {

// The SDL 2 API is served by sdl2-compat over SDL 3: its versions are numbered from
// 2.x.50 on, and it loads SDL 3 into the process.
bool SdlIsCompatOverSdl3();

// SDL 3's hint for waiting on the window manager after each window operation, which
// sdl2-compat turns on (as SDL 2 waits) and the stand-in turns off again.
constexpr const char* kSdl3SyncWindowOperations = "SDL_VIDEO_SYNC_WINDOW_OPERATIONS";

// Window geometry and the window manager's full-screen state are asked for below SDL
// (Xlib, x11/user32_window_manager_x11.cpp) rather than through SDL's calls. Classic SDL 2
// waits for the window manager after each of those calls (up to 100 ms a size, again
// for every full-screen change); SDL 3's do not wait (once the hint above is off),
// and SDL 3 applies its own record of position, size and state again when it shows a
// window, undoing anything asked below it: there SDL's own calls are used.
bool AskWindowManagerBelowSdl();

// SDL 2.24.0 to 2.28.4 keep a destroyed window's libdecor title bar on native
// Wayland (wayland/user32_frame_libdecor.cpp lets go of it first).
bool SdlKeepsTitleBarFrames();

}  // namespace user32sdl

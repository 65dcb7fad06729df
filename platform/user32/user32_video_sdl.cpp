// Implements the SDL video start-up shared by the user32 half (hints, the signal
// handlers, shutdown with its hooks), StandInVideoReady, StandInGetDesktop,
// StandInModuleInstance and StandInAtVideoShutdown.
// Not implemented: more than one display (everything uses display 0).
#include "platform/user32/user32_video_sdl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/user32/sdl_versions.h"
#include "platform/user32/standin_window.h"
#include "platform/user32/user32_internal_sdl.h"

using namespace user32sdl;

namespace {

// What others let go of while SDL video ends; a function-local static, so that a
// registration from any static initialiser finds it made.
std::vector<void (*)()>& ShutdownHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

bool g_videoStarted = false;
bool g_videoFailed = false;
bool g_glLibraryHeld = false;

void SetHints() {
  // Windows lets the screen saver run unless the program refuses it; the queue
  // asks the window procedure and inhibits it then.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Closing a window is the program's business (WM_SYSCOMMAND / SC_CLOSE), not a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // On Windows the click that activates a window reaches it as well.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // sdl2-compat has SDL 3 wait for the window manager after every move, resize and
  // full-screen change, as SDL 2 does; the stand-in waits on it nowhere.
  if (SdlIsCompatOverSdl3())
    SDL_SetHintWithPriority(kSdl3SyncWindowOperations, "0", SDL_HINT_OVERRIDE);
  // libdecor stays allowed: on native Wayland, where the compositor draws no title
  // bars (mutter, weston), it is what gives a window its title bar and close button.
  // SDL 2.26 keeps a destroyed window's libdecor frame alive, and the compositor's
  // next configure of it (weston sends one as soon as the next window takes the
  // focus: at the first F4) crashes SDL in its libdecor callback on the freed window;
  // StandInDestroySdlWindow lets go of the frame before SDL destroys the window
  // (wayland/user32_frame_libdecor.cpp). SDL's default choice of
  // driver (XWayland where both exist) is left alone.
}

// SDL's look at the GL library makes a GL context on a scratch window without
// watching for X errors: a server that refuses the context (indirect GLX where the
// server allows none) would end the process from Xlib's default handler. SDL has read
// the server's answers by the time it returns (it pumps the connection after
// destroying the window), so the trap takes them; whether OpenGL is usable is for
// the Direct3D half's probe to find out, on a window of its own.
bool LoadGlLibrary() {
  StandInXErrorTrap trap;
  return SDL_GL_LoadLibrary(nullptr) == 0;
}

}  // namespace

bool user32sdl::VideoDriverCountsAsDisplay(const char* driver, const char* userChoice) {
  if (driver == nullptr) return false;
  if (userChoice != nullptr && userChoice[0] != '\0') return true;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

int user32sdl::DesktopBitsPerPixel(int bytesPerPixel) {
  if (bytesPerPixel >= 4) return 32;
  if (bytesPerPixel == 3) return 24;
  return 16;
}

bool user32sdl::EnsureSdlVideo() {
  if (g_videoStarted) return true;
  if (g_videoFailed) return false;
  SetHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    g_videoFailed = true;
    return false;
  }
  InstallTerminateHandlers();
  TolerateVanishedParents();
  // SDL loads the GL library with the first GL window and unloads it with the
  // last; every load probes the extensions on a scratch X window whose colormap
  // SDL 2.26 never frees. Held here, it loads once, and a rebuild that destroys
  // the old window before making the new one reloads nothing.
  g_glLibraryHeld = LoadGlLibrary();
  g_videoStarted = true;
  return true;
}

void StandInAtVideoShutdown(void (*release)()) {
  if (release == nullptr) return;
  std::vector<void (*)()>& hooks = ShutdownHooks();
  if (std::find(hooks.begin(), hooks.end(), release) == hooks.end()) hooks.push_back(release);
}

void user32sdl::ShutdownSdlVideo() {
  if (!g_videoStarted) return;
  EndKeptWindow();
  ForgetFrameProbes();
  const std::vector<void (*)()>& hooks = ShutdownHooks();
  for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) (*hook)();
  if (g_glLibraryHeld) SDL_GL_UnloadLibrary();
  g_glLibraryHeld = false;
  SDL_Quit();
  g_videoStarted = false;
}

bool StandInVideoReady() {
  if (!EnsureSdlVideo()) return false;
  return VideoDriverCountsAsDisplay(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"));
}

bool StandInGetDesktop(StandInDesktop* desktop) {
  if (desktop == nullptr || !EnsureSdlVideo()) return false;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  desktop->width = mode.w;
  desktop->height = mode.h;
  desktop->refreshHz = mode.refresh_rate;
  desktop->bitsPerPixel = DesktopBitsPerPixel(SDL_BYTESPERPIXEL(mode.format));
  return true;
}

HINSTANCE StandInModuleInstance() {
  // Where a Windows executable's image is loaded; any stable non-null value serves.
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x00400000));
}

// Implements the SDL video start-up shared by the user32 half (hints, signals,
// shutdown), StandInVideoReady, StandInGetDesktop and StandInModuleInstance.
// Not implemented: more than one display (everything uses display 0).
#include "platform/user32_video_sdl.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/standin_window.h"
#include "platform/user32_internal_sdl.h"

namespace {

bool g_videoStarted = false;
bool g_videoFailed = false;
bool g_glLibraryHeld = false;
volatile sig_atomic_t g_terminateRequested = 0;
pid_t g_programPid = 0;
// "/proc/self/task/<main thread>/children", made before any signal: the signal may
// land on any thread (the GL driver has its own), the dialog is the main thread's.
char g_childrenPath[64] = "";

// A dialog runs in a child process that SDL forks and waits for; a terminated
// program must take it along, or it stays on screen. Only async-signal-safe calls.
void TerminateChildren() {
  int fd = open(g_childrenPath, O_RDONLY);
  if (fd < 0) return;
  char buffer[512];
  ssize_t length = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (length <= 0) return;
  buffer[length] = '\0';
  pid_t pid = 0;
  for (ssize_t i = 0; i <= length; ++i) {
    if (buffer[i] >= '0' && buffer[i] <= '9') {
      pid = pid * 10 + (buffer[i] - '0');
    } else if (pid > 0) {
      kill(pid, SIGTERM);
      pid = 0;
    }
  }
}

// SIGTERM and SIGINT end the program the way closing it does: the queue hands it
// WM_QUIT. A second signal kills at once (the handler resets itself).
void OnTerminateSignal(int signal) {
  // The dialog's child process inherits this handler: there it just ends.
  if (getpid() != g_programPid) _exit(128 + signal);
  g_terminateRequested = 1;
  TerminateChildren();
}

void InstallTerminateHandlers() {
  g_programPid = getpid();
  std::snprintf(g_childrenPath, sizeof g_childrenPath, "/proc/self/task/%ld/children",
                static_cast<long>(syscall(SYS_gettid)));
  struct sigaction action {};
  action.sa_handler = OnTerminateSignal;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void SetHints() {
  // Windows lets the screen saver run unless the program refuses it; the queue
  // asks the window procedure and inhibits it then.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Closing a window is the program's business (WM_SYSCOMMAND / SC_CLOSE), not a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // On Windows the click that activates a window reaches it as well.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

}  // namespace

bool VideoDriverCountsAsDisplay(const char* driver, const char* userChoice) {
  if (driver == nullptr) return false;
  if (userChoice != nullptr && userChoice[0] != '\0') return true;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

int DesktopBitsPerPixel(int bytesPerPixel) {
  if (bytesPerPixel >= 4) return 32;
  if (bytesPerPixel == 3) return 24;
  return 16;
}

bool EnsureSdlVideo() {
  if (g_videoStarted) return true;
  if (g_videoFailed) return false;
  SetHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    g_videoFailed = true;
    return false;
  }
  InstallTerminateHandlers();
  // SDL loads the GL library with the first GL window and unloads it with the
  // last; every load probes the extensions on a scratch X window whose colormap
  // SDL 2.26 never frees. Held here, it loads once, and a rebuild that destroys
  // the old window before making the new one reloads nothing.
  g_glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
  g_videoStarted = true;
  return true;
}

void ShutdownSdlVideo() {
  if (!g_videoStarted) return;
  ForgetFrameProbes();
  StandInReleaseKeptDeviceResources();
  if (g_glLibraryHeld) SDL_GL_UnloadLibrary();
  g_glLibraryHeld = false;
  SDL_Quit();
  g_videoStarted = false;
}

bool TerminateRequested() { return g_terminateRequested != 0; }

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

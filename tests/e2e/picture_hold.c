/* Preloaded into the program by the picture cases (LD_PRELOAD): holds the program
 * still on a frame it has just shown, so that the screen can be read while it shows
 * a frame whose rotation is known, without changing a line of the program.
 *
 * VELMORIN_PICTURE_HOLD  a directory. After each present, while a file "hold" is in
 *                        it, the program waits: the shim first writes "held" with the
 *                        number of frames presented so far (the frame on the screen),
 *                        then polls until "hold" is gone, and goes on from there.
 *
 * The X requests of the present are sent and answered before "held" appears, so the
 * frame has reached the server by then. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static long presented;

static void WriteHeld(const char* dir) {
  char path[4096], temporary[4096];
  snprintf(path, sizeof path, "%s/held", dir);
  snprintf(temporary, sizeof temporary, "%s/held.new", dir);
  FILE* file = fopen(temporary, "w");
  if (!file) return;
  fprintf(file, "%ld\n", presented);
  if (fclose(file) == 0) rename(temporary, path);  /* never seen half written */
}

static void SyncWithServer(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    XSync(info.info.x11.display, False);
}

static void HoldIfAsked(SDL_Window* window) {
  const char* dir = getenv("VELMORIN_PICTURE_HOLD");
  if (!dir) return;
  char hold[4096];
  snprintf(hold, sizeof hold, "%s/hold", dir);
  if (access(hold, F_OK) != 0) return;
  SyncWithServer(window);
  WriteHeld(dir);
  const struct timespec pause = {0, 10 * 1000 * 1000};
  while (access(hold, F_OK) == 0) nanosleep(&pause, NULL);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*);
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  real(window);
  ++presented;
  HoldIfAsked(window);
}

// The F4 reference: destroying and creating a plain SDL window with a GL context,
// up to its first presented (cleared) frame, in both directions of a mode switch:
// a decorated window of the given size at 20, 30 and a borderless one covering the
// screen. With --cube, each new context also loads the texture and draws one frame
// of the reference cube before that first present, as the program's rebuild does.
// With --desktop-fullscreen, the screen-covering window is SDL's desktop full screen
// instead, which also asks the window manager for its full-screen state.
//
//   reference_window [--width W] [--height H] [--cycles N] [--cube data/textura.jpg]
//                    [--desktop-fullscreen]
//
// Prints "to_fullscreen_ms M to_windowed_ms M" (medians over the cycles).
#include "bench/reference/reference_scene.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/reference/timing.h"

namespace {

using reference::Clock;
using reference::Median;
using reference::MillisecondsSince;

struct Shown {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  CubeScene scene;
};

std::string cubeTexture;  // empty: a cleared frame only

bool Show(int x, int y, int width, int height, Uint32 flags, Shown* shown) {
  shown->window = SDL_CreateWindow("reference", x, y, width, height, SDL_WINDOW_OPENGL | flags);
  if (!shown->window) return false;
  shown->context = SDL_GL_CreateContext(shown->window);
  if (!shown->context) return false;
  SDL_GL_SetSwapInterval(0);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cubeTexture.empty()) {
    CubeOptions options;
    options.width = width;
    options.height = height;
    options.texture = cubeTexture;
    if (!CreateCubeScene(options, &shown->scene)) return false;
    DrawCubeFrame(0.2f, 0.3f);
  }
  SDL_GL_SwapWindow(shown->window);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  return true;
}

void Hide(Shown* shown) {
  DestroyCubeScene(&shown->scene);
  if (shown->context) SDL_GL_DeleteContext(shown->context), shown->context = nullptr;
  if (shown->window) SDL_DestroyWindow(shown->window), shown->window = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 800, height = 600, cycles = 10;
  Uint32 fullscreenFlag = SDL_WINDOW_BORDERLESS;
  for (int i = 1; i < argc; ++i) {
    const bool valued = i + 1 < argc;
    if (!std::strcmp(argv[i], "--desktop-fullscreen")) fullscreenFlag = SDL_WINDOW_FULLSCREEN_DESKTOP;
    else if (valued && !std::strcmp(argv[i], "--width")) width = std::atoi(argv[++i]);
    else if (valued && !std::strcmp(argv[i], "--height")) height = std::atoi(argv[++i]);
    else if (valued && !std::strcmp(argv[i], "--cycles")) cycles = std::atoi(argv[++i]);
    else if (valued && !std::strcmp(argv[i], "--cube")) cubeTexture = argv[++i];
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SetReferenceWindowAttributes();
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 1;

  Shown shown;
  if (!Show(20, 30, width, height, SDL_WINDOW_RESIZABLE, &shown)) return 1;
  std::vector<double> toFullscreen, toWindowed;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    Clock::time_point start = Clock::now();
    Hide(&shown);
    if (!Show(0, 0, desktop.w, desktop.h, fullscreenFlag, &shown)) return 1;
    toFullscreen.push_back(MillisecondsSince(start));
    start = Clock::now();
    Hide(&shown);
    if (!Show(20, 30, width, height, SDL_WINDOW_RESIZABLE, &shown)) return 1;
    toWindowed.push_back(MillisecondsSince(start));
  }
  Hide(&shown);
  SDL_Quit();
  std::printf("to_fullscreen_ms %.3f to_windowed_ms %.3f\n", Median(toFullscreen),
              Median(toWindowed));
  return 0;
}

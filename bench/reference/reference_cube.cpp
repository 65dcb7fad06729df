// The frame-rate reference: the program's cube drawn with plain OpenGL over SDL2.
// Same window (client at 20, 30, same size, same GL attributes as the stand-in's
// windows), same 24 vertices, same texture with linear min/mag/mip filtering over a
// full box-filtered mip chain, depth test less, 0.2 / 0.3 degrees per frame, unpaced.
//
//   reference_cube [--width W] [--height H] [--frames N] [--wireframe]
//                  [--texture data/textura.jpg] [--modulate]
//                  [--depth-bits 24] [--samples 0] [--screen]
//
// --depth-bits 16 is the 16-bit settings' depth buffer (the colour stays 8 bits a
// channel), --samples the multisampled settings' window, --screen a borderless window
// at the screen's top-left corner (the size given: the whole screen, as a full-screen
// program that renders at the desktop's size).
//
// Prints one line: "frames N seconds S fps F first_frame_ms T texture_ms L".
// first_frame_ms counts from entering main to the first SwapWindow returning.
#include "bench/reference/reference_scene.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/reference/timing.h"

namespace {

using reference::Clock;
using reference::MillisecondsSince;

struct Options : CubeOptions {
  long frames = 2000;
  int depthBits = 24;
  int samples = 0;
  bool screen = false;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--width") && hasValue) {
      options->width = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--height") && hasValue) {
      options->height = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--frames") && hasValue) {
      options->frames = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--texture") && hasValue) {
      options->texture = argv[++i];
    } else if (!std::strcmp(argv[i], "--wireframe")) {
      options->wireframe = true;
    } else if (!std::strcmp(argv[i], "--modulate")) {
      options->modulate = true;
    } else if (!std::strcmp(argv[i], "--depth-bits") && hasValue) {
      options->depthBits = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--samples") && hasValue) {
      options->samples = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--screen")) {
      options->screen = true;
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return false;
    }
  }
  return options->width > 0 && options->height > 0 && options->frames > 0;
}

bool QuitRequested() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) return true;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SetReferenceWindowAttributes(options.depthBits, options.samples);
  const int at = options.screen ? 0 : 20;
  SDL_Window* window = SDL_CreateWindow(
      "reference", at, options.screen ? 0 : 30, options.width, options.height,
      SDL_WINDOW_OPENGL | (options.screen ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE));
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "window or context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);

  CubeScene scene;
  if (!CreateCubeScene(options, &scene)) {
    std::fprintf(stderr, "cannot decode %s\n", options.texture.c_str());
    return 1;
  }

  float angleX = 0.0f, angleY = 0.0f;
  double firstFrameMs = 0.0;
  long drawn = 0;
  for (; drawn < options.frames && !QuitRequested(); ++drawn) {
    angleX += 0.2f;
    angleY += 0.3f;
    DrawCubeFrame(angleX, angleY);
    SDL_GL_SwapWindow(window);
    if (drawn == 0) firstFrameMs = MillisecondsSince(start);
  }
  const double seconds = (MillisecondsSince(start) - firstFrameMs) / 1000.0;
  std::printf("frames %ld seconds %.4f fps %.2f first_frame_ms %.2f texture_ms %.2f\n", drawn,
              seconds, drawn > 1 ? (drawn - 1) / seconds : 0.0, firstFrameMs, scene.textureMs);

  DestroyCubeScene(&scene);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

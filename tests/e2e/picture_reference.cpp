// The picture the program should show after a given number of frames, drawn by the
// raw-OpenGL reference scene of the benchmarks (bench/reference/reference_scene.cpp:
// its own vertex table, matrices, JPEG decoding and mip chain, nothing of the program
// or the stand-in), and written as a binary PPM, rows top first.
//
//   picture_reference --frame N --size WxH [--screen WxH] [--bits 16|32] [--depth 16|24]
//                     --texture data/textura.jpg --out picture.ppm [--break NAME]
//
// --size is the back buffer. --screen makes it full screen: the frame fitted to the
// screen keeping its aspect, centred between black bars, and drawn at the size it is
// shown there (the frame's projection in a larger viewport, with Direct3D's pixel
// centres on the drawn pixels). --bits 16 draws into R5G6B5, 32 into 8 bits a
// channel; --depth is the depth buffer's bits.
//
// --break draws one of the faults the picture comparison must catch, so that its own
// test shows each of them fails (tests/e2e/pictures_test.py); the table is kBreakages.
#include "bench/reference/reference_scene.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kBreakages[] = {
    "mirrored",      // the texture mirrored left to right
    "rotated",       // the texture turned by 90 degrees
    "swapped",       // red and blue exchanged
    "upside-down",   // the picture's rows in OpenGL's order, bottom first
    "no-depth-test", // far faces drawn over near ones
    "offset",        // the viewport 2 pixels to the right
    "blurry",        // sampled from mip level 3 down
    "nearest",       // nearest filtering, no mips
};

struct Options {
  int frame = 1;
  int width = 800, height = 600;
  int screenWidth = 0, screenHeight = 0;  // 0: windowed, the picture is the frame
  int bits = 32;
  int depthBits = 24;
  std::string texture = "data/textura.jpg";
  std::string out;
  std::string breakage;
};

bool ParseSize(const char* text, int* width, int* height) {
  return std::sscanf(text, "%dx%d", width, height) == 2 && *width > 0 && *height > 0;
}

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--frame") o->frame = std::atoi(value);
    else if (name == "--size") { if (!ParseSize(value, &o->width, &o->height)) return false; }
    else if (name == "--screen") { if (!ParseSize(value, &o->screenWidth, &o->screenHeight)) return false; }
    else if (name == "--bits") o->bits = std::atoi(value);
    else if (name == "--depth") o->depthBits = std::atoi(value);
    else if (name == "--texture") o->texture = value;
    else if (name == "--out") o->out = value;
    else if (name == "--break") o->breakage = value;
    else return false;
  }
  if (argc % 2 == 0 || o->out.empty() || o->frame < 1 || (o->bits != 16 && o->bits != 32) ||
      (o->depthBits != 16 && o->depthBits != 24))
    return false;
  if (o->breakage.empty()) return true;
  return std::any_of(std::begin(kBreakages), std::end(kBreakages),
                     [&](const char* b) { return o->breakage == b; });
}

struct Target {
  GLuint framebuffer = 0, colour = 0, depth = 0;
};

Target MakeTarget(int width, int height, GLenum colourFormat, GLenum depthFormat) {
  Target t;
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glGenRenderbuffers(1, &t.colour);
  glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
  glRenderbufferStorage(GL_RENDERBUFFER, colourFormat, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
  if (depthFormat) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  return t;
}

// The texture coordinates turned about the texture's centre.
void TransformTexture(float scaleU, float degrees) {
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glTranslatef(0.5f, 0.5f, 0.0f);
  glRotatef(degrees, 0.0f, 0.0f, 1.0f);
  glScalef(scaleU, 1.0f, 1.0f);
  glTranslatef(-0.5f, -0.5f, 0.0f);
  glMatrixMode(GL_MODELVIEW);
}

// Direct3D puts pixel centres on whole coordinates, OpenGL half way between them: the
// same vertices land half a pixel right and down of where OpenGL draws them.
void MoveToDirect3DPixelCentres(int width, int height) {
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(1.0f / static_cast<float>(width), -1.0f / static_cast<float>(height), 0.0f);
  glMultMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
}

void BreakState(const Options& o, int drawnWidth, int drawnHeight) {
  const std::string& b = o.breakage;
  if (b == "mirrored") TransformTexture(-1.0f, 0.0f);
  if (b == "rotated") TransformTexture(1.0f, 90.0f);
  if (b == "no-depth-test") glDisable(GL_DEPTH_TEST);
  if (b == "offset") glViewport(2, 0, drawnWidth, drawnHeight);
  if (b == "blurry") glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 3);
  if (b == "nearest") {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
}

bool WritePpm(const Options& o, int width, int height, const std::vector<unsigned char>& rgba) {
  std::FILE* file = std::fopen(o.out.c_str(), "wb");
  if (!file) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    // OpenGL's rows come bottom first.
    const int source = o.breakage == "upside-down" ? y : height - 1 - y;
    const unsigned char* p = &rgba[static_cast<size_t>(source) * width * 4];
    for (int x = 0; x < width; ++x, p += 4) {
      const bool swap = o.breakage == "swapped";
      row[x * 3 + 0] = p[swap ? 2 : 0];
      row[x * 3 + 1] = p[1];
      row[x * 3 + 2] = p[swap ? 0 : 2];
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) {
    std::fprintf(stderr, "usage: %s --frame N --size WxH [--screen WxH] [--bits 16|32] [--depth 16|24] "
                 "--texture PATH --out PATH [--break NAME]\n", argv[0]);
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SetReferenceWindowAttributes();
  SDL_Window* window = SDL_CreateWindow("picture reference", 0, 0, 16, 16,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "no OpenGL context: %s\n", SDL_GetError());
    return 1;
  }

  // Where the frame lands on the screen, and so the size it is drawn at.
  int toW = o.width, toH = o.height, x0 = 0, top = 0;
  if (o.screenWidth) {
    const int width = o.screenWidth, height = o.screenHeight;
    toW = width, toH = height;  // the largest of the frame's shape that fits
    if (static_cast<long long>(o.width) * height >= static_cast<long long>(width) * o.height)
      toH = static_cast<int>((static_cast<long long>(width) * o.height + o.width / 2) / o.width);
    else
      toW = static_cast<int>((static_cast<long long>(height) * o.width + o.height / 2) / o.height);
    x0 = (width - toW) / 2;
    top = (height - toH) / 2;
  }
  const bool sixteen = o.bits == 16;
  const Target frame = MakeTarget(toW, toH, sixteen ? GL_RGB565 : GL_RGBA8,
                                  o.depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24);
  CubeOptions cube;
  cube.width = o.width;
  cube.height = o.height;
  cube.texture = o.texture;
  CubeScene scene;
  if (!CreateCubeScene(cube, &scene)) {
    std::fprintf(stderr, "cannot decode %s\n", o.texture.c_str());
    return 1;
  }
  glViewport(0, 0, toW, toH);
  MoveToDirect3DPixelCentres(toW, toH);  // half a pixel as drawn
  BreakState(o, toW, toH);
  // The program turns the cube by these steps each frame, adding them up in floats.
  float angleX = 0.0f, angleY = 0.0f;
  for (int i = 0; i < o.frame; ++i) angleX += 0.2f, angleY += 0.3f;
  DrawCubeFrame(angleX, angleY);

  int width = o.width, height = o.height;
  GLuint shown = frame.framebuffer;
  if (o.screenWidth) {
    width = o.screenWidth;
    height = o.screenHeight;
    const int y0 = height - top - toH;
    const Target screen = MakeTarget(width, height, GL_RGBA8, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen.framebuffer);
    glBlitFramebuffer(0, 0, toW, toH, x0, y0, x0 + toW, y0 + toH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    shown = screen.framebuffer;
  }
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, shown);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) {
    std::fprintf(stderr, "OpenGL failed to draw the picture\n");
    return 1;
  }
  const bool written = WritePpm(o, width, height, rgba);
  DestroyCubeScene(&scene);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (!written) std::fprintf(stderr, "cannot write %s\n", o.out.c_str());
  return written ? 0 : 1;
}

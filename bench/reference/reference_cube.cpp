// The frame-rate reference: the program's cube drawn with plain OpenGL over SDL2.
// Same window (client at 20, 30, same size, same GL attributes as the stand-in's
// windows), same 24 vertices, same texture with linear min/mag/mip filtering over a
// full box-filtered mip chain, depth test less, 0.2 / 0.3 degrees per frame, unpaced.
//
//   reference_cube [--width W] [--height H] [--frames N] [--wireframe]
//                  [--texture data/textura.jpg]
//
// Prints one line: "frames N seconds S fps F first_frame_ms T texture_ms L".
// first_frame_ms counts from entering main to the first SwapWindow returning.
#include "bench/reference/reference_image.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  int width = 800;
  int height = 600;
  long frames = 2000;
  bool wireframe = false;
  std::string texture = "data/textura.jpg";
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
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return false;
    }
  }
  return options->width > 0 && options->height > 0 && options->frames > 0;
}

// x, y, z, u, v: the program's vertex table, face after face.
const float kCube[24][5] = {
    {-1, -1, 1, 0, 1},  {1, -1, 1, 1, 1},   {-1, 1, 1, 0, 0},   {1, 1, 1, 1, 0},
    {-1, -1, -1, 1, 1}, {-1, 1, -1, 1, 0},  {1, -1, -1, 0, 1},  {1, 1, -1, 0, 0},
    {-1, 1, -1, 0, 0},  {-1, 1, 1, 0, 1},   {1, 1, -1, 1, 0},   {1, 1, 1, 1, 1},
    {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},  {-1, -1, 1, 1, 1},  {1, -1, 1, 0, 1},
    {1, -1, -1, 1, 1},  {1, 1, -1, 1, 0},   {1, -1, 1, 0, 1},   {1, 1, 1, 0, 0},
    {-1, -1, -1, 0, 1}, {-1, -1, 1, 1, 1},  {-1, 1, -1, 0, 0},  {-1, 1, 1, 1, 0},
};

// Row-vector matrices as Direct3D keeps them; the same 16 floats are OpenGL's
// column-major matrix for column vectors, so they load unchanged.
struct Matrix {
  float m[4][4];
};

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

// Left-handed perspective, 45 degrees, near 0.1, far 100, with depth 0..1 remapped
// to OpenGL's -1..1 (z' = 2z - w).
Matrix Projection(int width, int height) {
  const float yScale = 1.0f / std::tan(0.7853982f / 2.0f);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const float zn = 0.1f, zf = 100.0f;
  Matrix p{};
  p.m[0][0] = yScale / aspect;
  p.m[1][1] = yScale;
  p.m[2][2] = zf / (zf - zn);
  p.m[2][3] = 1.0f;
  p.m[3][2] = -zn * zf / (zf - zn);
  Matrix toGlDepth{};
  toGlDepth.m[0][0] = toGlDepth.m[1][1] = toGlDepth.m[3][3] = 1.0f;
  toGlDepth.m[2][2] = 2.0f;
  toGlDepth.m[3][2] = -1.0f;
  return Multiply(p, toGlDepth);
}

Matrix World(float angleX, float angleY) {
  const float x = angleX * 0.017453292f, y = angleY * 0.017453292f;
  const float sx = std::sin(x), cx = std::cos(x), sy = std::sin(y), cy = std::cos(y);
  Matrix w{};
  w.m[0][0] = cy;  w.m[0][1] = sy * sx;  w.m[0][2] = -sy * cx;
  w.m[1][1] = cx;  w.m[1][2] = sx;
  w.m[2][0] = sy;  w.m[2][1] = -cy * sx; w.m[2][2] = cy * cx;
  w.m[3][2] = 5.0f; w.m[3][3] = 1.0f;
  return w;
}

GLuint UploadTexture(const MipChain& chain) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t level = 0; level < chain.levels.size(); ++level) {
    const RgbImage& image = chain.levels[level];
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGB8, image.width, image.height, 0,
                 GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

GLuint UploadCube() {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(kCube), kCube, GL_STATIC_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 20, reinterpret_cast<const void*>(0));
  glTexCoordPointer(2, GL_FLOAT, 20, reinterpret_cast<const void*>(12));
  return buffer;
}

void SetFixedState(const Options& options) {
  glViewport(0, 0, options.width, options.height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glPolygonMode(GL_FRONT_AND_BACK, options.wireframe ? GL_LINE : GL_FILL);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  const Matrix projection = Projection(options.width, options.height);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&projection.m[0][0]);
  glMatrixMode(GL_MODELVIEW);
}

void DrawFrame(float angleX, float angleY) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const Matrix world = World(angleX, angleY);
  glLoadMatrixf(&world.m[0][0]);
  for (int first = 0; first < 24; first += 4) glDrawArrays(GL_TRIANGLE_STRIP, first, 4);
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void SetWindowAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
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
  SetWindowAttributes();
  SDL_Window* window = SDL_CreateWindow("reference", 20, 30, options.width, options.height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "window or context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);

  const Clock::time_point textureStart = Clock::now();
  RgbImage image;
  if (!DecodeJpegFile(options.texture.c_str(), &image)) {
    std::fprintf(stderr, "cannot decode %s\n", options.texture.c_str());
    return 1;
  }
  const GLuint texture = UploadTexture(BuildBoxMipChain(std::move(image)));
  const double textureMs = MillisecondsSince(textureStart);
  const GLuint buffer = UploadCube();
  SetFixedState(options);

  float angleX = 0.0f, angleY = 0.0f;
  double firstFrameMs = 0.0;
  long drawn = 0;
  for (; drawn < options.frames && !QuitRequested(); ++drawn) {
    angleX += 0.2f;
    angleY += 0.3f;
    DrawFrame(angleX, angleY);
    SDL_GL_SwapWindow(window);
    if (drawn == 0) firstFrameMs = MillisecondsSince(start);
  }
  const double seconds = (MillisecondsSince(start) - firstFrameMs) / 1000.0;
  std::printf("frames %ld seconds %.4f fps %.2f first_frame_ms %.2f texture_ms %.2f\n", drawn,
              seconds, drawn > 1 ? (drawn - 1) / seconds : 0.0, firstFrameMs, textureMs);

  glDeleteBuffers(1, &buffer);
  glDeleteTextures(1, &texture);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

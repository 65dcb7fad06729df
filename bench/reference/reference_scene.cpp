#include "bench/reference/reference_scene.h"

#include "bench/reference/reference_image.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <utility>

namespace {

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

void SetFixedState(const CubeOptions& options) {
  glViewport(0, 0, options.width, options.height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, options.modulate ? GL_MODULATE : GL_REPLACE);
  glPolygonMode(GL_FRONT_AND_BACK, options.wireframe ? GL_LINE : GL_FILL);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  const Matrix projection = Projection(options.width, options.height);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&projection.m[0][0]);
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

GLuint UploadMipChain(const MipChain& chain) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t level = 0; level < chain.levels.size(); ++level) {
    const RgbImage& image = chain.levels[level];
    const bool rgbx = image.channels == 4;
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rgbx ? GL_RGBA8 : GL_RGB8, image.width,
                 image.height, 0, rgbx ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

void DrawCubeFrame(float angleX, float angleY) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const Matrix world = World(angleX, angleY);
  glLoadMatrixf(&world.m[0][0]);
  for (int first = 0; first < 24; first += 4) glDrawArrays(GL_TRIANGLE_STRIP, first, 4);
}

void SetReferenceWindowAttributes(int depthBits, int samples) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
  // The program's depth formats (D24X8, D16) have no stencil, and neither do its windows.
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

bool CreateCubeScene(const CubeOptions& options, CubeScene* scene) {
  const auto start = std::chrono::steady_clock::now();
  RgbImage image;
  if (!DecodeJpegFile(options.texture.c_str(), &image)) return false;
  scene->texture = UploadMipChain(BuildBoxMipChain(std::move(image)));
  scene->textureMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  scene->buffer = UploadCube();
  SetFixedState(options);
  return true;
}

void DestroyCubeScene(CubeScene* scene) {
  if (scene->buffer) glDeleteBuffers(1, &scene->buffer), scene->buffer = 0;
  if (scene->texture) glDeleteTextures(1, &scene->texture), scene->texture = 0;
}

// The reference cube in plain OpenGL 2.1: the program's 24 vertices, texture with a
// full box mip chain and linear min/mag/mip filtering, depth test less, fixed camera
// 5 units away with a 45-degree left-handed perspective (depth remapped to OpenGL's).
#pragma once

#include <epoxy/gl.h>

#include <string>

struct CubeOptions {
  int width = 800;
  int height = 600;
  bool wireframe = false;
  bool modulate = false;  // texture times the (white) vertex colour, for profiling
  std::string texture = "data/textura.jpg";
};

struct CubeScene {
  GLuint texture = 0;
  GLuint buffer = 0;
  double textureMs = 0.0;  // decode, mip chain and upload
};

struct MipChain;

// Every level of the chain into a new texture (RGB8, or RGBA8 from 4-channel levels),
// bound to GL_TEXTURE_2D, with linear min/mag/mip filtering: the reference's upload.
GLuint UploadMipChain(const MipChain& chain);

// The GL attributes the program's stand-in gives its windows (a 24-bit depth buffer,
// no stencil), or a shallower depth buffer and samples as the program's 16-bit and
// multisampled settings ask for; before SDL_CreateWindow.
void SetReferenceWindowAttributes(int depthBits = 24, int samples = 0);

// On the current context; false when the texture does not decode.
bool CreateCubeScene(const CubeOptions& options, CubeScene* scene);
void DrawCubeFrame(float angleX, float angleY);
void DestroyCubeScene(CubeScene* scene);

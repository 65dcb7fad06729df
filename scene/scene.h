// The Scene owns what is drawn (the cube's vertex buffer and texture) and draws
// one frame when asked. It lives exactly as long as one device.
#pragma once

#include "gfx/d3d.h"

// One vertex of the cube: position and texture coordinates, 20 bytes.
struct CubeVertex {
  float x, y, z;
  float u, v;
};
static_assert(sizeof(CubeVertex) == 20, "CubeVertex must match the stream stride");

constexpr DWORD CubeVertexFvf = D3DFVF_XYZ | D3DFVF_TEX1;

class Scene {
 public:
  // Reports failure only through AppState.sceneFailed; the creator checks it.
  Scene();
  virtual ~Scene();

  void RenderFrame();

  // Camera, projection and fixed states; they touch the device, not the object.
  static void SetupViewAndStates();
  static void SetProjection(int width, int height);

  bool CreateGeometry();
  void LoadTexture();

  // Writes what the display shows into the next free screenNNN.bmp; silent.
  void SaveScreenshot();

  IDirect3DVertexBuffer8* vertexBuffer;
  IDirect3DTexture8* texture;

  // The turn, in degrees; shared by every Scene so it survives an F4 rebuild.
  static float angleX;
  static float angleY;
};

// The cube's vertex buffer and its texture, made once per Scene.
#include "scene/cube.h"

#include <cstring>

#include "app/app_state.h"

const CubeVertex kCubeVertices[kCubeVertexCount] = {
    // z = +1
    {-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {-1, 1, 1, 0, 0}, {1, 1, 1, 1, 0},
    // z = -1
    {-1, -1, -1, 1, 1}, {-1, 1, -1, 1, 0}, {1, -1, -1, 0, 1}, {1, 1, -1, 0, 0},
    // y = +1
    {-1, 1, -1, 0, 0}, {-1, 1, 1, 0, 1}, {1, 1, -1, 1, 0}, {1, 1, 1, 1, 1},
    // y = -1
    {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}, {-1, -1, 1, 1, 1}, {1, -1, 1, 0, 1},
    // x = +1
    {1, -1, -1, 1, 1}, {1, 1, -1, 1, 0}, {1, -1, 1, 0, 1}, {1, 1, 1, 0, 0},
    // x = -1
    {-1, -1, -1, 0, 1}, {-1, -1, 1, 1, 1}, {-1, 1, -1, 0, 0}, {-1, 1, 1, 1, 0},
};

bool Scene::CreateGeometry() {
  if (FAILED(AppState.device->CreateVertexBuffer(kCubeBufferBytes, 0, CubeVertexFvf, D3DPOOL_DEFAULT,
                                                 &vertexBuffer))) {
    return false;
  }
  BYTE* data = nullptr;
  // A buffer that will not lock stays in vertexBuffer; the destructor releases it.
  if (FAILED(vertexBuffer->Lock(0, kCubeBufferBytes, &data, 0))) return false;
  std::memcpy(data, kCubeVertices, kCubeBufferBytes);
  vertexBuffer->Unlock();
  return true;
}

void Scene::LoadTexture() {
  IDirect3DDevice8* device = AppState.device;
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  const HRESULT loaded = D3DXCreateTextureFromFileExA(
      device, kTexturePath, 0, 0, D3DX_DEFAULT, 0, D3DFMT_R8G8B8, D3DPOOL_DEFAULT, D3DX_FILTER_BOX,
      D3DX_FILTER_BOX, 0xFF000000, nullptr, nullptr, &texture);
  if (FAILED(loaded)) {
    texture = nullptr;
    // One wording in every language.
    MessageBoxA(AppState.window, "Textura Nenajdena", "Error", MB_OK);
    AppState.sceneFailed = 1;
  }
}

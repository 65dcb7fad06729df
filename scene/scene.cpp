// The Scene's life and its frame.
#include "scene/scene.h"

#include "app/app_state.h"
#include "scene/cube.h"
#include "scene/scene_math.h"

float Scene::angleX = 0.0f;
float Scene::angleY = 0.0f;

namespace {

constexpr float kAngleXStep = 0.2f;
constexpr float kAngleYStep = 0.3f;
constexpr D3DCOLOR kClearColor = 0xFF000000;
constexpr int kWireframeKey = 'P';
constexpr int kScreenshotKey = VK_F12;

}  // namespace

Scene::Scene() : vertexBuffer(nullptr), texture(nullptr) {
  SetupViewAndStates();
  if (StartupSettings.fullscreen) ShowCursor(FALSE);
  if (!CreateGeometry()) {
    AppState.sceneFailed = 1;
    return;
  }
  LoadTexture();
}

Scene::~Scene() {
  if (vertexBuffer) { vertexBuffer->Release(); vertexBuffer = nullptr; }
  if (texture) { texture->Release(); texture = nullptr; }
  // Matches the constructor's hide: the shell destroys a Scene before flipping the mode.
  if (StartupSettings.fullscreen) ShowCursor(TRUE);
}

void Scene::RenderFrame() {
  IDirect3DDevice8* device = AppState.device;
  if (!device) return;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
  device->BeginScene();
  device->SetRenderState(D3DRS_FILLMODE, AppState.keys[kWireframeKey] ? D3DFILL_WIREFRAME : D3DFILL_SOLID);

  angleX += kAngleXStep;
  angleY += kAngleYStep;
  const D3DMATRIX world = WorldMatrix(angleX, angleY);
  device->SetTransform(D3DTS_WORLD, &world);

  device->SetTexture(0, texture);
  device->SetStreamSource(0, vertexBuffer, sizeof(CubeVertex));
  device->SetVertexShader(CubeVertexFvf);
  for (int face = 0; face < kCubeFaceCount; ++face) {
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, face * kVerticesPerFace, 2);
  }
  // The capture reads the front buffer: it shows the frame presented last.
  if (AppState.keys[kScreenshotKey]) SaveScreenshot();
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

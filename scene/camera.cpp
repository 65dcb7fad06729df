// The fixed camera, the projection and the render states that stay for a Scene's life.
#include "app/app_state.h"
#include "scene/scene.h"
#include "scene/scene_math.h"

void Scene::SetupViewAndStates() {
  // Full screen draws at the settings' size; a window at its client size.
  int width = StartupSettings.width;
  int height = StartupSettings.height;
  if (!StartupSettings.fullscreen) {
    RECT client{};
    GetClientRect(AppState.window, &client);
    width = client.right;
    height = client.bottom;
  }
  SetProjection(width, height);
  IDirect3DDevice8* device = AppState.device;
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  const D3DMATRIX identity = IdentityMatrix();
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_WORLD, &identity);
}

void Scene::SetProjection(int width, int height) {
  const D3DMATRIX projection = ProjectionMatrix(width, height);
  AppState.device->SetTransform(D3DTS_PROJECTION, &projection);
}

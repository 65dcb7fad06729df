#include "screenshot/save_screenshot.h"

#include <memory>
#include <new>

#include "app/app_state.h"
#include "scene/scene.h"
#include "screenshot/bmp_encoder.h"
#include "screenshot/screenshot_file.h"

namespace {

struct BmpBytes {
  std::unique_ptr<uint8_t[]> data;  // null when there is nothing to store
  size_t size = 0;
};

BmpBytes EncodeLockedSurface(const D3DLOCKED_RECT& locked, const BmpLayout& layout) {
  BmpBytes bmp;
  bmp.data.reset(new (std::nothrow) uint8_t[layout.fileSize]);
  if (!bmp.data) return bmp;
  bmp.size = layout.fileSize;
  EncodeBmp24(static_cast<const uint8_t*>(locked.pBits), locked.Pitch, layout, bmp.data.get());
  return bmp;
}

// The description's size, not the mode's, is the one the locked bits have.
BmpBytes ReadFrontBufferAsBmp(IDirect3DDevice8* device, IDirect3DSurface8* surface) {
  if (device->GetFrontBuffer(surface) != D3D_OK) return {};
  D3DSURFACE_DESC desc = {};
  surface->GetDesc(&desc);
  D3DLOCKED_RECT locked = {};
  const HRESULT lock = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (lock != D3D_OK) {
    // Only D3D_OK is trusted, but a lock that succeeded otherwise is still undone.
    if (SUCCEEDED(lock)) surface->UnlockRect();
    return {};
  }
  BmpBytes bmp;
  BmpLayout layout;
  if (locked.pBits && PlanBmp24(desc.Width, desc.Height, &layout)) {
    bmp = EncodeLockedSurface(locked, layout);
  }
  surface->UnlockRect();
  return bmp;
}

BmpBytes CaptureDisplayAsBmp(IDirect3DDevice8* device) {
  // The result is not examined: a failed call leaves a zero mode, and a
  // capture of no pixels is never written.
  D3DDISPLAYMODE mode = {};
  device->GetDisplayMode(&mode);
  IDirect3DSurface8* surface = nullptr;
  const HRESULT created =
      device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface);
  BmpBytes bmp;
  // Anything but D3D_OK ends the call, releasing a surface that came back anyway.
  if (created == D3D_OK && surface) bmp = ReadFrontBufferAsBmp(device, surface);
  if (surface) { surface->Release(); surface = nullptr; }
  return bmp;
}

}  // namespace

void SaveDisplayScreenshot(IDirect3DDevice8* device) {
  if (!device) return;
  const BmpBytes bmp = CaptureDisplayAsBmp(device);
  if (!bmp.data) return;
  SaveToFirstFreeScreenshotName(bmp.data.get(), bmp.size);
}

void Scene::SaveScreenshot() { SaveDisplayScreenshot(AppState.device); }

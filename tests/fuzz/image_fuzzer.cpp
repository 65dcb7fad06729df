// Any bytes as a texture file, through D3DXCreateTextureFromFileExA on the recording
// fake: a failure code with no texture, or a texture that the device accepts, and
// never a crash, an overflow, a leak or a misused object. The last byte picks the
// device's caps and the call's arguments, so one input reaches every path of the
// loader: power-of-two and small devices, each requested format, filter and pool.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/d3d.h"
#include "tests/fake/fake_platform.h"

namespace {

std::string g_path;
IDirect3D8* g_direct3d = nullptr;
IDirect3DDevice8* g_device = nullptr;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "image_fuzzer: %s\n", what);
  for (const std::string& error : fake::Errors()) std::fprintf(stderr, "  fake: %s\n", error.c_str());
  std::abort();
}

void CreateDevice() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "ImageFuzzer";
  RegisterClassExA(&windowClass);
  HWND window =
      CreateWindowExA(0, "ImageFuzzer", "fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  g_direct3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = TRUE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.BackBufferFormat = fake::config().desktop.Format;
  Check(g_direct3d && g_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &g_device) == D3D_OK,
        "no fake device");
}

bool WriteImage(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(g_path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

struct Variant {
  D3DFORMAT format;
  D3DPOOL pool;
  DWORD filter;
  bool powerOfTwo;
  UINT maxSize;
};

Variant VariantOf(uint8_t selector) {
  static const D3DFORMAT kFormats[] = {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_L8};
  static const DWORD kFilters[] = {D3DX_FILTER_BOX, D3DX_FILTER_POINT, D3DX_FILTER_LINEAR, D3DX_FILTER_TRIANGLE};
  return {kFormats[selector & 3], (selector & 4) ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT, kFilters[(selector >> 3) & 3],
          (selector & 0x20) != 0, (selector & 0x40) ? 64u : 2048u};
}

void ApplyCaps(const Variant& variant) {
  D3DCAPS8& caps = fake::config().caps;
  if (variant.powerOfTwo) {
    caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
  } else {
    caps.TextureCaps &= ~static_cast<DWORD>(D3DPTEXTURECAPS_POW2);
  }
  caps.MaxTextureWidth = caps.MaxTextureHeight = variant.maxSize;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  g_path = std::string(base) + "/velmorin-image-fuzz-" + std::to_string(getpid());
  fake::ResetFake();
  CreateDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(WriteImage(data, size), "cannot write the image file");
  const Variant variant = VariantOf(size ? data[size - 1] : 0);
  ApplyCaps(variant);
  fake::ClearCalls();  // the log would otherwise grow with every input

  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(&g_path);  // must be overwritten
  const HRESULT result =
      D3DXCreateTextureFromFileExA(g_device, g_path.c_str(), 0, 0, D3DX_DEFAULT, 0, variant.format, variant.pool,
                                   variant.filter, D3DX_FILTER_BOX, 0xFF000000, nullptr, nullptr, &texture);
  if (FAILED(result)) {
    Check(texture == nullptr, "a failure left something in the texture pointer");
  } else {
    Check(texture != nullptr, "success without a texture");
    D3DSURFACE_DESC top{};
    Check(texture->GetLevelDesc(0, &top) == D3D_OK, "no top level");
    Check(top.Width >= 1 && top.Width <= variant.maxSize && top.Height >= 1 && top.Height <= variant.maxSize,
          "the top level is beyond the device's limit");
    texture->Release();
  }
  Check(fake::Live(fake::Kind::Texture) == 0, "a texture outlived the call");
  Check(fake::LiveObjects() == 2, "the device or Direct3D object changed");
  Check(fake::Errors().empty(), "the fake saw a misused object");
  std::remove(g_path.c_str());
  return 0;
}

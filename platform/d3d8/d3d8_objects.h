// The classes of the Direct3D 8 stand-in over OpenGL, shared by its source files:
// the Direct3D object, the device, vertex buffers, textures and surfaces.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "platform/d3d8/d3d8_com.h"
#include "platform/d3d8/d3d_formats.h"
#include "platform/d3d8/d3d8_transforms.h"
#include "platform/d3d8/gl_features.h"
#include "platform/d3d8/objects_gl.h"

struct SDL_Window;

namespace d3dgl {

// What the OpenGL driver offers, measured once per process on a hidden window.
struct GlLimits {
  GlFeatures features;
  int maxTextureSize = 0;
  int maxTargetSize = 0;  // render buffers and viewports
  bool sampleCounts[17] = {};  // sampleCounts[n]: exactly n samples can be made
};
bool ProbeGl(GlLimits* limits);

class DeviceGl;
class TextureGl;

class Direct3D8Gl : public ComObject<IDirect3D8> {
 public:
  explicit Direct3D8Gl(const GlLimits& limits) : limits_(limits) {}
  const GlLimits& limits() const { return limits_; }
  // Whether devices draw into a back buffer of this format: on a driver without
  // offscreen targets, only the formats a window holds.
  bool OffersBackBuffer(D3DFORMAT format) const;
  bool SupportsMultisample(D3DMULTISAMPLE_TYPE type) const;
  void FillCaps(D3DCAPS8* caps) const;

  UINT STDMETHODCALLTYPE GetAdapterCount() override;
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter) override;
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, UINT Mode,
                                             D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType,
                                            D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat,
                                            BOOL Windowed) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType,
                                              D3DFORMAT AdapterFormat, DWORD Usage,
                                              D3DRESOURCETYPE RType,
                                              D3DFORMAT CheckFormat) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType,
                                                       D3DFORMAT SurfaceFormat, BOOL Windowed,
                                                       D3DMULTISAMPLE_TYPE MultiSampleType) override;
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType,
                                                   D3DFORMAT AdapterFormat,
                                                   D3DFORMAT RenderTargetFormat,
                                                   D3DFORMAT DepthStencilFormat) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType,
                                          D3DCAPS8* pCaps) override;
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                         DWORD BehaviorFlags,
                                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                                         IDirect3DDevice8** ppReturnedDeviceInterface) override;

 private:
  GlLimits limits_;
};

// The desktop's mode as Direct3D reports it; while a full-screen device lives, its mode.
bool CurrentDisplayMode(D3DDISPLAYMODE* mode);
// A full-screen device announces its mode (null when it leaves).
void SetFullscreenMode(const D3DDISPLAYMODE* mode);
bool DesktopMode(D3DDISPLAYMODE* mode);

// A surface: its description, and the pixels it can give and take.
class SurfaceGl : public IDirect3DSurface8 {
 public:
  virtual ~SurfaceGl() = default;
  const D3DSURFACE_DESC& desc() const { return desc_; }
  // Rows of r, top first, into dst in the surface's format.
  virtual bool ReadRect(const RECT& r, uint8_t* dst, int dstPitch) = 0;
  virtual bool WriteRect(int x, int y, int width, int height, const uint8_t* src,
                         int srcPitch) = 0;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override;

 protected:
  D3DSURFACE_DESC desc_ = {};
};

// Bytes from calloc, whose large blocks are pages the kernel hands out zeroed: a new
// image reads as zeros without a pass writing them before the caller's own pixels.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;  // already zero
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
  template <class U>
  bool operator!=(const ZeroedAllocator<U>&) const noexcept { return false; }
};
using ImageBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

// A surface in system memory: image surfaces and the levels of lockable textures.
struct MemoryImage {
  int width = 0;
  int height = 0;
  int pitch = 0;
  ImageBytes bits;
  bool Allocate(D3DFORMAT format, int w, int h);
  uint8_t* At(int x, int y, int bytesPerPixel) { return bits.data() + y * pitch + x * bytesPerPixel; }
};

class ImageSurfaceGl : public ComObject<SurfaceGl> {
 public:
  ImageSurfaceGl(DeviceGl* device, D3DFORMAT format, MemoryImage image);
  ~ImageSurfaceGl() override;
  MemoryImage& image() { return image_; }
  bool ReadRect(const RECT& r, uint8_t* dst, int dstPitch) override;
  bool WriteRect(int x, int y, int width, int height, const uint8_t* src, int srcPitch) override;
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect,
                                     DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

 private:
  DeviceGl* device_;
  MemoryImage image_;
  bool locked_ = false;
};

class BackBufferSurfaceGl : public OwnedObject<SurfaceGl> {
 public:
  BackBufferSurfaceGl(DeviceGl* device, const D3DPRESENT_PARAMETERS& params);
  bool ReadRect(const RECT& r, uint8_t* dst, int dstPitch) override;
  bool WriteRect(int, int, int, int, const uint8_t*, int) override { return false; }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect,
                                     DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

 private:
  DeviceGl* device_;
  bool lockable_;
  MemoryImage shadow_;
  bool locked_ = false;
};

class TextureLevelSurfaceGl : public OwnedObject<SurfaceGl> {
 public:
  TextureLevelSurfaceGl(TextureGl* texture, UINT level);
  bool ReadRect(const RECT& r, uint8_t* dst, int dstPitch) override;
  bool WriteRect(int x, int y, int width, int height, const uint8_t* src, int srcPitch) override;
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect,
                                     DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

 private:
  TextureGl* texture_;
  UINT level_;
};

class TextureGl : public ComObject<IDirect3DTexture8> {
 public:
  // Levels 0 means a full chain. Returns null when the texture cannot be made.
  static TextureGl* Create(DeviceGl* device, UINT width, UINT height, UINT levels, DWORD usage,
                           D3DFORMAT format, D3DPOOL pool, HRESULT* result);
  ~TextureGl() override;

  D3DFORMAT format() const { return format_; }
  D3DPOOL pool() const { return pool_; }
  GLuint name() const { return name_; }
  UINT width(UINT level) const { return MipSize(width_, level); }
  UINT height(UINT level) const { return MipSize(height_, level); }
  bool HasMemory() const { return !memory_.empty(); }
  MemoryImage& memory(UINT level) { return memory_[level]; }
  DeviceGl* device() const { return device_; }
  // Sends pixels of a level to OpenGL (textures that OpenGL holds).
  void Upload(UINT level, int x, int y, int w, int h, const uint8_t* src, int srcPitch);
  // The sampling state last given to OpenGL for this texture, so that only changes
  // cost a call.
  struct Sampling {
    GLint minFilter = -1, magFilter = -1, wrapS = -1, wrapT = -1;
  } applied;

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return levels_; }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT Level,
                                            IDirect3DSurface8** ppSurfaceLevel) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect,
                                     DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT Level) override;

 private:
  TextureGl(DeviceGl* device, UINT width, UINT height, UINT levels, DWORD usage,
            D3DFORMAT format, D3DPOOL pool);
  bool AllocateStorage();

  DeviceGl* device_;
  UINT width_, height_, levels_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  GLuint name_ = 0;
  std::vector<MemoryImage> memory_;  // lockable pools only
  std::vector<RECT> lockedRects_;    // per level; right == 0 when not locked
  std::vector<DWORD> lockFlags_;
  std::vector<TextureLevelSurfaceGl*> surfaces_;
};

class VertexBufferGl : public ComObject<IDirect3DVertexBuffer8> {
 public:
  static VertexBufferGl* Create(DeviceGl* device, UINT length, DWORD usage, DWORD fvf,
                                D3DPOOL pool, HRESULT* result);
  ~VertexBufferGl() override;
  GLuint name() const { return name_; }
  UINT length() const { return static_cast<UINT>(shadow_.size()); }

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData,
                                 DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE Unlock() override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

 private:
  VertexBufferGl(DeviceGl* device, DWORD usage, DWORD fvf, D3DPOOL pool);
  DeviceGl* device_;
  DWORD usage_, fvf_;
  D3DPOOL pool_;
  GLuint name_ = 0;
  std::vector<uint8_t> shadow_;  // what Lock hands out; Unlock sends the written range
  int locks_ = 0;
  UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
};

// Reads of the screen where the platform allows it (X11: the root window).
bool ScreenReadable(SDL_Window* window);
// The screen's pixels from (x, y) as D3DFMT_A8R8G8B8 rows, as much of width x
// height as the screen has (*readWidth x *readHeight); the rest stays as it is.
bool ReadScreen(SDL_Window* window, int x, int y, int width, int height, uint8_t* dst,
                int dstPitch, int* readWidth, int* readHeight);
// Lets go of what ReadScreen keeps between captures (its shared memory segment).
void ReleaseScreenReader();

}  // namespace d3dgl

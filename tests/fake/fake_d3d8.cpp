// The fake's Direct3D 8: the Direct3D object, the device, vertex buffers, textures
// with mip levels and surfaces, all memory backed. Reference counting follows COM,
// and the device holds references where Direct3D 8 does: on its Direct3D object,
// on bound textures and on the bound stream source.
#include <cstring>
#include <map>

#include "tests/fake/fake_internal.h"

namespace fake {
namespace internal {
namespace {

bool IsPowerOfTwo(UINT value) { return value && !(value & (value - 1)); }

UINT FullChainLevels(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT size = width > height ? width : height; size > 1; size /= 2) ++levels;
  return levels;
}

D3DCAPS8 Caps() {
  D3DCAPS8 caps = fake::config().caps;
  if (!fake::config().hardwareVertexProcessing) caps.DevCaps &= ~static_cast<DWORD>(D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  return caps;
}

class FakeDevice;
class FakeTexture;

// One block of pixels: an image surface or a texture level.
struct Pixels {
  UINT width = 0, height = 0;
  int pitch = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  std::vector<unsigned char> bytes;
  bool locked = false;

  void Allocate(UINT w, UINT h, D3DFORMAT f) {
    width = w;
    height = h;
    format = f;
    pitch = static_cast<int>(w) * fake::BytesPerPixel(f);
    bytes.assign(static_cast<size_t>(pitch) * h, 0);
  }
  HRESULT Lock(D3DLOCKED_RECT* locked_rect, const RECT* rect) {
    if (locked || !locked_rect) return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (rect) {
      if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(width) ||
          rect->bottom > static_cast<LONG>(height) || rect->left >= rect->right || rect->top >= rect->bottom) {
        return D3DERR_INVALIDCALL;
      }
      offset = static_cast<size_t>(rect->top) * pitch + static_cast<size_t>(rect->left) * fake::BytesPerPixel(format);
    }
    locked = true;
    locked_rect->Pitch = pitch;
    locked_rect->pBits = bytes.data() + offset;
    return D3D_OK;
  }
  HRESULT Unlock() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
  }
  D3DSURFACE_DESC Desc(DWORD usage, D3DPOOL pool) const {
    D3DSURFACE_DESC desc{};
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Size = static_cast<UINT>(bytes.size());
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    desc.Width = width;
    desc.Height = height;
    return desc;
  }
};

class FakeDirect3D final : public IDirect3D8, public Object {
 public:
  FakeDirect3D() : Object(Kind::Direct3D) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    Enter("QueryInterface");
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefRecorded(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseRecorded(); }

  UINT STDMETHODCALLTYPE GetAdapterCount() override {
    Enter("GetAdapterCount").result = 1;
    return 1;
  }
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter) override {
    Enter("GetAdapterModeCount", {adapter}).result = adapter == 0 ? 1 : 0;
    return adapter == 0 ? 1 : 0;
  }
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
    Call& call = Enter("EnumAdapterModes", {adapter, mode});
    if (adapter != 0 || mode != 0 || !out) return call.result = D3DERR_INVALIDCALL;
    *out = fake::config().desktop;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    const Choice choice = ChooseFor("GetAdapterDisplayMode");
    Call& call = Enter("GetAdapterDisplayMode", {adapter});
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (adapter != 0 || !out) return call.result = D3DERR_INVALIDCALL;
    *out = fake::config().desktop;
    return call.result = static_cast<HRESULT>(choice.Or(D3D_OK));
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display,
                                            D3DFORMAT backBuffer, BOOL windowed) override {
    const Choice choice = ChooseFor("CheckDeviceType");
    Call& call = Enter("CheckDeviceType", {adapter, type, display, backBuffer, windowed});
    if (choice.FailsHr()) return call.result = choice.Hr();
    const bool ok = adapter == 0 && (windowed ? backBuffer == fake::config().desktop.Format
                                              : fake::config().fullscreenFormats.count(backBuffer) > 0);
    return call.result = ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                              DWORD usage, D3DRESOURCETYPE resourceType,
                                              D3DFORMAT check) override {
    const Choice choice = ChooseFor("CheckDeviceFormat");
    Call& call = Enter("CheckDeviceFormat", {adapter, type, adapterFormat, usage, resourceType, check});
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (adapter != 0) return call.result = D3DERR_INVALIDCALL;
    bool ok;
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
      ok = check == D3DFMT_D16 || check == D3DFMT_D24X8 || check == D3DFMT_D24S8 || check == D3DFMT_D32;
    } else {
      ok = fake::config().textureFormats.count(check) > 0;
    }
    return call.result = ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                                       BOOL windowed, D3DMULTISAMPLE_TYPE samples) override {
    Call& call = Enter("CheckDeviceMultiSampleType", {adapter, type, format, windowed, samples});
    const bool ok = adapter == 0 && fake::config().multisampleTypes.count(samples) > 0;
    return call.result = ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                   D3DFORMAT target, D3DFORMAT depth) override {
    Call& call = Enter("CheckDepthStencilMatch", {adapter, type, adapterFormat, target, depth});
    return call.result = adapter == 0 ? D3D_OK : D3DERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    const Choice choice = ChooseFor("GetDeviceCaps");
    Call& call = Enter("GetDeviceCaps", {adapter, type});
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (adapter != 0 || !caps) return call.result = D3DERR_INVALIDCALL;
    *caps = Caps();
    caps->DeviceType = type;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out) override;
};

// Checks the presentation parameters the way Direct3D 8 does; fills a windowed
// back buffer's zero size from the window.
HRESULT ValidatePresentation(D3DPRESENT_PARAMETERS* p, HWND focus) {
  const Config& c = fake::config();
  const HWND window = p->hDeviceWindow ? p->hDeviceWindow : focus;
  if (!IsLiveWindow(window)) return D3DERR_INVALIDCALL;
  if (p->BackBufferCount > 3) return D3DERR_INVALIDCALL;
  if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) return D3DERR_INVALIDCALL;
  if (!c.multisampleTypes.count(p->MultiSampleType)) return D3DERR_INVALIDCALL;
  if (p->MultiSampleType != D3DMULTISAMPLE_NONE && p->SwapEffect != D3DSWAPEFFECT_DISCARD) return D3DERR_INVALIDCALL;
  if (p->EnableAutoDepthStencil) {
    const D3DFORMAT d = p->AutoDepthStencilFormat;
    if (d != D3DFMT_D16 && d != D3DFMT_D24X8 && d != D3DFMT_D24S8 && d != D3DFMT_D32) return D3DERR_INVALIDCALL;
  }
  if (p->Windowed) {
    if (p->BackBufferFormat != c.desktop.Format) return D3DERR_INVALIDCALL;
    if (p->FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
    if (p->FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT) return D3DERR_INVALIDCALL;
    int width = 0, height = 0;
    ClientSize(window, &width, &height);
    if (p->BackBufferWidth == 0) p->BackBufferWidth = static_cast<UINT>(width);
    if (p->BackBufferHeight == 0) p->BackBufferHeight = static_cast<UINT>(height);
  } else {
    if (!c.fullscreenFormats.count(p->BackBufferFormat)) return D3DERR_INVALIDCALL;
    const UINT interval = p->FullScreen_PresentationInterval;
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
        interval != D3DPRESENT_INTERVAL_IMMEDIATE) {
      return D3DERR_INVALIDCALL;
    }
  }
  if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0 || p->BackBufferWidth > 16384 ||
      p->BackBufferHeight > 16384) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

class FakeVertexBuffer final : public IDirect3DVertexBuffer8, public Object {
 public:
  FakeVertexBuffer(FakeDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : Object(Kind::VertexBuffer), device_(device), bytes_(length, 0) {
    desc_.Format = D3DFMT_UNKNOWN;  // the vertex data format Direct3D 8 reports
    desc_.Type = D3DRTYPE_VERTEXBUFFER;
    desc_.Usage = usage;
    desc_.Pool = pool;
    desc_.Size = length;
    desc_.FVF = fvf;
  }
  const std::vector<unsigned char>& bytes() const { return bytes_; }
  UINT size() const { return desc_.Size; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    Enter("QueryInterface");
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefRecorded(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseRecorded(); }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** out) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override {
    Enter("GetType").result = D3DRTYPE_VERTEXBUFFER;
    return D3DRTYPE_VERTEXBUFFER;
  }
  HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    const Choice choice = ChooseFor("Lock");
    Call& call = Enter("Lock", {offset, size, flags});
    if (data) *data = nullptr;
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (!data || offset > desc_.Size || (size && offset + size > desc_.Size)) return call.result = D3DERR_INVALIDCALL;
    ++locks_;
    *data = bytes_.data() + offset;
    return call.result = static_cast<HRESULT>(choice.Or(D3D_OK));
  }
  HRESULT STDMETHODCALLTYPE Unlock() override {
    const Choice choice = ChooseFor("Unlock");
    Call& call = Enter("Unlock");
    call.bytes = bytes_;
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (locks_ == 0) return call.result = D3DERR_INVALIDCALL;
    --locks_;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* desc) override {
    Call& call = Enter("GetDesc");
    if (!desc) return call.result = D3DERR_INVALIDCALL;
    *desc = desc_;
    return call.result = D3D_OK;
  }

 private:
  FakeDevice* device_;
  std::vector<unsigned char> bytes_;
  D3DVERTEXBUFFER_DESC desc_{};
  int locks_ = 0;  // Direct3D 8 lets a vertex buffer be locked more than once
};

class FakeSurface final : public IDirect3DSurface8, public Object {
 public:
  // An image surface with its own memory.
  FakeSurface(FakeDevice* device, UINT width, UINT height, D3DFORMAT format)
      : Object(Kind::Surface), device_(device) {
    own_.Allocate(width, height, format);
  }
  // A texture's level, kept alive by the surface.
  FakeSurface(FakeDevice* device, FakeTexture* texture, UINT level);

  Pixels& pixels();
  D3DPOOL pool() const;
  DWORD usage() const;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    Enter("QueryInterface");
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefRecorded(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseRecorded(); }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** out) override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override {
    const Choice choice = ChooseFor("GetDesc");
    Call& call = Enter("GetDesc");
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (!desc) return call.result = D3DERR_INVALIDCALL;
    *desc = pixels().Desc(usage(), pool());
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    const Choice choice = ChooseFor("LockRect");
    Call& call = Enter("LockRect", {rect ? rect->left : -1, rect ? rect->top : -1, rect ? rect->right : -1,
                                    rect ? rect->bottom : -1, flags});
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (pool() == D3DPOOL_DEFAULT) return call.result = D3DERR_INVALIDCALL;
    const HRESULT locked_result = pixels().Lock(locked, rect);
    return call.result = FAILED(locked_result) ? locked_result : static_cast<HRESULT>(choice.Or(locked_result));
  }
  HRESULT STDMETHODCALLTYPE UnlockRect() override {
    const Choice choice = ChooseFor("UnlockRect");
    Call& call = Enter("UnlockRect");
    // A refused unlock still ends the lock, so that a release afterwards is sound.
    const HRESULT unlocked = pixels().Unlock();
    return call.result = choice.FailsHr() ? choice.Hr() : unlocked;
  }

 protected:
  void OnLastRelease() override;

 private:
  FakeDevice* device_;
  Pixels own_;
  FakeTexture* texture_ = nullptr;
  UINT level_ = 0;
};

class FakeTexture final : public IDirect3DTexture8, public Object {
 public:
  FakeTexture(FakeDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
              D3DPOOL pool)
      : Object(Kind::Texture), device_(device), usage_(usage), pool_(pool) {
    for (UINT i = 0; i < levels; ++i) {
      levels_.emplace_back();
      levels_.back().Allocate(width, height, format);
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
  }
  std::vector<Pixels>& levels() { return levels_; }
  D3DPOOL pool() const { return pool_; }
  DWORD usage() const { return usage_; }
  FakeDevice* device() const { return device_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    Enter("QueryInterface");
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefRecorded(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseRecorded(); }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** out) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override {
    Enter("GetType").result = D3DRTYPE_TEXTURE;
    return D3DRTYPE_TEXTURE;
  }
  DWORD STDMETHODCALLTYPE GetLevelCount() override {
    Enter("GetLevelCount").result = static_cast<int64_t>(levels_.size());
    return static_cast<DWORD>(levels_.size());
  }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    const Choice choice = ChooseFor("GetLevelDesc");
    Call& call = Enter("GetLevelDesc", {level});
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (level >= levels_.size() || !desc) return call.result = D3DERR_INVALIDCALL;
    *desc = levels_[level].Desc(usage_, pool_);
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface8** out) override {
    const Choice choice = ChooseFor("GetSurfaceLevel");
    Call& call = Enter("GetSurfaceLevel", {level});
    if (out) *out = nullptr;
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (level >= levels_.size() || !out) return call.result = D3DERR_INVALIDCALL;
    *out = Make<FakeSurface>(device_, this, level);
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    const Choice choice = ChooseFor("LockRect");
    Call& call = Enter("LockRect", {level, rect ? rect->left : -1, rect ? rect->top : -1,
                                    rect ? rect->right : -1, rect ? rect->bottom : -1, flags});
    if (choice.FailsHr()) return call.result = choice.Hr();
    // Direct3D 8 never lets the CPU at a DEFAULT-pool texture.
    if (pool_ == D3DPOOL_DEFAULT || level >= levels_.size()) return call.result = D3DERR_INVALIDCALL;
    return call.result = levels_[level].Lock(locked, rect);
  }
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override {
    const Choice choice = ChooseFor("UnlockRect");
    Call& call = Enter("UnlockRect", {level});
    if (level >= levels_.size()) return call.result = D3DERR_INVALIDCALL;
    const HRESULT unlocked = levels_[level].Unlock();
    return call.result = choice.FailsHr() ? choice.Hr() : unlocked;
  }

 private:
  FakeDevice* device_;
  DWORD usage_;
  D3DPOOL pool_;
  std::vector<Pixels> levels_;
};

FakeSurface::FakeSurface(FakeDevice* device, FakeTexture* texture, UINT level)
    : Object(Kind::Surface), device_(device), texture_(texture), level_(level) {
  texture_->AddInternalRef();
}
Pixels& FakeSurface::pixels() { return texture_ ? texture_->levels()[level_] : own_; }
D3DPOOL FakeSurface::pool() const { return texture_ ? texture_->pool() : D3DPOOL_SYSTEMMEM; }
DWORD FakeSurface::usage() const { return texture_ ? texture_->usage() : 0; }
void FakeSurface::OnLastRelease() {
  if (texture_) texture_->ReleaseInternalRef();
}

class FakeDevice final : public IDirect3DDevice8, public Object {
 public:
  FakeDevice(FakeDirect3D* parent, const D3DPRESENT_PARAMETERS& params)
      : Object(Kind::Device), parent_(parent), params_(params) {
    parent_->AddInternalRef();
  }
  void Created(Object* resource) { resources_.push_back(resource); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    Enter("QueryInterface");
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefRecorded(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseRecorded(); }

  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** out) override {
    const Choice choice = ChooseFor("GetDirect3D");
    Call& call = Enter("GetDirect3D");
    if (out) *out = nullptr;
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (!out) return call.result = D3DERR_INVALIDCALL;
    parent_->AddInternalRef();
    *out = parent_;
    return call.result = static_cast<HRESULT>(choice.Or(D3D_OK));
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* caps) override {
    const Choice choice = ChooseFor("GetDeviceCaps");
    Call& call = Enter("GetDeviceCaps");
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (!caps) return call.result = D3DERR_INVALIDCALL;
    *caps = Caps();
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* mode) override {
    const Choice choice = ChooseFor("GetDisplayMode");
    Call& call = Enter("GetDisplayMode");
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (!mode) return call.result = D3DERR_INVALIDCALL;
    *mode = DisplayMode();
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* dest, HWND override_,
                                    const RGNDATA* dirty) override {
    const Choice choice = ChooseFor("Present");
    Call& call = Enter("Present", {AsArg(source), AsArg(dest), AsArg(override_), AsArg(dirty)});
    if (choice.FailsHr()) return call.result = choice.Hr();
    return call.result = inScene_ ? D3DERR_INVALIDCALL : D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** out) override {
    Call& call = Enter("GetBackBuffer", {index, type});
    if (out) *out = nullptr;
    if (!out || index >= (params_.BackBufferCount ? params_.BackBufferCount : 1)) {
      return call.result = D3DERR_INVALIDCALL;
    }
    auto* surface = Make<FakeSurface>(this, params_.BackBufferWidth, params_.BackBufferHeight,
                                      fake::BytesPerPixel(params_.BackBufferFormat) ? params_.BackBufferFormat
                                                                                    : D3DFMT_X8R8G8B8);
    Created(surface);
    *out = surface;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture8** out) override {
    const Choice choice = ChooseFor("CreateTexture");
    const size_t index = fake::Calls().size();
    Enter("CreateTexture", {width, height, levels, usage, format, pool, 0});
    if (out) *out = nullptr;
    if (choice.FailsHr()) return Logged(index).result = choice.Hr();
    const D3DCAPS8 caps = Caps();
    const bool sizeOk = width && height && width <= caps.MaxTextureWidth && height <= caps.MaxTextureHeight;
    const UINT longer = width > height ? width : height, shorter = width > height ? height : width;
    const bool aspectOk = !caps.MaxTextureAspectRatio || (shorter && longer / shorter <= caps.MaxTextureAspectRatio);
    const bool pow2Ok = !(caps.TextureCaps & D3DPTEXTURECAPS_POW2) || (IsPowerOfTwo(width) && IsPowerOfTwo(height));
    const bool formatOk = fake::config().textureFormats.count(format) && fake::BytesPerPixel(format);
    if (!out || !sizeOk || !aspectOk || !pow2Ok || !formatOk || pool > D3DPOOL_SYSTEMMEM) {
      return Logged(index).result = D3DERR_INVALIDCALL;
    }
    const UINT full = FullChainLevels(width, height);
    UINT count = levels == 0 || levels > full ? full : levels;
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) count = 1;
    auto* texture = Make<FakeTexture>(this, width, height, count, usage, format, pool);
    Created(texture);
    *out = texture;
    Logged(index).args.back() = texture->id();
    return Logged(index).result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                               IDirect3DVertexBuffer8** out) override {
    const Choice choice = ChooseFor("CreateVertexBuffer");
    Call& call = Enter("CreateVertexBuffer", {length, usage, fvf, pool, 0});
    if (out) *out = nullptr;
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (!out || length == 0 || pool > D3DPOOL_SYSTEMMEM) return call.result = D3DERR_INVALIDCALL;
    auto* buffer = Make<FakeVertexBuffer>(this, length, usage, fvf, pool);
    Created(buffer);
    *out = buffer;
    call.args.back() = buffer->id();
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                               IDirect3DSurface8** out) override {
    const Choice choice = ChooseFor("CreateImageSurface");
    Call& call = Enter("CreateImageSurface", {width, height, format, 0});
    if (out) *out = nullptr;
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (!out || !width || !height || !fake::BytesPerPixel(format) || width > 16384 || height > 16384) {
      return call.result = D3DERR_INVALIDCALL;
    }
    auto* surface = Make<FakeSurface>(this, width, height, format);
    Created(surface);
    *out = surface;
    call.args.back() = surface->id();
    return call.result = static_cast<HRESULT>(choice.Or(D3D_OK));
  }
  HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count,
                                      IDirect3DSurface8* dest, const POINT* points) override {
    Call& call = Enter("CopyRects", {IdOf(source), AsArg(rects), count, IdOf(dest), AsArg(points)});
    auto* from = dynamic_cast<FakeSurface*>(source);
    auto* to = dynamic_cast<FakeSurface*>(dest);
    // Only whole-surface copies between equal surfaces are modelled.
    if (!from || !to || rects || points || from->pixels().width != to->pixels().width ||
        from->pixels().height != to->pixels().height || from->pixels().format != to->pixels().format) {
      return call.result = D3DERR_INVALIDCALL;
    }
    to->pixels().bytes = from->pixels().bytes;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* dest) override {
    const Choice choice = ChooseFor("UpdateTexture");
    Call& call = Enter("UpdateTexture", {IdOf(source), IdOf(dest)});
    if (choice.FailsHr()) return call.result = choice.Hr();
    auto* from = dynamic_cast<FakeTexture*>(source);
    auto* to = dynamic_cast<FakeTexture*>(dest);
    if (!from || !to || !from->alive() || !to->alive() || from->pool() != D3DPOOL_SYSTEMMEM ||
        to->pool() != D3DPOOL_DEFAULT) {
      return call.result = D3DERR_INVALIDCALL;
    }
    auto& src = from->levels();
    auto& dst = to->levels();
    if (src.size() < dst.size() || src[0].width != dst[0].width || src[0].height != dst[0].height ||
        src[0].format != dst[0].format) {
      return call.result = D3DERR_INVALIDCALL;
    }
    for (const Pixels& level : src) {
      if (level.locked) return call.result = D3DERR_INVALIDCALL;
    }
    for (size_t i = 0; i < dst.size(); ++i) dst[i].bytes = src[i].bytes;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* dest) override {
    const Choice choice = ChooseFor("GetFrontBuffer");
    Call& call = Enter("GetFrontBuffer", {IdOf(dest)});
    if (choice.FailsHr()) return call.result = choice.Hr();
    auto* surface = dynamic_cast<FakeSurface*>(dest);
    const D3DDISPLAYMODE mode = DisplayMode();
    if (!surface || !surface->alive()) return call.result = D3DERR_INVALIDCALL;
    Pixels& pixels = surface->pixels();
    if (pixels.format != D3DFMT_A8R8G8B8 || pixels.width != mode.Width || pixels.height != mode.Height ||
        pixels.locked) {
      return call.result = D3DERR_INVALIDCALL;
    }
    for (UINT y = 0; y < pixels.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(pixels.bytes.data() + static_cast<size_t>(y) * pixels.pitch);
      for (UINT x = 0; x < pixels.width; ++x) {
        row[x] = fake::config().frontBuffer(static_cast<int>(x), static_cast<int>(y));
      }
    }
    return call.result = static_cast<HRESULT>(choice.Or(D3D_OK));
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    const Choice choice = ChooseFor("BeginScene");
    Call& call = Enter("BeginScene");
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (inScene_) return call.result = D3DERR_INVALIDCALL;
    inScene_ = true;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    const Choice choice = ChooseFor("EndScene");
    Call& call = Enter("EndScene");
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (!inScene_) return call.result = D3DERR_INVALIDCALL;
    inScene_ = false;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override {
    const Choice choice = ChooseFor("Clear");
    Call& call = Enter("Clear", {count, AsArg(rects), flags, color, stencil});
    // One value assigned, not a list: GCC 14 with the sanitizers misreads the list's
    // copy as out of bounds (-Warray-bounds).
    call.reals.assign(1, z);
    if (choice.FailsHr()) return call.result = choice.Hr();
    const bool bad = (count && !rects) || ((flags & D3DCLEAR_ZBUFFER) && !params_.EnableAutoDepthStencil);
    return call.result = bad ? D3DERR_INVALIDCALL : D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    const Choice choice = ChooseFor("SetTransform");
    Call& call = Enter("SetTransform", {state});
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (!matrix) return call.result = D3DERR_INVALIDCALL;
    call.matrix = *matrix;
    transforms_[state] = *matrix;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
    Call& call = Enter("GetTransform", {state});
    if (!matrix) return call.result = D3DERR_INVALIDCALL;
    auto found = transforms_.find(state);
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    *matrix = found == transforms_.end() ? identity : found->second;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8* viewport) override {
    Call& call = Enter("SetViewport");
    if (!viewport) return call.result = D3DERR_INVALIDCALL;
    viewport_ = *viewport;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* viewport) override {
    Call& call = Enter("GetViewport");
    if (!viewport) return call.result = D3DERR_INVALIDCALL;
    *viewport = viewport_;
    if (!viewport_.Width) *viewport = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    const Choice choice = ChooseFor("SetRenderState");
    Call& call = Enter("SetRenderState", {state, value});
    if (choice.FailsHr()) return call.result = choice.Hr();
    renderStates_[state] = value;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
    Call& call = Enter("GetRenderState", {state});
    if (!value) return call.result = D3DERR_INVALIDCALL;
    auto found = renderStates_.find(state);
    *value = found == renderStates_.end() ? 0 : found->second;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture8** out) override {
    Call& call = Enter("GetTexture", {stage});
    if (!out || stage >= 8) return call.result = D3DERR_INVALIDCALL;
    *out = textures_[stage];
    if (textures_[stage]) textures_[stage]->AddInternalRef();
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
    const Choice choice = ChooseFor("SetTexture");
    Call& call = Enter("SetTexture", {stage, AsArg(texture), IdOf(texture)});
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (stage >= 8) return call.result = D3DERR_INVALIDCALL;
    auto* bound = dynamic_cast<FakeTexture*>(texture);
    if (texture && !bound) return call.result = D3DERR_INVALIDCALL;
    if (bound) bound->AddInternalRef();
    if (textures_[stage]) textures_[stage]->ReleaseInternalRef();
    textures_[stage] = bound;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
    Call& call = Enter("GetTextureStageState", {stage, type});
    if (!value || stage >= 8) return call.result = D3DERR_INVALIDCALL;
    auto found = stageStates_.find({stage, type});
    *value = found == stageStates_.end() ? 0 : found->second;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    const Choice choice = ChooseFor("SetTextureStageState");
    Call& call = Enter("SetTextureStageState", {stage, type, value});
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (stage >= 8) return call.result = D3DERR_INVALIDCALL;
    stageStates_[{stage, type}] = value;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    const Choice choice = ChooseFor("DrawPrimitive");
    Call& call = Enter("DrawPrimitive", {type, start, count});
    if (choice.FailsHr()) return call.result = choice.Hr();
    if (!inScene_ || !stream_ || !streamStride_ || !count) return call.result = D3DERR_INVALIDCALL;
    UINT vertices = 0;
    switch (type) {
      case D3DPT_POINTLIST: vertices = count; break;
      case D3DPT_LINELIST: vertices = count * 2; break;
      case D3DPT_LINESTRIP: vertices = count + 1; break;
      case D3DPT_TRIANGLELIST: vertices = count * 3; break;
      case D3DPT_TRIANGLESTRIP:
      case D3DPT_TRIANGLEFAN: vertices = count + 2; break;
      default: return call.result = D3DERR_INVALIDCALL;
    }
    const bool fits = static_cast<uint64_t>(start + vertices) * streamStride_ <= stream_->size();
    return call.result = fits ? D3D_OK : D3DERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override {
    const Choice choice = ChooseFor("SetVertexShader");
    Call& call = Enter("SetVertexShader", {handle});
    if (choice.FailsHr()) return call.result = choice.Hr();
    vertexShader_ = handle;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* handle) override {
    Call& call = Enter("GetVertexShader");
    if (!handle) return call.result = D3DERR_INVALIDCALL;
    *handle = vertexShader_;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT number, IDirect3DVertexBuffer8* data, UINT stride) override {
    const Choice choice = ChooseFor("SetStreamSource");
    Call& call = Enter("SetStreamSource", {number, AsArg(data), stride, IdOf(data)});
    if (choice.FailsHr()) return call.result = choice.Hr();
    auto* buffer = dynamic_cast<FakeVertexBuffer*>(data);
    if (number != 0 || (data && !buffer)) return call.result = D3DERR_INVALIDCALL;
    if (buffer) buffer->AddInternalRef();
    if (stream_) stream_->ReleaseInternalRef();
    stream_ = buffer;
    streamStride_ = stride;
    return call.result = D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT number, IDirect3DVertexBuffer8** out, UINT* stride) override {
    Call& call = Enter("GetStreamSource", {number});
    if (number != 0 || !out || !stride) return call.result = D3DERR_INVALIDCALL;
    *out = stream_;
    *stride = streamStride_;
    if (stream_) stream_->AddInternalRef();
    return call.result = D3D_OK;
  }

 protected:
  void OnLastRelease() override {
    for (auto*& texture : textures_) {
      if (texture) texture->ReleaseInternalRef();
      texture = nullptr;
    }
    if (stream_) stream_->ReleaseInternalRef();
    stream_ = nullptr;
    int live = 0;
    for (Object* resource : resources_) live += resource->alive() ? 1 : 0;
    if (live) {
      Error("Device #" + std::to_string(id()) + " released while " + std::to_string(live) +
            " of its resources live");
    }
    parent_->ReleaseInternalRef();
  }

 private:
  D3DDISPLAYMODE DisplayMode() const {
    if (params_.Windowed) return fake::config().desktop;
    return {params_.BackBufferWidth, params_.BackBufferHeight, fake::config().desktop.RefreshRate,
            params_.BackBufferFormat};
  }

  FakeDirect3D* parent_;
  D3DPRESENT_PARAMETERS params_;
  std::vector<Object*> resources_;
  bool inScene_ = false;
  std::map<int, D3DMATRIX> transforms_;
  std::map<int, DWORD> renderStates_;
  std::map<std::pair<DWORD, int>, DWORD> stageStates_;
  D3DVIEWPORT8 viewport_{};
  FakeTexture* textures_[8] = {};
  FakeVertexBuffer* stream_ = nullptr;
  UINT streamStride_ = 0;
  DWORD vertexShader_ = 0;
};

HRESULT GiveDevice(FakeDevice* device, IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  device->AddInternalRef();
  *out = device;
  return D3D_OK;
}
HRESULT FakeVertexBuffer::GetDevice(IDirect3DDevice8** out) {
  Call& call = Enter("GetDevice");
  return call.result = GiveDevice(device_, out);
}
HRESULT FakeTexture::GetDevice(IDirect3DDevice8** out) {
  Call& call = Enter("GetDevice");
  return call.result = GiveDevice(device_, out);
}
HRESULT FakeSurface::GetDevice(IDirect3DDevice8** out) {
  Call& call = Enter("GetDevice");
  return call.result = GiveDevice(device_, out);
}

HRESULT FakeDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                                   D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out) {
  const Choice choice = ChooseFor("CreateDevice");
  const size_t index = fake::Calls().size();
  {
    Call& call = Enter("CreateDevice", {adapter, type, AsArg(focus), flags, 0});
    if (params) call.params = *params;
  }
  if (out) *out = nullptr;
  HRESULT result = D3D_OK;
  const DWORD processing = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                    D3DCREATE_MIXED_VERTEXPROCESSING);
  if (choice.FailsHr()) {
    result = choice.Hr();
  } else if (adapter != 0 || !params || !out || !IsLiveWindow(focus) ||
             (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
              processing != D3DCREATE_MIXED_VERTEXPROCESSING)) {
    result = D3DERR_INVALIDCALL;
  } else if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !fake::config().hardwareVertexProcessing) {
    result = D3DERR_INVALIDCALL;
  } else {
    result = ValidatePresentation(params, focus);
  }
  const bool leave = FAILED(result) && fake::config().failedCreateDeviceLeavesDevice && params && out;
  if (SUCCEEDED(result) || leave) {
    if (params && !params->hDeviceWindow) params->hDeviceWindow = focus;
    auto* device = Make<FakeDevice>(this, *params);
    *out = device;
    Logged(index).args.back() = device->id();
  }
  if (SUCCEEDED(result)) result = static_cast<HRESULT>(choice.Or(result));
  return Logged(index).result = result;
}

}  // namespace

void ResetDirect3D() {}

void DefaultConfig(Config* config) {
  D3DCAPS8& caps = config->caps;
  caps = D3DCAPS8{};
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  caps.RasterCaps = D3DPRASTERCAPS_ZTEST;
  caps.ZCmpCaps = D3DPCMPCAPS_LESS;
  caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                           D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  caps.MaxTextureWidth = 2048;
  caps.MaxTextureHeight = 2048;
  caps.MaxTextureAspectRatio = 2048;
  caps.MaxTextureRepeat = 8192;
  caps.MaxTextureBlendStages = 8;
  caps.MaxSimultaneousTextures = 8;
  caps.MaxActiveLights = 8;
  caps.MaxPrimitiveCount = 0xFFFFF;
  caps.MaxVertexIndex = 0xFFFFF;
  caps.MaxStreams = 16;
  caps.MaxStreamStride = 255;
  caps.FVFCaps = 8;
  caps.MaxPointSize = 1.0f;
  // A recognisable desktop: red from x, green from y, blue from both.
  config->frontBuffer = [](int x, int y) {
    return D3DCOLOR_ARGB(0xFF, x & 0xFF, y & 0xFF, (x + y) & 0xFF);
  };
}

}  // namespace internal

int BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8: return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_L8: return 1;
    default: return 0;
  }
}

namespace {
PixelsView View(internal::Pixels& pixels, D3DPOOL pool) {
  PixelsView view;
  view.width = pixels.width;
  view.height = pixels.height;
  view.pitch = pixels.pitch;
  view.format = pixels.format;
  view.pool = pool;
  view.bits = pixels.bytes.data();
  return view;
}
}  // namespace

PixelsView TextureLevel(IDirect3DTexture8* texture, UINT level) {
  auto* known = dynamic_cast<internal::FakeTexture*>(texture);
  if (!known || level >= known->levels().size()) return {};
  return View(known->levels()[level], known->pool());
}

PixelsView SurfacePixels(IDirect3DSurface8* surface) {
  auto* known = dynamic_cast<internal::FakeSurface*>(surface);
  if (!known) return {};
  return View(known->pixels(), known->pool());
}

std::vector<unsigned char> VertexBufferBytes(IDirect3DVertexBuffer8* buffer) {
  auto* known = dynamic_cast<internal::FakeVertexBuffer*>(buffer);
  return known ? known->bytes() : std::vector<unsigned char>{};
}

}  // namespace fake

IDirect3D8* WINAPI Direct3DCreate8(UINT version) {
  const fake::internal::Choice choice = fake::internal::Choose("Direct3DCreate8", fake::Kind::None);
  fake::Call& call = fake::internal::Record("Direct3DCreate8", fake::Kind::None, 0, {version});
  if (choice.FailsZero() || version != D3D_SDK_VERSION) return nullptr;
  auto* direct3d = fake::internal::Make<fake::internal::FakeDirect3D>();
  call.result = direct3d->id();
  return direct3d;
}

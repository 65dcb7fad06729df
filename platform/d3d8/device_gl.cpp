// DeviceGl, part 1 of 3 (see device_gl.h): IDirect3DDevice8 over an OpenGL 2.1
// compatibility context (fixed function): creation from the presentation
// parameters, render states, transforms, texture stage 0, the vertex stream, Clear,
// scenes and DrawPrimitive, and the resources' factories. Frame targets are in
// device_targets_gl.cpp, presentation and the front buffer in device_present_gl.cpp,
// the Direct3D-to-OpenGL enum tables in d3d_formats.cpp. Not offered: vertex and
// pixel shaders, index buffers, lights and materials, fog, stencil operations,
// texture stages beyond the first (their states are kept and returned, not drawn).
#include "platform/d3d8/device_gl.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/d3d8/context_gl.h"
#include "platform/user32/standin_window.h"

namespace d3dgl {
namespace {

DeviceGl* g_currentDevice = nullptr;

void ColorToFloats(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xff) / 255.0f;
  out[1] = ((c >> 8) & 0xff) / 255.0f;
  out[2] = (c & 0xff) / 255.0f;
  out[3] = ((c >> 24) & 0xff) / 255.0f;
}

bool ValidInterval(UINT interval) {
  switch (interval) {
    case D3DPRESENT_INTERVAL_DEFAULT:
    case D3DPRESENT_INTERVAL_ONE:
    case D3DPRESENT_INTERVAL_TWO:
    case D3DPRESENT_INTERVAL_THREE:
    case D3DPRESENT_INTERVAL_FOUR:
    case D3DPRESENT_INTERVAL_IMMEDIATE:
      return true;
    default:
      return false;
  }
}

bool OneVertexProcessingKind(DWORD behavior) {
  const DWORD kinds = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                  D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                  D3DCREATE_MIXED_VERTEXPROCESSING);
  return kinds && !(kinds & (kinds - 1));
}

// Completes and checks the parameters as Direct3D 8 does; D3D_OK or the failure.
HRESULT ValidateParameters(const Direct3D8Gl& d3d, SDL_Window* sdl, D3DPRESENT_PARAMETERS* p) {
  if (p->BackBufferCount > 3) return D3DERR_INVALIDCALL;
  if (p->BackBufferCount == 0) p->BackBufferCount = 1;
  if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
    return D3DERR_INVALIDCALL;
  if (p->MultiSampleType != D3DMULTISAMPLE_NONE) {
    if (p->MultiSampleType < D3DMULTISAMPLE_2_SAMPLES || p->MultiSampleType > D3DMULTISAMPLE_16_SAMPLES)
      return D3DERR_INVALIDCALL;
    if (p->SwapEffect != D3DSWAPEFFECT_DISCARD) return D3DERR_INVALIDCALL;
    if (!d3d.SupportsMultisample(p->MultiSampleType)) return D3DERR_NOTAVAILABLE;
  }
  if (p->Windowed) {
    if (p->FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
    if (p->FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT) return D3DERR_INVALIDCALL;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl, &w, &h);
    if (p->BackBufferWidth == 0) p->BackBufferWidth = static_cast<UINT>(w > 0 ? w : 1);
    if (p->BackBufferHeight == 0) p->BackBufferHeight = static_cast<UINT>(h > 0 ? h : 1);
    if (p->BackBufferFormat == D3DFMT_UNKNOWN) {
      D3DDISPLAYMODE desktop;
      if (!DesktopMode(&desktop)) return D3DERR_NOTAVAILABLE;
      p->BackBufferFormat = desktop.Format;
    }
  } else {
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) return D3DERR_INVALIDCALL;
    if (!ValidInterval(p->FullScreen_PresentationInterval)) return D3DERR_INVALIDCALL;
  }
  if (!IsBackBufferFormat(p->BackBufferFormat)) return D3DERR_INVALIDCALL;
  // Refused before the display changes mode for it.
  if (!d3d.OffersBackBuffer(p->BackBufferFormat)) return D3DERR_NOTAVAILABLE;
  if (p->EnableAutoDepthStencil && !IsDepthFormat(p->AutoDepthStencilFormat))
    return D3DERR_INVALIDCALL;
  const UINT maxSize = static_cast<UINT>(d3d.limits().maxTargetSize);
  if (p->BackBufferWidth > maxSize || p->BackBufferHeight > maxSize) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

}  // namespace

DeviceGl* DeviceGl::Create(Direct3D8Gl* d3d, HWND window, DWORD behavior,
                           D3DPRESENT_PARAMETERS* params, HRESULT* result) {
  *result = D3DERR_INVALIDCALL;
  SDL_Window* sdl = window ? StandInSdlWindow(window) : nullptr;
  if (!sdl || !OneVertexProcessingKind(behavior)) return nullptr;
  D3DPRESENT_PARAMETERS completed = *params;
  completed.hDeviceWindow = window;
  *result = ValidateParameters(*d3d, sdl, &completed);
  if (FAILED(*result)) return nullptr;
  DeviceGl* device = new DeviceGl(d3d, window, sdl, completed);
  if (!device->Initialise()) {
    device->Release();
    *result = D3DERR_NOTAVAILABLE;
    return nullptr;
  }
  params->BackBufferWidth = completed.BackBufferWidth;
  params->BackBufferHeight = completed.BackBufferHeight;
  params->BackBufferFormat = completed.BackBufferFormat;
  params->BackBufferCount = completed.BackBufferCount;
  *result = D3D_OK;
  return device;
}

DeviceGl::DeviceGl(Direct3D8Gl* d3d, HWND window, SDL_Window* sdl,
                   const D3DPRESENT_PARAMETERS& params)
    : d3d_(d3d),
      window_(window),
      sdl_(sdl),
      params_(params),
      fullscreen_(!params.Windowed),
      banding_(params.BackBufferFormat) {
  d3d_->AddRef();
  samples_ = static_cast<int>(params_.MultiSampleType);
  hasDepth_ = params_.EnableAutoDepthStencil != FALSE;
  hasStencil_ = hasDepth_ && params_.AutoDepthStencilFormat == D3DFMT_D24S8;
  view_ = projection_ = world_ = texture0_ = texture1_ = Identity();
  viewport_ = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
}

bool DeviceGl::Initialise() {
  if (fullscreen_) {
    D3DDISPLAYMODE desktop = {};
    DesktopMode(&desktop);
    mode_.Width = params_.BackBufferWidth;
    mode_.Height = params_.BackBufferHeight;
    mode_.RefreshRate = params_.FullScreen_RefreshRateInHz
                            ? params_.FullScreen_RefreshRateInHz
                            : (desktop.RefreshRate ? desktop.RefreshRate : 60);
    mode_.Format = params_.BackBufferFormat;
    // The rate of a mode really switched to is the one the display runs at.
    const int switchedHz = StandInEnterDeviceFullscreen(
        window_, static_cast<int>(mode_.Width), static_cast<int>(mode_.Height),
        static_cast<int>(params_.FullScreen_RefreshRateInHz));
    if (switchedHz > 0) mode_.RefreshRate = static_cast<UINT>(switchedHz);
    enteredFullscreen_ = true;
    SetFullscreenMode(&mode_);
  }
  context_ = AcquireGlContext(sdl_);
  if (!context_) return false;
  ++LiveGlContextCount();
  g_currentDevice = this;  // AcquireGlContext made it current
  ConfigureSwapInterval();
  screenReadable_ = ScreenReadable(sdl_);
  // Where the screen can't be read, GetFrontBuffer shows a copy of each presented
  // frame, kept in a target of its own: none without offscreen targets (black then).
  keepsPresentedCopy_ = !screenReadable_ && limits().features.offscreenTargets;
  windowHoldsFormat_ = !NeedsOwnColorTarget(params_.BackBufferFormat) ||
                       WindowHasFormat(params_.BackBufferFormat);
  // A 16-bit frame in a deeper window costs a target and a converting blit a frame;
  // drawn straight into the window with its colours rounded to 16 bits it shows the
  // same bands for none of that.
  banded_ = !windowHoldsFormat_ && HasBanding(params_.BackBufferFormat);
  if (banded_) windowHoldsFormat_ = true;
  // A driver without targets draws a stencil format into the window all the same: the
  // device offers no stencil test, so only a stencil clear would ever touch it.
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  windowHoldsDepth_ = !hasStencil_ || stencilBits > 0 || !limits().features.offscreenTargets;
  const char* driver = SDL_GetCurrentVideoDriver();
  fixedSurface_ = driver && std::strcmp(driver, "offscreen") == 0;
  GLint surface[4] = {};
  glGetIntegerv(GL_VIEWPORT, surface);  // the surface's size, as the context first saw it
  surfaceWidth_ = surface[2];
  surfaceHeight_ = surface[3];
  backBuffer_ = new BackBufferSurfaceGl(this, params_);
  int w = 0, h = 0;
  DrawableSize(&w, &h);
  frame_ = LayoutAt(w, h);
  SetDefaultStates();
  // Fail creation, not the first frame, where the picture needs a target of its own.
  if (frame_.offscreen && !EnsureOffscreenTargets(frame_)) return false;
  return glGetError() != GL_OUT_OF_MEMORY;
}

DeviceGl::~DeviceGl() {
  if (context_) {
    SDL_Window* live = StandInSdlWindow(window_);
    if (live) {
      SDL_GL_MakeCurrent(live, context_);
      g_currentDevice = this;
      banding_.Release();
      ReleaseFrameTargets();
    }
    ReturnGlContext(live, context_);
    --LiveGlContextCount();
  }
  if (g_currentDevice == this) g_currentDevice = nullptr;
  delete backBuffer_;
  if (enteredFullscreen_) {
    SetFullscreenMode(nullptr);
    StandInLeaveDeviceFullscreen(window_);
  }
  d3d_->Release();
}

void DeviceGl::MakeCurrent() {
  // SDL may have let go of the context (a window destroyed, another context made).
  if (g_currentDevice == this && SDL_GL_GetCurrentContext() == context_) return;
  SDL_GL_MakeCurrent(sdl_, context_);
  g_currentDevice = this;
}

void DeviceGl::Forget(TextureGl* texture) {
  for (TextureGl*& bound : textures_)
    if (bound == texture) bound = nullptr;
  textureStageDirty_ = true;
}

void DeviceGl::Forget(VertexBufferGl* buffer) {
  if (stream_ == buffer) {
    stream_ = nullptr;
    pointersDirty_ = true;
  }
}

void DeviceGl::SetDefaultStates() {
  glDisable(GL_DITHER);  // Direct3D's dithering starts off; OpenGL's on
  glEnableClientState(GL_VERTEX_ARRAY);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // With lighting on and no lights, Direct3D's default material gives black.
  const float zero[4] = {0, 0, 0, 0};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, zero);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
  glFrontFace(GL_CCW);
  glColor4f(1, 1, 1, 1);

  struct Default {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  const Default defaults[] = {
      {D3DRS_ZENABLE, hasDepth_ ? D3DZB_TRUE : D3DZB_FALSE},
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ALPHATESTENABLE, FALSE},
      {D3DRS_LASTPIXEL, TRUE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_DITHERENABLE, FALSE},
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_FOGENABLE, FALSE},
      {D3DRS_SPECULARENABLE, FALSE},
      {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_TEXTUREFACTOR, 0xffffffff},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_AMBIENT, 0},
      {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_NORMALIZENORMALS, FALSE},
  };
  for (const Default& d : defaults) {
    renderStates_[d.state] = d.value;
    ApplyRenderState(d.state, d.value);
  }

  for (int stage = 0; stage < kStages; ++stage) {
    DWORD* s = stageStates_[stage];
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
    s[D3DTSS_ADDRESSU] = s[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    s[D3DTSS_MAGFILTER] = s[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    s[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    s[D3DTSS_MAXANISOTROPY] = 1;
  }
  ApplyLayout();
}

void DeviceGl::ApplyRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
  switch (state) {
    case D3DRS_ZENABLE:
      enable(GL_DEPTH_TEST, value != D3DZB_FALSE && hasDepth_);
      break;
    case D3DRS_FILLMODE:
      glPolygonMode(GL_FRONT_AND_BACK, value == D3DFILL_POINT       ? GL_POINT
                                       : value == D3DFILL_WIREFRAME ? GL_LINE
                                                                    : GL_FILL);
      break;
    case D3DRS_SHADEMODE:
      glShadeModel(value == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
      break;
    case D3DRS_ZWRITEENABLE:
      glDepthMask(value ? GL_TRUE : GL_FALSE);
      break;
    case D3DRS_ALPHATESTENABLE:
      enable(GL_ALPHA_TEST, value != FALSE);
      break;
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
      glAlphaFunc(GlCompare(renderStates_[D3DRS_ALPHAFUNC]),
                  (renderStates_[D3DRS_ALPHAREF] & 0xff) / 255.0f);
      break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
      glBlendFunc(GlBlend(renderStates_[D3DRS_SRCBLEND]), GlBlend(renderStates_[D3DRS_DESTBLEND]));
      break;
    case D3DRS_ALPHABLENDENABLE:
      enable(GL_BLEND, value != FALSE);
      break;
    case D3DRS_CULLMODE:
      // Both keep the picture's orientation, so clockwise on the screen is
      // clockwise for OpenGL too; front faces are OpenGL's counter-clockwise ones.
      enable(GL_CULL_FACE, value == D3DCULL_CW || value == D3DCULL_CCW);
      if (value == D3DCULL_CW) glCullFace(GL_BACK);
      if (value == D3DCULL_CCW) glCullFace(GL_FRONT);
      break;
    case D3DRS_ZFUNC:
      glDepthFunc(GlCompare(value));
      break;
    case D3DRS_DITHERENABLE:
      enable(GL_DITHER, value != FALSE);
      break;
    case D3DRS_LIGHTING:
      // Pre-transformed vertices come lit: Direct3D never lights them.
      enable(GL_LIGHTING, value != FALSE && !layout_.transformed);
      textureStageDirty_ = true;  // the diffuse colour the stage sees changes with it
      break;
    case D3DRS_AMBIENT: {
      float ambient[4];
      ColorToFloats(value, ambient);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
      break;
    }
    case D3DRS_NORMALIZENORMALS:
      enable(GL_NORMALIZE, value != FALSE);
      break;
    default:
      break;  // kept for GetRenderState only
  }
}

HRESULT DeviceGl::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  if (State < 0 || State >= kRenderStates) return D3DERR_INVALIDCALL;
  if (renderStates_[State] == Value) return D3D_OK;
  renderStates_[State] = Value;
  MakeCurrent();
  ApplyRenderState(State, Value);
  return D3D_OK;
}

HRESULT DeviceGl::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  if (State < 0 || State >= kRenderStates || !pValue) return D3DERR_INVALIDCALL;
  *pValue = renderStates_[State];
  return D3D_OK;
}

HRESULT DeviceGl::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  if (Stage >= kStages || Type < 0 || Type >= kStageStates) return D3DERR_INVALIDCALL;
  stageStates_[Stage][Type] = Value;
  if (Stage == 0) textureStageDirty_ = true;
  return D3D_OK;
}

HRESULT DeviceGl::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
  if (Stage >= kStages || Type < 0 || Type >= kStageStates || !pValue) return D3DERR_INVALIDCALL;
  *pValue = stageStates_[Stage][Type];
  return D3D_OK;
}

HRESULT DeviceGl::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
  if (Stage >= kStages) return D3DERR_INVALIDCALL;
  TextureGl* texture = static_cast<TextureGl*>(static_cast<IDirect3DTexture8*>(pTexture));
  if (texture && texture->device() != this) return D3DERR_INVALIDCALL;
  if (textures_[Stage] == texture) return D3D_OK;
  textures_[Stage] = texture;
  if (Stage == 0) textureStageDirty_ = true;
  return D3D_OK;
}

HRESULT DeviceGl::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) {
  if (Stage >= kStages || !ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = textures_[Stage];
  if (*ppTexture) (*ppTexture)->AddRef();
  return D3D_OK;
}

void DeviceGl::ApplySampling(TextureGl* texture) {
  const DWORD* s = stageStates_[0];
  const GLint minFilter = static_cast<GLint>(
      GlMinFilter(s[D3DTSS_MINFILTER], s[D3DTSS_MIPFILTER], texture->GetLevelCount() > 1));
  const GLint magFilter = static_cast<GLint>(GlMagFilter(s[D3DTSS_MAGFILTER]));
  const GLint wrapS = static_cast<GLint>(GlWrap(s[D3DTSS_ADDRESSU]));
  const GLint wrapT = static_cast<GLint>(GlWrap(s[D3DTSS_ADDRESSV]));
  TextureGl::Sampling& applied = texture->applied;
  if (applied.minFilter != minFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, applied.minFilter = minFilter);
  if (applied.magFilter != magFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, applied.magFilter = magFilter);
  if (applied.wrapS != wrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, applied.wrapS = wrapS);
  if (applied.wrapT != wrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, applied.wrapT = wrapT);
}

void DeviceGl::ApplyTextureStage() {
  TextureGl* texture = textures_[0];
  if (!textureStageDirty_) {
    if (texture && texture->name()) ApplySampling(texture);
    return;
  }
  textureStageDirty_ = false;
  const DWORD* s = stageStates_[0];
  const DWORD op = s[D3DTSS_COLOROP];
  const bool replace = (op == D3DTOP_SELECTARG1 && s[D3DTSS_COLORARG1] == D3DTA_TEXTURE) ||
                       (op == D3DTOP_SELECTARG2 && s[D3DTSS_COLORARG2] == D3DTA_TEXTURE);
  const bool sampled = op == D3DTOP_MODULATE || replace;
  if (!texture || !texture->name() || !sampled) {
    glDisable(GL_TEXTURE_2D);
    ApplyBanding(BandedStage::kColor);
    return;
  }
  // Unlit and without vertex colours, the diffuse colour is opaque white and the
  // product equals the texture: GL_REPLACE draws the same for less fragment work.
  const bool diffuseIsWhite = layout_.diffuseOffset < 0 && !LightingApplied();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->name());
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, replace || diffuseIsWhite ? GL_REPLACE : GL_MODULATE);
  ApplySampling(texture);
  ApplyBanding(replace || diffuseIsWhite ? BandedStage::kReplace : BandedStage::kModulate);
}

void DeviceGl::ApplyBanding(BandedStage stage) {
  if (!banded_) return;
  if (offscreen_ && samples_) {
    glUseProgram(0);  // a 16-bit multisampled target of its own, resolved as it is
    return;
  }
  // A replacing stage takes the texture's alpha where its GL format has one, else the
  // diffuse colour's: what the fixed-function stage does.
  GLint alphaBits = 0;
  if (stage == BandedStage::kReplace)
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
  banding_.Use(stage, alphaBits > 0);
}

HRESULT DeviceGl::SetTransform(D3DTRANSFORMSTATETYPE State, CONST D3DMATRIX* pMatrix) {
  if (!pMatrix) return D3DERR_INVALIDCALL;
  switch (static_cast<int>(State)) {
    case D3DTS_VIEW: view_ = *pMatrix; transformsDirty_ = true; break;
    case D3DTS_PROJECTION: projection_ = *pMatrix; projectionDirty_ = true; break;
    case D3DTS_TEXTURE0: texture0_ = *pMatrix; break;
    case D3DTS_TEXTURE1: texture1_ = *pMatrix; break;
    case D3DTS_WORLD: world_ = *pMatrix; transformsDirty_ = true; break;
    default: return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT DeviceGl::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  if (!pMatrix) return D3DERR_INVALIDCALL;
  switch (static_cast<int>(State)) {
    case D3DTS_VIEW: *pMatrix = view_; break;
    case D3DTS_PROJECTION: *pMatrix = projection_; break;
    case D3DTS_TEXTURE0: *pMatrix = texture0_; break;
    case D3DTS_TEXTURE1: *pMatrix = texture1_; break;
    case D3DTS_WORLD: *pMatrix = world_; break;
    default: return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

void DeviceGl::ApplyTransforms() {
  if (layout_.transformed) {
    if (!screenProjection_ || projectionDirty_) {
      const D3DMATRIX screen = GlScreenProjection(viewport_, viewportDrawn_.width, viewportDrawn_.height);
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixf(&screen.m[0][0]);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      screenProjection_ = true;
      projectionDirty_ = false;
      transformsDirty_ = true;
    }
    return;
  }
  if (screenProjection_ || projectionDirty_) {
    const D3DMATRIX gl = GlProjection(projection_, viewportDrawn_.width, viewportDrawn_.height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&gl.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    screenProjection_ = false;
    projectionDirty_ = false;
    transformsDirty_ = true;
  }
  if (transformsDirty_) {
    const D3DMATRIX worldView = Multiply(world_, view_);
    glLoadMatrixf(&worldView.m[0][0]);
    transformsDirty_ = false;
  }
}

HRESULT DeviceGl::SetViewport(CONST D3DVIEWPORT8* pViewport) {
  if (!pViewport) return D3DERR_INVALIDCALL;
  const D3DVIEWPORT8& v = *pViewport;
  if (v.Width == 0 || v.Height == 0 || v.X + v.Width > params_.BackBufferWidth ||
      v.Y + v.Height > params_.BackBufferHeight || v.MinZ < 0 || v.MaxZ > 1 || v.MinZ > v.MaxZ)
    return D3DERR_INVALIDCALL;
  viewport_ = v;
  MakeCurrent();
  ApplyViewport();
  return D3D_OK;
}

HRESULT DeviceGl::GetViewport(D3DVIEWPORT8* pViewport) {
  if (!pViewport) return D3DERR_INVALIDCALL;
  *pViewport = viewport_;
  return D3D_OK;
}

void DeviceGl::ApplyViewport() {
  // OpenGL counts rows from the bottom of the target. The projections' pixel-centre
  // step is half a pixel as drawn: of a fitted frame, of the size it is shown at.
  const LONG x = static_cast<LONG>(viewport_.X), y = static_cast<LONG>(viewport_.Y);
  const FitRect r = PlacedRect(frame_.placement, x, y, x + static_cast<LONG>(viewport_.Width),
                               y + static_cast<LONG>(viewport_.Height));
  glViewport(r.x, r.y, r.width, r.height);
  viewportDrawn_ = r;
  glDepthRange(viewport_.MinZ, viewport_.MaxZ);
  projectionDirty_ = true;
}

void DeviceGl::ApplyLayout() {
  ApplyViewport();
  drawScissor_ = frame_.fitted && !frame_.offscreen;
  RestoreDrawScissor();
  // Lines and points are a back-buffer pixel wide, as large as the frame is drawn.
  const float scale =
      frame_.fitted ? static_cast<float>(frame_.placement.height) / frame_.placement.backHeight : 1;
  GLfloat lines[2] = {1, 1}, points[2] = {1, 1};
  glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, lines);
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, points);
  glLineWidth(SDL_clamp(scale, lines[0], lines[1]));
  glPointSize(SDL_clamp(scale, points[0], points[1]));
}

HRESULT DeviceGl::SetVertexShader(DWORD Handle) {
  FvfLayout layout;
  if (!DecodeFvf(Handle, &layout)) return D3DERR_INVALIDCALL;
  if (Handle == fvf_) return D3D_OK;
  const bool litBefore = !layout_.transformed;
  fvf_ = Handle;
  layout_ = layout;
  pointersDirty_ = true;
  textureStageDirty_ = true;  // with or without vertex colours, the stage may change
  if (litBefore != !layout_.transformed) {
    MakeCurrent();
    ApplyRenderState(D3DRS_LIGHTING, renderStates_[D3DRS_LIGHTING]);
  }
  return D3D_OK;
}

HRESULT DeviceGl::GetVertexShader(DWORD* pHandle) {
  if (!pHandle) return D3DERR_INVALIDCALL;
  *pHandle = fvf_;
  return D3D_OK;
}

HRESULT DeviceGl::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                                  UINT Stride) {
  if (StreamNumber != 0) return D3DERR_INVALIDCALL;
  VertexBufferGl* buffer = static_cast<VertexBufferGl*>(pStreamData);
  if (buffer == stream_ && Stride == stride_) return D3D_OK;
  stream_ = buffer;
  stride_ = Stride;
  pointersDirty_ = true;
  return D3D_OK;
}

HRESULT DeviceGl::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                                  UINT* pStride) {
  if (StreamNumber != 0 || !ppStreamData || !pStride) return D3DERR_INVALIDCALL;
  *ppStreamData = stream_;
  if (stream_) stream_->AddRef();
  *pStride = stride_;
  return D3D_OK;
}

void DeviceGl::ApplyVertexPointers() {
  if (!pointersDirty_) return;
  pointersDirty_ = false;
  const GLsizei stride = static_cast<GLsizei>(stride_);
  auto at = [](int offset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)); };
  glBindBuffer(GL_ARRAY_BUFFER, stream_->name());
  glVertexPointer(layout_.positionSize, GL_FLOAT, stride, at(0));
  if (layout_.normalOffset >= 0) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, at(layout_.normalOffset));
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
  }
  if (layout_.diffuseOffset >= 0) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(layout_.diffuseOffset));
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);  // Direct3D's diffuse colour when a vertex has none
  }
  if (layout_.texCount > 0) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, at(layout_.texOffset));
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
}

HRESULT DeviceGl::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT DeviceGl::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT DeviceGl::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                UINT PrimitiveCount) {
  if (!inScene_ || !stream_ || fvf_ == 0) return D3DERR_INVALIDCALL;
  const UINT count = VertexCount(PrimitiveType, PrimitiveCount);
  if (count == 0 || stride_ < static_cast<UINT>(layout_.stride)) return D3DERR_INVALIDCALL;
  const uint64_t end = (static_cast<uint64_t>(StartVertex) + count - 1) * stride_ + layout_.stride;
  if (end > stream_->length()) return D3DERR_INVALIDCALL;
  MakeCurrent();
  BeginFrameIfNeeded();
  ApplyTransforms();
  ApplyVertexPointers();
  ApplyTextureStage();
  glDrawArrays(GlPrimitive(PrimitiveType), static_cast<GLint>(StartVertex),
               static_cast<GLsizei>(count));
  return D3D_OK;
}

HRESULT DeviceGl::Clear(DWORD Count, CONST D3DRECT* pRects, DWORD Flags, D3DCOLOR Color,
                        float Z, DWORD Stencil) {
  if ((Count > 0 && !pRects) || !(Flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    return D3DERR_INVALIDCALL;
  if (((Flags & D3DCLEAR_ZBUFFER) && !hasDepth_) || ((Flags & D3DCLEAR_STENCIL) && !hasStencil_))
    return D3DERR_INVALIDCALL;
  MakeCurrent();
  BeginFrameIfNeeded();
  GLbitfield bits = 0;
  if (Flags & D3DCLEAR_TARGET) {
    bits |= GL_COLOR_BUFFER_BIT;
    // The nearest 16-bit colour, in the window as in a 16-bit target (where llvmpipe
    // rounds a whole clear but truncates one inside rectangles, a quad it draws).
    if (banded_) Color = BandedClearColor(Color, params_.BackBufferFormat);
    if (Color != clearColor_) {
      float c[4];
      ColorToFloats(Color, c);
      glClearColor(c[0], c[1], c[2], c[3]);
      clearColor_ = Color;
    }
  }
  if (Flags & D3DCLEAR_ZBUFFER) {
    bits |= GL_DEPTH_BUFFER_BIT;
    if (Z != clearDepth_) {
      glClearDepth(Z);
      clearDepth_ = Z;
    }
  }
  if (Flags & D3DCLEAR_STENCIL) {
    bits |= GL_STENCIL_BUFFER_BIT;
    glClearStencil(static_cast<GLint>(Stencil));
  }
  // Direct3D clears the depth buffer whatever the depth write state.
  const bool depthMasked = (bits & GL_DEPTH_BUFFER_BIT) && !renderStates_[D3DRS_ZWRITEENABLE];
  if (depthMasked) glDepthMask(GL_TRUE);
  const bool wholeTarget = Count == 0 && viewport_.X == 0 && viewport_.Y == 0 &&
                           viewport_.Width == params_.BackBufferWidth &&
                           viewport_.Height == params_.BackBufferHeight;
  if (wholeTarget) {
    // A fitted frame in the window clears the window whole (a scissored clear is a
    // drawn quad on Mesa), its bars with it.
    if (drawScissor_) glDisable(GL_SCISSOR_TEST);
    glClear(bits);
    if (drawScissor_) glEnable(GL_SCISSOR_TEST);
    if (drawScissor_ && (bits & GL_COLOR_BUFFER_BIT)) barsBlack_ = (Color & 0xffffff) == 0;
  } else {
    // Clears stay inside the viewport, and inside each rectangle given.
    const LONG vx1 = static_cast<LONG>(viewport_.X), vy1 = static_cast<LONG>(viewport_.Y);
    const LONG vx2 = vx1 + static_cast<LONG>(viewport_.Width);
    const LONG vy2 = vy1 + static_cast<LONG>(viewport_.Height);
    const D3DRECT whole = {vx1, vy1, vx2, vy2};
    const DWORD n = Count ? Count : 1;
    glEnable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < n; ++i) {
      const D3DRECT& r = Count ? pRects[i] : whole;
      const LONG x1 = SDL_max(r.x1, vx1), y1 = SDL_max(r.y1, vy1);
      const LONG x2 = SDL_min(r.x2, vx2), y2 = SDL_min(r.y2, vy2);
      if (x2 <= x1 || y2 <= y1) continue;
      const FitRect s = PlacedRect(frame_.placement, x1, y1, x2, y2);
      glScissor(s.x, s.y, s.width, s.height);
      glClear(bits);
    }
    RestoreDrawScissor();
  }
  if (depthMasked) glDepthMask(GL_FALSE);
  return D3D_OK;
}

HRESULT DeviceGl::GetDirect3D(IDirect3D8** ppD3D8) {
  if (!ppD3D8) return D3DERR_INVALIDCALL;
  d3d_->AddRef();
  *ppD3D8 = d3d_;
  return D3D_OK;
}

HRESULT DeviceGl::GetDeviceCaps(D3DCAPS8* pCaps) {
  if (!pCaps) return D3DERR_INVALIDCALL;
  d3d_->FillCaps(pCaps);
  return D3D_OK;
}

HRESULT DeviceGl::GetDisplayMode(D3DDISPLAYMODE* pMode) {
  if (!pMode) return D3DERR_INVALIDCALL;
  if (fullscreen_) {
    *pMode = mode_;
    return D3D_OK;
  }
  return DesktopMode(pMode) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT DeviceGl::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                IDirect3DSurface8** ppBackBuffer) {
  if (!ppBackBuffer) return D3DERR_INVALIDCALL;
  *ppBackBuffer = nullptr;
  if (BackBuffer >= params_.BackBufferCount || Type != D3DBACKBUFFER_TYPE_MONO)
    return D3DERR_INVALIDCALL;
  backBuffer_->AddRef();
  *ppBackBuffer = backBuffer_;
  return D3D_OK;
}

HRESULT DeviceGl::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture) {
  if (!ppTexture) return D3DERR_INVALIDCALL;
  HRESULT result = D3DERR_INVALIDCALL;
  MakeCurrent();
  *ppTexture = TextureGl::Create(this, Width, Height, Levels, Usage, Format, Pool, &result);
  return *ppTexture ? D3D_OK : result;
}

HRESULT DeviceGl::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                     IDirect3DVertexBuffer8** ppVertexBuffer) {
  if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
  HRESULT result = D3DERR_INVALIDCALL;
  MakeCurrent();
  *ppVertexBuffer = VertexBufferGl::Create(this, Length, Usage, FVF, Pool, &result);
  return *ppVertexBuffer ? D3D_OK : result;
}

HRESULT DeviceGl::CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                     IDirect3DSurface8** ppSurface) {
  if (!ppSurface) return D3DERR_INVALIDCALL;
  *ppSurface = nullptr;
  // System memory, not video memory, bounds an image surface; 16384 a side is
  // beyond any display and keeps one allocation below 1 GiB.
  if (Width == 0 || Height == 0 || Width > 16384 || Height > 16384 || !IsPixelFormat(Format))
    return D3DERR_INVALIDCALL;
  MemoryImage image;
  const size_t bytes = static_cast<size_t>(SurfacePitch(Format, static_cast<int>(Width))) * Height;
  // Allocate clears it in place: the pages are already there.
  const size_t spare = spareImageStorage_.capacity();
  if (spare >= bytes && spare <= 2 * bytes) image.bits.swap(spareImageStorage_);
  if (!image.Allocate(Format, static_cast<int>(Width), static_cast<int>(Height)))
    return E_OUTOFMEMORY;
  *ppSurface = new ImageSurfaceGl(this, Format, std::move(image));
  return D3D_OK;
}

HRESULT DeviceGl::CopyRects(IDirect3DSurface8* pSourceSurface, CONST RECT* pSourceRectsArray,
                            UINT cRects, IDirect3DSurface8* pDestinationSurface,
                            CONST POINT* pDestPointsArray) {
  SurfaceGl* source = static_cast<SurfaceGl*>(pSourceSurface);
  SurfaceGl* dest = static_cast<SurfaceGl*>(pDestinationSurface);
  if (!source || !dest || source == dest) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& s = source->desc();
  const D3DSURFACE_DESC& d = dest->desc();
  if (s.Format != d.Format) return D3DERR_INVALIDCALL;
  const RECT whole = {0, 0, static_cast<LONG>(s.Width), static_cast<LONG>(s.Height)};
  const UINT n = pSourceRectsArray ? cRects : 1;
  MakeCurrent();
  for (UINT i = 0; i < n; ++i) {
    const RECT r = pSourceRectsArray ? pSourceRectsArray[i] : whole;
    const POINT at = pDestPointsArray ? pDestPointsArray[i] : POINT{r.left, r.top};
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    if (r.left < 0 || r.top < 0 || w <= 0 || h <= 0 || r.right > whole.right ||
        r.bottom > whole.bottom || at.x < 0 || at.y < 0 ||
        at.x + w > static_cast<LONG>(d.Width) || at.y + h > static_cast<LONG>(d.Height))
      return D3DERR_INVALIDCALL;
    const int pitch = SurfacePitch(s.Format, w);
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * h);
    if (!source->ReadRect(r, pixels.data(), pitch)) return D3DERR_INVALIDCALL;
    if (!dest->WriteRect(at.x, at.y, w, h, pixels.data(), pitch)) return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT DeviceGl::UpdateTexture(IDirect3DBaseTexture8* pSourceTexture,
                                IDirect3DBaseTexture8* pDestinationTexture) {
  TextureGl* source = static_cast<TextureGl*>(static_cast<IDirect3DTexture8*>(pSourceTexture));
  TextureGl* dest = static_cast<TextureGl*>(static_cast<IDirect3DTexture8*>(pDestinationTexture));
  if (!source || !dest || source->pool() != D3DPOOL_SYSTEMMEM ||
      dest->pool() != D3DPOOL_DEFAULT || source->format() != dest->format() ||
      source->width(0) != dest->width(0) || source->height(0) != dest->height(0) ||
      source->GetLevelCount() < dest->GetLevelCount())
    return D3DERR_INVALIDCALL;
  MakeCurrent();
  for (UINT level = 0; level < dest->GetLevelCount(); ++level) {
    MemoryImage& image = source->memory(level);
    dest->Upload(level, 0, 0, image.width, image.height, image.bits.data(), image.pitch);
  }
  return D3D_OK;
}

}  // namespace d3dgl

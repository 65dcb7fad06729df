// The Direct3D 8 device over an OpenGL context on the device window. One class in
// three files: device_gl.cpp (states, drawing, resources), device_targets_gl.cpp
// (where a frame is drawn), device_present_gl.cpp (Present, GetFrontBuffer).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/banding_gl.h"
#include "platform/d3d8/d3d8_objects.h"

namespace d3dgl {

class DeviceGl : public ComObject<IDirect3DDevice8> {
 public:
  // Validates the parameters and makes the context; null with the failure in *result.
  static DeviceGl* Create(Direct3D8Gl* d3d, HWND window, DWORD behavior,
                          D3DPRESENT_PARAMETERS* params, HRESULT* result);
  ~DeviceGl() override;

  // Every entry point that touches OpenGL calls this first.
  void MakeCurrent();
  const D3DPRESENT_PARAMETERS& params() const { return params_; }
  const GlLimits& limits() const { return d3d_->limits(); }
  // Reads rows of the back buffer (top first) in its own format.
  bool ReadBackBuffer(const RECT& r, uint8_t* dst, int dstPitch);
  // Resources tell the device when they die, so that nothing bound dangles.
  void Forget(TextureGl* texture);
  void Forget(VertexBufferGl* buffer);
  // A resource bound another texture to upload into it.
  void TextureBindingChanged() { textureStageDirty_ = true; }
  // A released image surface's pixels, for the next one of about that size: a
  // screenshot a frame then touches no fresh pages.
  void KeepImageStorage(ImageBytes&& bits) { spareImageStorage_ = std::move(bits); }

  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** ppD3D8) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* pCaps) override;
  HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE Present(CONST RECT* pSourceRect, CONST RECT* pDestRect,
                                    HWND hDestWindowOverride,
                                    CONST RGNDATA* pDirtyRegion) override;
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                          IDirect3DSurface8** ppBackBuffer) override;
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                          D3DFORMAT Format, D3DPOOL Pool,
                                          IDirect3DTexture8** ppTexture) override;
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                               IDirect3DVertexBuffer8** ppVertexBuffer) override;
  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               IDirect3DSurface8** ppSurface) override;
  HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* pSourceSurface,
                                      CONST RECT* pSourceRectsArray, UINT cRects,
                                      IDirect3DSurface8* pDestinationSurface,
                                      CONST POINT* pDestPointsArray) override;
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8* pSourceTexture,
                                          IDirect3DBaseTexture8* pDestinationTexture) override;
  HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* pDestSurface) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD Count, CONST D3DRECT* pRects, DWORD Flags,
                                  D3DCOLOR Color, float Z, DWORD Stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE State,
                                         CONST D3DMATRIX* pMatrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(CONST D3DVIEWPORT8* pViewport) override;
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* pViewport) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                 DWORD* pValue) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                 DWORD Value) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                          UINT PrimitiveCount) override;
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) override;
  HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* pHandle) override;
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                                            UINT Stride) override;
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                                            UINT* pStride) override;

  static constexpr int kRenderStates = 256;
  static constexpr int kStages = 8;
  static constexpr int kStageStates = 32;
  static constexpr int kWorldMatrices = 256;

 private:
  DeviceGl(Direct3D8Gl* d3d, HWND window, SDL_Window* sdl, const D3DPRESENT_PARAMETERS& params);
  bool Initialise();
  void SetDefaultStates();
  void ApplyRenderState(D3DRENDERSTATETYPE state, DWORD value);
  void ApplyTextureStage();
  // The banding program for this stage, where the device draws a 16-bit frame into a
  // deeper window or an 8-bit target (none into a multisampled target of its format).
  void ApplyBanding(BandedStage stage);
  // Whether GL lights the vertices now, as ApplyRenderState(D3DRS_LIGHTING) set it.
  bool LightingApplied() const { return renderStates_[D3DRS_LIGHTING] != FALSE && !layout_.transformed; }
  void ApplySampling(TextureGl* texture);
  void ApplyTransforms();
  void ApplyVertexPointers();
  void ApplyViewport();

  // Frame targets (device_targets_gl.cpp): the window itself where the picture allows,
  // else an offscreen target of the back buffer's size and format. A full-screen frame
  // on a screen of another size ("fitted") is drawn at the size it is shown, between
  // black bars: into the window where it holds the frame, else into a target of that
  // size; every rectangle and pixel size the device sends OpenGL is scaled to it.
  struct FrameLayout {
    bool offscreen = false;
    bool fitted = false;
    FitRect shown = {};  // where the picture lands in the window, rows from the top
    FramePlacement placement = {};  // back-buffer pixels in what the frame is drawn into
    int drawableWidth = 0, drawableHeight = 0;
    bool operator==(const FrameLayout& o) const;
  };
  FrameLayout LayoutAt(int drawableW, int drawableH) const;
  // Viewport, the scissor that keeps draws off the bars, line and point sizes.
  void ApplyLayout();
  void RestoreDrawScissor();
  void BeginFrameIfNeeded();
  FrameTarget FrameTargetAt(int drawableW, int drawableH) const;
  // The size of what OpenGL draws into for the window.
  void DrawableSize(int* width, int* height) const;
  bool WindowHasFormat(D3DFORMAT format) const;
  bool EnsureOffscreenTargets(const FrameLayout& layout);
  // The colour format of the frame targets: the back buffer's, or 8 bits a channel for
  // a banded single-sampled frame (the banding programs round it, and an 8-bit frame
  // scales onto the screen for less than a 16-bit one).
  unsigned FrameColorFormat() const;
  void BindFrameTarget();
  RenderTarget* CurrentTarget();
  RenderTarget* PresentedTarget();
  void ReleaseFrameTargets();
  bool ReadTarget(RenderTarget* target, const RECT& r, D3DFORMAT format, uint8_t* dst,
                  int dstPitch);
  bool ReadResolved(GLuint framebuffer, int width, int height, int samples, const RECT& r,
                    D3DFORMAT format, uint8_t* dst, int dstPitch);
  // A fitted frame read back at the back buffer's size (box_filter.h).
  bool ReadReduced(const RECT& r, uint8_t* dst, int dstPitch);

  // Presentation (device_present_gl.cpp).
  void ConfigureSwapInterval();
  void ShowOffscreenTarget(int drawableW, int drawableH);
  void KeepPresentedCopy(int drawableW, int drawableH);
  void ClearBars();
  bool ReduceShownPicture(MemoryImage& image, int modeW, int modeH);
  void PaceIfNeeded();
  bool FillFrontBuffer(ImageSurfaceGl* surface, int* coveredWidth, int* coveredHeight);
  bool CopyOfLastFrameOnBlack(MemoryImage& image, int atX, int atY, int* coveredWidth,
                              int* coveredHeight);
  bool CopyOfLastFrame(uint8_t* dst, int dstPitch, int width, int height, int atX, int atY);

  Direct3D8Gl* d3d_;
  HWND window_;
  SDL_Window* sdl_;
  void* context_ = nullptr;
  D3DPRESENT_PARAMETERS params_;
  D3DDISPLAYMODE mode_ = {};
  bool fullscreen_;
  bool enteredFullscreen_ = false;
  int samples_ = 0;
  BackBufferSurfaceGl* backBuffer_ = nullptr;

  // State as the application set it.
  DWORD renderStates_[kRenderStates] = {};
  DWORD stageStates_[kStages][kStageStates] = {};
  D3DMATRIX view_, projection_, world_;
  D3DMATRIX texture0_, texture1_;
  D3DVIEWPORT8 viewport_ = {};
  FitRect viewportDrawn_ = {};  // in OpenGL's pixels (of a fitted frame, scaled)
  TextureGl* textures_[kStages] = {};
  VertexBufferGl* stream_ = nullptr;
  UINT stride_ = 0;
  DWORD fvf_ = 0;
  FvfLayout layout_;
  bool inScene_ = false;

  // What OpenGL has, so that nothing is sent twice.
  bool transformsDirty_ = true;
  bool projectionDirty_ = true;
  bool pointersDirty_ = true;
  bool textureStageDirty_ = true;
  bool screenProjection_ = false;
  D3DCOLOR clearColor_ = 0;
  float clearDepth_ = 1;
  bool hasDepth_ = false;
  bool hasStencil_ = false;
  // 8 bits a channel, or a 16-bit window for a 16-bit back buffer
  bool windowHoldsFormat_ = false;
  // The window has the stencil the depth format has (windows have none; see FramePicture).
  bool windowHoldsDepth_ = true;
  // A 16-bit back buffer in a deeper window, which then holds it through banding_.
  bool banded_ = false;
  BandingPrograms banding_;
  // SDL's offscreen driver keeps a window's GL surface at its first size.
  bool fixedSurface_ = false;
  int surfaceWidth_ = 0, surfaceHeight_ = 0;

  // Frame targets and presentation.
  bool frameOpen_ = false;
  bool offscreen_ = false;
  RenderTarget targets_[2];
  int current_ = 0;
  bool lastPresentedOffscreen_ = false;  // targets_[current_ ^ 1] holds it
  FrameLayout frame_;
  bool laidOut_ = false;        // frame_ holds the layout of the last frame begun
  bool wantsOffscreen_ = false;  // what LayoutAt gave it, before a target could fail
  // Draws into the window of a fitted frame stay off the bars (a wide line's edge).
  bool drawScissor_ = false;
  // A fitted frame's bars in the window's back buffer are black: cleared with the
  // frame (the whole window cleared to black), else cleared before the swap.
  bool barsBlack_ = false;
  bool lastPresentedFitted_ = false;
  FitRect lastShown_ = {};
  std::vector<uint8_t> shownPixels_;  // the screen's picture of a fitted frame, read
  RenderTarget resolve_;    // multisampled frames blitted at another size
  // The last presented picture where the screen can't be read (of a fitted frame, its
  // shown rectangle): X8R8G8B8 rows from the bottom, as OpenGL reads them.
  std::vector<uint8_t> presentedPixels_;
  int presentedWidth_ = 0, presentedHeight_ = 0;
  bool screenReadable_ = false;
  bool keepsPresentedCopy_ = false;
  ImageBytes spareImageStorage_;
  bool pace_ = false;
  PresentPacer pacer_;
};

}  // namespace d3dgl

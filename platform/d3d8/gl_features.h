// What the Direct3D 8 stand-in needs of an OpenGL driver, and where a frame can be
// drawn on a driver that offers less. Values in, values out: the probe reads the
// driver once and keeps its GlFeatures; the device and the format checks decide with
// them, never asking the driver again.
#pragma once

#include <functional>

#include "platform/winapi/d3d8.h"

namespace d3dgl {

// 10 * major + minor of a GL_VERSION string ("2.1 Mesa 22.3.6" gives 21); 0 for none
// or one that does not start with "major.minor" (a context that is not current, some
// indirect ones): libepoxy aborts the process on such a string, so it is read here
// before libepoxy is asked anything.
int ParseGlVersion(const char* versionString);

struct GlFeatures {
  // OpenGL 2.1: fixed-function drawing, vertex buffers, textures of any size. No device
  // without it: Direct3DCreate8 fails.
  bool devices = false;
  // Framebuffer objects (OpenGL 3.0, ARB_framebuffer_object or EXT_framebuffer_object)
  // with blits between them (EXT_framebuffer_blit): a frame drawn anywhere but in the
  // window needs both, one to draw it and the other to show it.
  bool offscreenTargets = false;
  // Multisampled render buffers among those targets (EXT_framebuffer_multisample).
  bool multisampledTargets = false;
};
// What a driver of this version (as ParseGlVersion gives it) offers, asking
// hasExtension about extension names only where the version leaves a doubt and never
// below OpenGL 2.1.
GlFeatures FeaturesOf(int version, const std::function<bool(const char*)>& hasExtension);

// Where a device draws its frames.
enum class FrameTarget {
  kWindow,        // straight into the window
  kOffscreen,     // a target of the back buffer's size and format, blitted by Present
  kMultisampled,  // the same with samples, resolved by a blit first
};
// What a device's picture asks of its frame target.
struct FramePicture {
  int samples;                // 0 for none
  bool windowHoldsFormat;     // the window's colour bits are those of the back buffer's format
  bool windowHasBackBufferSize;
  // The window's depth and stencil buffers have what the depth format has: a
  // format with a stencil on a window made without one needs a target that has it.
  bool windowHoldsDepth = true;
};
// The window where the picture allows it: one sample, its format, its size, its depth.
FrameTarget FrameTargetFor(const FramePicture& picture);
bool Offers(const GlFeatures& features, FrameTarget target);

// Whether a window on this desktop shows a back buffer of this format as it is: one of
// 8 bits a channel always, a 16-bit one only on a desktop of that format.
bool WindowHoldsFormat(D3DFORMAT backBufferFormat, D3DFORMAT desktopFormat);
// A back-buffer or render-target format as CheckDeviceType and CheckDeviceFormat
// report it: without offscreen targets only the formats a window holds.
bool OffersBackBufferFormat(const GlFeatures& features, D3DFORMAT format, D3DFORMAT desktopFormat);

}  // namespace d3dgl

// What the stand-in needs of an OpenGL driver and where a frame can be drawn
// (gl_features.h). Not implemented: OpenGL ES drivers, and desktop drivers below 2.1
// (indirect GLX gives 1.4), which would need another device without vertex buffers.
#include "platform/d3d8/gl_features.h"

#include <cstdio>

#include "platform/d3d8/d3d_formats.h"

namespace d3dgl {

int ParseGlVersion(const char* versionString) {
  if (versionString == nullptr) return 0;
  int major = 0, minor = 0;
  if (std::sscanf(versionString, "%d.%d", &major, &minor) != 2) return 0;
  if (major < 1 || minor < 0) return 0;
  return major * 10 + minor;
}

GlFeatures FeaturesOf(int version, const std::function<bool(const char*)>& hasExtension) {
  GlFeatures features;
  features.devices = version >= 21;
  if (!features.devices) return features;
  // OpenGL 3.0 and ARB_framebuffer_object hold all three; before, each is an EXT of its own.
  const bool all = version >= 30 || hasExtension("GL_ARB_framebuffer_object");
  const bool objects = all || hasExtension("GL_EXT_framebuffer_object");
  const bool blits = all || hasExtension("GL_EXT_framebuffer_blit");
  features.offscreenTargets = objects && blits;
  features.multisampledTargets =
      features.offscreenTargets && (all || hasExtension("GL_EXT_framebuffer_multisample"));
  return features;
}

FrameTarget FrameTargetFor(const FramePicture& picture) {
  if (picture.samples > 0) return FrameTarget::kMultisampled;
  if (!picture.windowHoldsFormat || !picture.windowHasBackBufferSize || !picture.windowHoldsDepth)
    return FrameTarget::kOffscreen;
  return FrameTarget::kWindow;
}

bool Offers(const GlFeatures& features, FrameTarget target) {
  switch (target) {
    case FrameTarget::kWindow: return features.devices;
    case FrameTarget::kOffscreen: return features.offscreenTargets;
    case FrameTarget::kMultisampled: return features.multisampledTargets;
  }
  return false;
}

bool WindowHoldsFormat(D3DFORMAT backBufferFormat, D3DFORMAT desktopFormat) {
  return !NeedsOwnColorTarget(backBufferFormat) || backBufferFormat == desktopFormat;
}

bool OffersBackBufferFormat(const GlFeatures& features, D3DFORMAT format, D3DFORMAT desktopFormat) {
  if (!IsBackBufferFormat(format)) return false;
  return features.offscreenTargets || WindowHoldsFormat(format, desktopFormat);
}

}  // namespace d3dgl

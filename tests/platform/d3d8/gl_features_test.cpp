#include "platform/d3d8/gl_features.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace d3dgl {
namespace {

TEST(GlFeatures, VersionStringsThatLibepoxyCouldNotReadGiveZero) {
  struct Case {
    const char* text;
    int version;
  };
  const Case cases[] = {
      {"2.1 Mesa 22.3.6", 21},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 45},
      {"1.4 (4.5 Mesa 22.3.6)", 14},  // an indirect context: the server's own after it
      {"3.0", 30},
      {"", 0},
      {nullptr, 0},
      {"3", 0},
      {"OpenGL ES 3.2 Mesa", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "null");
    EXPECT_EQ(c.version, ParseGlVersion(c.text));
  }
}

TEST(GlFeatures, EachDriverOffersWhatItsVersionAndExtensionsHold) {
  struct Case {
    const char* what;
    int version;
    std::set<std::string> extensions;
    bool devices, offscreen, multisampled;
  };
  const Case cases[] = {
      {"llvmpipe: 4.5, framebuffer objects in the core", 45, {}, true, true, true},
      {"3.0", 30, {}, true, true, true},
      {"2.1 with the ARB extension", 21, {"GL_ARB_framebuffer_object"}, true, true, true},
      {"2.1 with the three EXT ones", 21,
       {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_blit", "GL_EXT_framebuffer_multisample"},
       true, true, true},
      {"EXT objects and blits, no multisampling", 21,
       {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_blit"}, true, true, false},
      {"EXT objects but no blit to show a target with", 21,
       {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_multisample"}, true, false, false},
      {"no objects: a multisample extension alone is no use", 21,
       {"GL_EXT_framebuffer_blit", "GL_EXT_framebuffer_multisample"}, true, false, false},
      {"2.0, even with every extension", 20,
       {"GL_ARB_framebuffer_object", "GL_EXT_framebuffer_object"}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GlFeatures got = FeaturesOf(c.version, [&c](const char* name) {
      return c.extensions.count(name) > 0;
    });
    EXPECT_EQ(c.devices, got.devices);
    EXPECT_EQ(c.offscreen, got.offscreenTargets);
    EXPECT_EQ(c.multisampled, got.multisampledTargets);
  }
}

TEST(GlFeatures, ADriverBelowTwoPointOneIsNeverAskedAboutExtensions) {
  // libepoxy reads the version again for every extension asked, and aborts on one it
  // can't read: a version of 0 must end the questions.
  for (int version : {0, 14, 20}) {
    int asked = 0;
    FeaturesOf(version, [&asked](const char*) { return ++asked, true; });
    EXPECT_EQ(0, asked) << version;
  }
}

TEST(GlFeatures, APictureTheWindowCantShowNeedsTheTargetsTheDriverMayLack) {
  const GlFeatures windowOnly = {true, false, false};
  const GlFeatures noSamples = {true, true, false};
  const GlFeatures all = {true, true, true};
  struct Case {
    const char* what;
    FramePicture picture;
    FrameTarget target;
    bool onWindowOnly, onNoSamples, onAll;
  };
  const Case cases[] = {
      {"a window in its own format and size", {0, true, true}, FrameTarget::kWindow, true, true,
       true},
      {"full screen scaled", {0, true, false}, FrameTarget::kOffscreen, false, true, true},
      {"16 bits in an 8-bit window", {0, false, true}, FrameTarget::kOffscreen, false, true, true},
      {"a stencil format on a window without one", {0, true, true, false}, FrameTarget::kOffscreen,
       false, true, true},
      {"4 samples in a window of its size", {4, true, true}, FrameTarget::kMultisampled, false,
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.target, FrameTargetFor(c.picture));
    EXPECT_EQ(c.onWindowOnly, Offers(windowOnly, c.target));
    EXPECT_EQ(c.onNoSamples, Offers(noSamples, c.target));
    EXPECT_EQ(c.onAll, Offers(all, c.target));
  }
  EXPECT_FALSE(Offers(GlFeatures{}, FrameTarget::kWindow));
}

TEST(GlFeatures, WithoutTargetsOnlyTheFormatsAWindowHoldsAreOffered) {
  const GlFeatures windowOnly = {true, false, false};
  const GlFeatures targets = {true, true, false};
  struct Case {
    D3DFORMAT format, desktop;
    bool withoutTargets, withTargets;
  };
  const Case cases[] = {
      {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true, true},
      {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, true, true},
      {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, false, true},
      {D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8, false, true},
      {D3DFMT_R5G6B5, D3DFMT_R5G6B5, true, true},  // a 16-bit desktop's own windows
      {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, true, true},
      {D3DFMT_D16, D3DFMT_X8R8G8B8, false, false},  // no back-buffer format at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " on " << c.desktop);
    EXPECT_EQ(c.withoutTargets, OffersBackBufferFormat(windowOnly, c.format, c.desktop));
    EXPECT_EQ(c.withTargets, OffersBackBufferFormat(targets, c.format, c.desktop));
  }
}

}  // namespace
}  // namespace d3dgl

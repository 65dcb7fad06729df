// With no display SDL falls back to its offscreen driver by itself: that is no
// display for Direct3D, unless the user chose a driver (the offscreen test does).
#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/d3d.h"

namespace {

TEST(Direct3DGlNoDisplay, CreateFailsWithoutADisplay) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(nullptr, Direct3DCreate8(D3D_SDK_VERSION));
  EXPECT_EQ(nullptr, Direct3DCreate8(D3D_SDK_VERSION));  // and stays so
}

}  // namespace

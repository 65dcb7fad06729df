// The run-time choice of per-SDL work-arounds against what the build was compiled
// with: a program built on sdl2-compat's headers runs on SDL 3, one built on classic
// SDL 2's runs on it (each leg of the test command builds against one of them).
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/user32/sdl_versions.h"

namespace {

constexpr bool kBuiltOnCompat = SDL_PATCHLEVEL >= 50;

TEST(SdlVersions, CompatIsToldFromTheLinkedLibrary) {
  EXPECT_EQ(user32sdl::SdlIsCompatOverSdl3(), kBuiltOnCompat);
  // Window requests go below SDL only where SDL's own would wait.
  EXPECT_EQ(user32sdl::AskWindowManagerBelowSdl(), !kBuiltOnCompat);
}

}  // namespace

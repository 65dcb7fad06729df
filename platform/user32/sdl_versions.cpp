// Implements the run-time choice of work-arounds per SDL version (sdl_versions.h).
#include "platform/user32/sdl_versions.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

SDL_version LinkedVersion() {
  SDL_version version;
  SDL_GetVersion(&version);
  return version;
}

bool Sdl3Loaded() {
  void* sdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (sdl3 == nullptr) return false;
  dlclose(sdl3);
  return true;
}

}  // namespace

bool user32sdl::SdlIsCompatOverSdl3() {
  static const bool compat = LinkedVersion().patch >= 50 || Sdl3Loaded();
  return compat;
}

bool user32sdl::AskWindowManagerBelowSdl() { return !SdlIsCompatOverSdl3(); }

bool user32sdl::SdlKeepsTitleBarFrames() {
  const SDL_version linked = LinkedVersion();
  const int number = SDL_VERSIONNUM(linked.major, linked.minor, linked.patch);
  return !SdlIsCompatOverSdl3() && number >= SDL_VERSIONNUM(2, 24, 0) &&
         number < SDL_VERSIONNUM(2, 28, 5);
}

// Implements ReleaseTitleBarFrame: the end of the title bar that SDL draws through
// libdecor on native Wayland, where the compositor draws none (mutter, weston).
//
// SDL 2.24.0 to 2.28.4 (Debian 12 has 2.26.5) make a window's libdecor frame when the
// window is first shown, hide it when the window is hidden, and never release it, not
// even when the window is destroyed. The frame lives on, with the compositor's
// toplevel it owns, holding a pointer to SDL's freed data of the window; the next
// time the compositor configures that toplevel (weston does as soon as another window
// takes the focus: the new window of a rebuild), libdecor hands that freed data to
// SDL's configure callback, which crashes. Here the frame is released before SDL
// destroys the window: the window is hidden first, so that SDL touches the frame no
// more, and the frame is found from the toplevel SDL still reports for the hidden
// window. SDL 2.28.5 releases the frame itself when the window is hidden; nothing is
// done there.
//
// libdecor and libwayland-client are looked up as SDL loaded them, never loaded here:
// where SDL runs without libdecor there is no frame to release. Not implemented: the
// frames of windows that SDL destroys itself as its video ends (no event reaches
// them after that).
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/user32/sdl_versions.h"
#include "platform/user32/user32_internal_sdl.h"

namespace {

// What is called of libdecor and libwayland-client (their opaque objects as void*).
struct DecorationCalls {
  void (*unrefFrame)(void* frame) = nullptr;
  void* (*toplevelOfFrame)(void* frame) = nullptr;
  void* (*userDataOfProxy)(void* proxy) = nullptr;
  const void* (*listenerOfProxy)(void* proxy) = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

// Holds the two libraries, if SDL has loaded them, while a frame is released.
class LoadedLibraries {
 public:
  LoadedLibraries()
      : decor_(dlopen("libdecor-0.so.0", RTLD_LAZY | RTLD_NOLOAD)),
        wayland_(dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD)) {}
  ~LoadedLibraries() {
    if (decor_ != nullptr) dlclose(decor_);
    if (wayland_ != nullptr) dlclose(wayland_);
  }
  LoadedLibraries(const LoadedLibraries&) = delete;
  LoadedLibraries& operator=(const LoadedLibraries&) = delete;

  bool Calls(DecorationCalls* calls) const {
    return decor_ != nullptr && wayland_ != nullptr &&
           Find(decor_, "libdecor_frame_unref", &calls->unrefFrame) &&
           Find(decor_, "libdecor_frame_get_xdg_toplevel", &calls->toplevelOfFrame) &&
           Find(wayland_, "wl_proxy_get_user_data", &calls->userDataOfProxy) &&
           Find(wayland_, "wl_proxy_get_listener", &calls->listenerOfProxy);
  }

 private:
  void* decor_;
  void* wayland_;
};

// The same loaded object (library) holds both addresses.
bool SameLibrary(const void* first, const void* second) {
  Dl_info a{};
  Dl_info b{};
  return dladdr(first, &a) != 0 && dladdr(second, &b) != 0 && a.dli_fbase != nullptr &&
         a.dli_fbase == b.dli_fbase;
}

// The libdecor frame that owns this toplevel; null where the toplevel is not
// libdecor's (SDL's own xdg-shell toplevel, where the compositor draws title bars).
// libdecor listens to the toplevel it makes with the frame as the listener's data.
void* FrameOwning(const DecorationCalls& calls, void* toplevel) {
  const void* listener = calls.listenerOfProxy(toplevel);
  if (listener == nullptr ||
      !SameLibrary(listener, reinterpret_cast<const void*>(calls.unrefFrame))) {
    return nullptr;
  }
  void* frame = calls.userDataOfProxy(toplevel);
  if (frame == nullptr || calls.toplevelOfFrame(frame) != toplevel) return nullptr;
  return frame;
}

}  // namespace

void user32sdl::ReleaseTitleBarFrame(SDL_Window* window) {
  if (window == nullptr || !SdlKeepsTitleBarFrames()) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  // Hidden, SDL leaves the frame alone from here to the end of the window.
  SDL_HideWindow(window);
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0) return;
  // A toplevel still there belongs to the frame SDL keeps; a window never shown has
  // none, nor has one whose frame (or SDL's own toplevel) went as it was hidden.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.info.wl.xdg_toplevel == nullptr) return;
  LoadedLibraries libraries;
  DecorationCalls calls;
  if (!libraries.Calls(&calls)) return;
  void* frame = FrameOwning(calls, info.info.wl.xdg_toplevel);
  if (frame != nullptr) calls.unrefFrame(frame);
}

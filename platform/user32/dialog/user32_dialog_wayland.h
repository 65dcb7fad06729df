// The message box's picture on native Wayland, where SDL has no window surface to
// draw into: shown in the SDL window's own Wayland surface.
#pragma once

#include <SDL_video.h>

#include <memory>
#include <vector>

struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

namespace user32sdl {

class WaylandPicture {
 public:
  struct Buffer;

  WaylandPicture();
  ~WaylandPicture();
  WaylandPicture(const WaylandPicture&) = delete;
  WaylandPicture& operator=(const WaylandPicture&) = delete;

  // False where the window is not a Wayland one, or its compositor shares no memory.
  // Once shown, the window is to be destroyed before this.
  bool Open(SDL_Window* window);
  // The whole surface, from an ARGB8888 picture of the window's size in pixels.
  bool Show(SDL_Surface* picture);

 private:
  Buffer* FreeBuffer(int width, int height);
  static void Free(Buffer* buffer);

  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  wl_shm* shm_ = nullptr;
  std::vector<std::unique_ptr<Buffer>> buffers_;
};

}  // namespace user32sdl

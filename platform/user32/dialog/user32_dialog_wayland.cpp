// Implements WaylandPicture: the message box's pixels shown in its SDL window's own
// Wayland surface, in shared-memory buffers of ours.
//
// SDL 2's Wayland driver has no window surface of its own (no software framebuffer):
// SDL_GetWindowSurface there is a texture drawn by an SDL renderer, whose OpenGL
// context SDL makes current on this thread, the device's context no longer; with that
// turned off, as the box turns it off, there is no surface at all, and the box could
// not be shown. SDL 3 under sdl2-compat is the same. The box is a plain picture: here
// it goes to the compositor as wl_shm buffers attached to the surface SDL made (and
// gave its role, its libdecor frame, its buffer scale), on an event queue of our own
// so that nothing of ours runs in SDL's dispatch. Buffers are kept until the
// compositor lets go of them. Not implemented: partial damage (the box is small).
#include "platform/user32/dialog/user32_dialog_wayland.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <climits>
#include <cstring>

namespace user32sdl {

struct WaylandPicture::Buffer {
  wl_buffer* buffer = nullptr;
  void* pixels = MAP_FAILED;
  size_t bytes = 0;
  int width = 0;
  int height = 0;
  bool busy = false;  // attached and not yet released by the compositor
};

namespace {

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* shm = static_cast<wl_shm**>(data);
  if (*shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
    *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

void OnRelease(void* data, wl_buffer*) { static_cast<WaylandPicture::Buffer*>(data)->busy = false; }

const wl_buffer_listener kBufferListener = {OnRelease};

}  // namespace

WaylandPicture::WaylandPicture() = default;

WaylandPicture::~WaylandPicture() {
  for (const std::unique_ptr<Buffer>& buffer : buffers_) Free(buffer.get());
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
  if (display_ != nullptr) wl_display_flush(display_);
}

bool WaylandPicture::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
      info.info.wl.display == nullptr || info.info.wl.surface == nullptr) {
    return false;
  }
  display_ = info.info.wl.display;
  surface_ = info.info.wl.surface;
  queue_ = wl_display_create_queue(display_);
  if (queue_ == nullptr) return false;
  // The registry on our queue: the globals it announces reach our listener only.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (wrapper == nullptr) return false;
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  if (registry == nullptr) return false;
  wl_registry_add_listener(registry, &kRegistryListener, &shm_);
  const bool answered = wl_display_roundtrip_queue(display_, queue_) >= 0;
  wl_registry_destroy(registry);
  return answered && shm_ != nullptr;
}

WaylandPicture::Buffer* WaylandPicture::FreeBuffer(int width, int height) {
  wl_display_dispatch_queue_pending(display_, queue_);  // the releases that came
  for (const std::unique_ptr<Buffer>& buffer : buffers_) {
    if (!buffer->busy && buffer->width == width && buffer->height == height) return buffer.get();
  }
  auto made = std::make_unique<Buffer>();
  made->width = width;
  made->height = height;
  made->bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  const int fd = memfd_create("velmorin-message-box", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(made->bytes)) != 0) {
    close(fd);
    return nullptr;
  }
  made->pixels = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (made->pixels == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(made->bytes));
  made->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  if (made->buffer == nullptr) {
    Free(made.get());
    return nullptr;
  }
  wl_buffer_add_listener(made->buffer, &kBufferListener, made.get());
  buffers_.push_back(std::move(made));
  return buffers_.back().get();
}

void WaylandPicture::Free(Buffer* buffer) {
  if (buffer->buffer != nullptr) wl_buffer_destroy(buffer->buffer);
  if (buffer->pixels != MAP_FAILED) munmap(buffer->pixels, buffer->bytes);
  buffer->buffer = nullptr;
  buffer->pixels = MAP_FAILED;
}

bool WaylandPicture::Show(SDL_Surface* picture) {
  if (shm_ == nullptr || picture == nullptr || picture->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  Buffer* buffer = FreeBuffer(picture->w, picture->h);
  if (buffer == nullptr) return false;
  // XRGB8888 in memory is ARGB8888's packed pixel: rows copied as they are.
  const int row = picture->w * 4;
  for (int y = 0; y < picture->h; ++y) {
    std::memcpy(static_cast<char*>(buffer->pixels) + static_cast<size_t>(y) * row,
                static_cast<const char*>(picture->pixels) + static_cast<size_t>(y) * picture->pitch, row);
  }
  buffer->busy = true;
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(surface_);
  return wl_display_flush(display_) >= 0;
}

}  // namespace user32sdl

// The screen as the display shows it, for GetFrontBuffer: on X11 the root window
// read with XGetImage (other windows included), on SDL's own connection so that
// it comes after the frames already swapped. Other platforms report the screen as
// unreadable and the device keeps its own copy of its last frame instead.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/d3d8_objects.h"

namespace d3dgl {
namespace {

Display* X11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// One pixel of the image as 8-bit channel values, whatever the visual's masks.
uint32_t ToArgb(unsigned long pixel, const XImage& image) {
  auto channel = [pixel](unsigned long mask) -> uint32_t {
    if (!mask) return 0;
    const unsigned long value = (pixel & mask) >> ShiftOf(mask);
    const unsigned long top = mask >> ShiftOf(mask);
    return static_cast<uint32_t>(value * 255 / top);
  };
  return 0xff000000u | channel(image.red_mask) << 16 | channel(image.green_mask) << 8 |
         channel(image.blue_mask);
}

void ConvertRows(XImage* image, int width, int height, uint8_t* dst, int dstPitch) {
  const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
                     image->green_mask == 0xff00 && image->blue_mask == 0xff &&
                     image->byte_order == LSBFirst;
  for (int y = 0; y < height; ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(y) * dstPitch);
    if (plain) {
      const uint32_t* in = reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
      for (int x = 0; x < width; ++x) out[x] = in[x] | 0xff000000u;
    } else {
      for (int x = 0; x < width; ++x) out[x] = ToArgb(XGetPixel(image, x, y), *image);
    }
  }
}

}  // namespace

bool ScreenReadable(SDL_Window* window) { return X11DisplayOf(window) != nullptr; }

bool ReadScreen(SDL_Window* window, int width, int height, uint8_t* dst, int dstPitch) {
  Display* display = X11DisplayOf(window);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, root, &attributes)) return false;
  const int w = std::min(width, attributes.width), h = std::min(height, attributes.height);
  if (w <= 0 || h <= 0) return true;
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return false;
  ConvertRows(image, w, h, dst, dstPitch);
  XDestroyImage(image);
  return true;
}

}  // namespace d3dgl

// The screen as the display shows it, for GetFrontBuffer: on X11 the root window
// (other windows included), on SDL's own connection so that it comes after the
// frames already swapped. Read through MIT-SHM into a segment kept from one capture
// to the next (no copy through the socket, no fresh buffer), with XGetImage where
// the server has no shared memory for us. A server whose root holds no picture
// (rootless Xwayland: reading it fails with BadMatch) and other platforms than X11
// report the screen as unreadable, and the device keeps its own copy of its last
// frame instead.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

#include "platform/d3d8/d3d8_objects.h"
#include "platform/user32/standin_window.h"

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

// The segment of the last capture and its image, made for one display and size.
struct SharedCapture {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment = {};  // the image refers to it: it lives as long
};
SharedCapture g_shared;
// A display that refused shared memory is read with XGetImage from then on.
Display* g_refusedShm = nullptr;

void DropSharedCapture() {
  if (g_shared.image == nullptr) return;
  XShmDetach(g_shared.display, &g_shared.segment);
  XDestroyImage(g_shared.image);  // the header only: the data is the segment
  shmdt(g_shared.segment.shmaddr);
  g_shared.image = nullptr;
  g_shared.display = nullptr;
}

// The server attaches asynchronously and may refuse (a remote display, another
// user's server): the attach is waited for, and an error means no shared memory.
bool AttachSegment(Display* display, XShmSegmentInfo* segment) {
  XSync(display, False);  // earlier requests' errors are not the attach's
  const StandInXErrorTrap trap;
  const Bool attached = XShmAttach(display, segment);
  return !trap.Caught(display) && attached;
}

bool MakeSharedCapture(Display* display, const XWindowAttributes& root, int w, int h) {
  XShmSegmentInfo& segment = g_shared.segment;
  XImage* image = XShmCreateImage(display, root.visual, static_cast<unsigned>(root.depth), ZPixmap,
                                  nullptr, &segment, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h));
  if (image == nullptr) return false;
  segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height,
                         IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  const bool mapped = segment.shmaddr != reinterpret_cast<char*>(-1);
  const bool attached = mapped && AttachSegment(display, &segment);
  // Marked for removal now: the system frees it once both sides let go, however
  // the process ends.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (mapped) shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  g_shared.display = display;
  g_shared.image = image;
  return true;
}

// The shared image for a capture of w x h on this display; null where the
// server has no shared memory for us.
XImage* SharedImageFor(Display* display, const XWindowAttributes& root, int w, int h) {
  if (g_shared.image != nullptr && g_shared.display == display && g_shared.image->width == w &&
      g_shared.image->height == h)
    return g_shared.image;
  DropSharedCapture();
  if (display == g_refusedShm) return nullptr;
  if (!XShmQueryExtension(display) || !MakeSharedCapture(display, root, w, h)) {
    g_refusedShm = display;
    return nullptr;
  }
  return g_shared.image;
}

bool ReadThroughXGetImage(Display* display, Window root, int x, int y, int w, int h, uint8_t* dst,
                          int dstPitch) {
  XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  ConvertRows(image, w, h, dst, dstPitch);
  XDestroyImage(image);
  return true;
}

}  // namespace

namespace {

// One pixel of the root, read under an error handler: a rootless server refuses it.
bool RootHoldsPicture(Display* display) {
  XSync(display, False);  // earlier requests' errors are not the read's
  const StandInXErrorTrap trap;
  XImage* pixel = XGetImage(display, DefaultRootWindow(display), 0, 0, 1, 1, AllPlanes, ZPixmap);
  const bool refused = trap.Caught(display);
  if (pixel != nullptr) XDestroyImage(pixel);
  return pixel != nullptr && !refused;
}

// The answer for SDL's connection, which lasts as long as SDL video.
Display* g_askedDisplay = nullptr;
bool g_rootReadable = false;

}  // namespace

bool ScreenReadable(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  if (display == nullptr) return false;
  if (display != g_askedDisplay) {
    g_askedDisplay = display;
    g_rootReadable = RootHoldsPicture(display);
  }
  return g_rootReadable;
}

bool ReadScreen(SDL_Window* window, int x, int y, int width, int height, uint8_t* dst,
                int dstPitch, int* readWidth, int* readHeight) {
  *readWidth = *readHeight = 0;
  Display* display = X11DisplayOf(window);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, root, &attributes)) return false;
  if (x < 0 || y < 0) return true;
  const int w = std::min(width, attributes.width - x), h = std::min(height, attributes.height - y);
  if (w <= 0 || h <= 0) return true;
  XImage* shared = SharedImageFor(display, attributes, w, h);
  if (shared != nullptr && XShmGetImage(display, root, shared, x, y, AllPlanes)) {
    ConvertRows(shared, w, h, dst, dstPitch);
  } else if (!ReadThroughXGetImage(display, root, x, y, w, h, dst, dstPitch)) {
    return false;
  }
  *readWidth = w;
  *readHeight = h;
  return true;
}

void ReleaseScreenReader() {
  DropSharedCapture();
  g_askedDisplay = nullptr;
}

}  // namespace d3dgl

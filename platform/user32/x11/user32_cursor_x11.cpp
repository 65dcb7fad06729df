// The hidden cursor on an X11 window, set by the stand-in itself: an empty 1 x 1
// cursor defined on the window. Not implemented: showing it again (SDL defines its own
// cursor on every window when it shows the cursor), other cursor shapes.
#include "platform/user32/user32_internal_sdl.h"
#include "platform/user32/x11/user32_x11_window.h"

void user32sdl::BlankCursorOn(SDL_Window* window) {
  X11Window x;
  if (!GetX11Window(window, &x)) return;
  char nothing = 0;
  Pixmap empty = XCreateBitmapFromData(x.display, x.window, &nothing, 1, 1);
  if (empty == None) return;
  XColor black = {};
  Cursor blank = XCreatePixmapCursor(x.display, empty, empty, &black, &black, 0, 0);
  // The server keeps both while the window uses them.
  XFreePixmap(x.display, empty);
  if (blank == None) return;
  XDefineCursor(x.display, x.window, blank);
  XFreeCursor(x.display, blank);
  XFlush(x.display);
}

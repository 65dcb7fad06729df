/* What the end-to-end suite cannot learn from the stock X tools.
 *
 *   e2e_probe cursor
 *       prints "hidden" when the pointer's current cursor image is fully transparent
 *       (how a hidden SDL cursor looks to XFixes), else "visible".
 *   e2e_probe close WINDOW
 *       sends the window WM_DELETE_WINDOW, as a window manager's close button does:
 *       for window managers that do not take _NET_CLOSE_WINDOW from wmctrl.
 *   e2e_probe gl
 *       makes a GLX context current on a window of its own and prints
 *       "direct|indirect GL_VERSION": whether the server serves the context Mesa's
 *       switches (LIBGL_ALWAYS_INDIRECT) ask for, whatever a program does with it.
 *
 * It works on the display named by DISPLAY.
 */
#include <X11/Xlib.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int CursorImageIsBlank(const XFixesCursorImage* image) {
  const unsigned long count = (unsigned long)image->width * image->height;
  for (unsigned long i = 0; i < count; ++i) {
    if ((image->pixels[i] >> 24) & 0xFF) return 0;
  }
  return 1;
}

static int PrintCursorState(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "e2e_probe: cannot open the display\n");
    return 2;
  }
  int eventBase = 0;
  int errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
    fprintf(stderr, "e2e_probe: the display has no XFIXES\n");
    XCloseDisplay(display);
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) {
    fprintf(stderr, "e2e_probe: no cursor image\n");
    XCloseDisplay(display);
    return 2;
  }
  printf("%s\n", CursorImageIsBlank(image) ? "hidden" : "visible");
  XFree(image);
  XCloseDisplay(display);
  return 0;
}

static int CloseWindow(const char* id) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "e2e_probe: cannot open the display\n");
    return 2;
  }
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = (Window)strtoul(id, NULL, 16);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

static int PrintGlContext(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "e2e_probe: cannot open the display\n");
    return 2;
  }
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
  XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
  if (!visual) {
    fprintf(stderr, "e2e_probe: no GLX visual\n");
    return 2;
  }
  const Window root = RootWindow(display, visual->screen);
  XSetWindowAttributes set;
  memset(&set, 0, sizeof set);
  set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  const Window window = XCreateWindow(display, root, 0, 0, 16, 16, 0, visual->depth, InputOutput,
                                      visual->visual, CWColormap, &set);
  GLXContext context = glXCreateContext(display, visual, NULL, True);
  if (!context || !glXMakeCurrent(display, window, context)) {
    fprintf(stderr, "e2e_probe: no GLX context\n");
    return 2;
  }
  printf("%s %s\n", glXIsDirect(display, context) ? "direct" : "indirect",
         (const char*)glGetString(GL_VERSION));
  glXMakeCurrent(display, None, NULL);
  glXDestroyContext(display, context);
  XDestroyWindow(display, window);
  XFree(visual);
  XCloseDisplay(display);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "cursor") == 0) return PrintCursorState();
  if (argc == 3 && strcmp(argv[1], "close") == 0) return CloseWindow(argv[2]);
  if (argc == 2 && strcmp(argv[1], "gl") == 0) return PrintGlContext();
  fprintf(stderr, "usage: e2e_probe cursor | close WINDOW | gl\n");
  return 2;
}

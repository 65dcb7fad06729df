"""A desktop window of one colour over the whole screen, as a desktop shell's wallpaper
is (_NET_WM_WINDOW_TYPE_DESKTOP: below everything, no title bar, no keyboard), for a
compositor started without its shell, whose screen is otherwise black: the colour the
program clears to, which the checks must tell its frame apart from.

  backdrop.py WIDTH HEIGHT RRGGBB     (on $DISPLAY, until it is stopped)

Xlib through ctypes: the suite's Python has no Xlib binding of its own.
"""

import ctypes
import ctypes.util
import signal
import sys

XA_ATOM = 4
PROP_MODE_REPLACE = 0


def main():
    width, height, colour = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3], 16)
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                         ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                     ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_void_p,
                                     ctypes.c_int]
    xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        print("backdrop: cannot open the display", file=sys.stderr)
        return 1
    window = xlib.XCreateSimpleWindow(display, xlib.XDefaultRootWindow(display), 0, 0, width,
                                      height, 0, 0, colour)
    desktop = ctypes.c_ulong(xlib.XInternAtom(display, b"_NET_WM_WINDOW_TYPE_DESKTOP", 0))
    window_type = xlib.XInternAtom(display, b"_NET_WM_WINDOW_TYPE", 0)
    xlib.XChangeProperty(display, window, window_type, XA_ATOM, 32, PROP_MODE_REPLACE,
                         ctypes.byref(desktop), 1)
    xlib.XMapWindow(display, window)
    xlib.XFlush(display)
    signal.sigwait({signal.SIGTERM, signal.SIGINT})
    return 0


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    sys.exit(main())

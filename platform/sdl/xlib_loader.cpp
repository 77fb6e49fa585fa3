// SPDX-License-Identifier: MIT
// libX11 on demand (on_demand.h): the Xlib functions the SDL backend calls
// beside SDL (the event wait, the box's backdrop, the desktop's scale).
// SDL brings the library with it on X11, so loading it costs nothing more
// there; elsewhere it is never loaded. With no library, no display opens.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include "platform/sdl/on_demand.h"

// The calls that need an open display.
#define TORVANE_XLIB_WITH_DISPLAY(X)                                                                                   \
    X(int, XCloseDisplay, (Display * a0), (a0))                                                                        \
    X(GC, XCreateGC, (Display * a0, Drawable a1, unsigned long a2, XGCValues* a3), (a0, a1, a2, a3))                   \
    X(XImage*, XCreateImage,                                                                                           \
      (Display * a0, Visual * a1, unsigned int a2, int a3, int a4, char* a5, unsigned int a6, unsigned int a7, int a8, \
       int a9),                                                                                                        \
      (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9))                                                                        \
    X(Pixmap, XCreatePixmap, (Display * a0, Drawable a1, unsigned int a2, unsigned int a3, unsigned int a4),           \
      (a0, a1, a2, a3, a4))                                                                                            \
    X(int, XEventsQueued, (Display * a0, int a1), (a0, a1))                                                            \
    X(int, XFillRectangle, (Display * a0, Drawable a1, GC a2, int a3, int a4, unsigned int a5, unsigned int a6),       \
      (a0, a1, a2, a3, a4, a5, a6))                                                                                    \
    X(int, XFlush, (Display * a0), (a0))                                                                               \
    X(int, XFree, (void* a0), (a0))                                                                                    \
    X(int, XFreeGC, (Display * a0, GC a1), (a0, a1))                                                                   \
    X(int, XFreePixmap, (Display * a0, Pixmap a1), (a0, a1))                                                           \
    X(char*, XGetDefault, (Display * a0, const char* a1, const char* a2), (a0, a1, a2))                                \
    X(Status, XGetWindowAttributes, (Display * a0, Window a1, XWindowAttributes * a2), (a0, a1, a2))                   \
    X(int, XGetWindowProperty,                                                                                         \
      (Display * a0, Window a1, Atom a2, long a3, long a4, Bool a5, Atom a6, Atom* a7, int* a8, unsigned long* a9,     \
       unsigned long* a10, unsigned char** a11),                                                                       \
      (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11))                                                              \
    X(Atom, XInternAtom, (Display * a0, const char* a1, Bool a2), (a0, a1, a2))                                        \
    X(int, XPutImage,                                                                                                  \
      (Display * a0, Drawable a1, GC a2, XImage * a3, int a4, int a5, int a6, int a7, unsigned int a8,                 \
       unsigned int a9),                                                                                               \
      (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9))                                                                        \
    X(int, XSetForeground, (Display * a0, GC a1, unsigned long a2), (a0, a1, a2))                                      \
    X(int, XSetWindowBackgroundPixmap, (Display * a0, Window a1, Pixmap a2), (a0, a1, a2))                             \
    X(int, XSync, (Display * a0, Bool a1), (a0, a1))

// The calls that come first.
#define TORVANE_XLIB_FIRST(X)                                    \
    X(Display*, XOpenDisplay, (const char* a0), (a0))            \
    X(XErrorHandler, XSetErrorHandler, (XErrorHandler a0), (a0)) \
    X(XIOErrorHandler, XSetIOErrorHandler, (XIOErrorHandler a0), (a0))

#define TORVANE_XLIB_ALL(X) TORVANE_XLIB_WITH_DISPLAY(X) TORVANE_XLIB_FIRST(X)
TORVANE_ON_DEMAND("libX11.so.6", TORVANE_XLIB_ALL)

extern "C" {

TORVANE_XLIB_WITH_DISPLAY(TORVANE_ON_DEMAND_FORWARD)

Display* XOpenDisplay(const char* name) { return library.Load() ? functions.XOpenDisplay(name) : nullptr; }
XErrorHandler XSetErrorHandler(XErrorHandler handler) {
    return library.Load() ? functions.XSetErrorHandler(handler) : nullptr;
}
XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler) {
    return library.Load() ? functions.XSetIOErrorHandler(handler) : nullptr;
}

}  // extern "C"

// SPDX-License-Identifier: MIT
#include "platform/sdl/x11_backdrop.h"

#include <SDL_syswm.h>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <bit>
#include <vector>

namespace torvane {

void LeaveFrameWithServer(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch) {
#ifdef SDL_VIDEO_DRIVER_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, xwindow, &a)) return;
    // Only for the usual true-colour visual, whose pixels are ours byte for byte.
    const Visual* v = a.visual;
    if ((a.depth != 24 && a.depth != 32) || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
        return;
    XImage* image = XCreateImage(display, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0,
                                 const_cast<char*>(reinterpret_cast<const char*>(pixels)), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, pitch);
    if (!image) return;
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const Pixmap pixmap = XCreatePixmap(display, xwindow, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        static_cast<unsigned>(a.depth));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    image->data = nullptr;  // the pixels are the frame's, not Xlib's to free
    XDestroyImage(image);
    XFreeGC(display, gc);
    XSetWindowBackgroundPixmap(display, xwindow, pixmap);
    XFreePixmap(display, pixmap);  // the server keeps it while the window uses it
    XFlush(display);
#else
    (void)window, (void)pixels, (void)width, (void)height, (void)pitch;
#endif
}

void LeaveFrameWithServer(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                          const FrameScale& scale, int window_w, int window_h) {
    if (scale == FrameScale{} && window_w == width && window_h == height) {
        LeaveFrameWithServer(window, pixels, width, height, pitch);
        return;
    }
    if (window_w <= 0 || window_h <= 0) return;
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(window_w) * window_h, 0xFF000000u);
    ScaleRect(pixels, width, height, pitch, Rect{0, 0, width, height}, scale, shown.data(), window_w, window_h,
              window_w * 4);
    LeaveFrameWithServer(window, shown.data(), window_w, window_h, window_w * 4);
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
#include "platform/sdl/x11_backdrop.h"

#include <SDL_syswm.h>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <bit>
#include <vector>

namespace torvane {

#ifdef SDL_VIDEO_DRIVER_X11
namespace {

// A scaled frame goes to the server a band of rows at a time, through a
// buffer of at most this many bytes: never a copy of the whole window.
constexpr int kBandBytes = 64 * 1024;

// The game window on the X server, when its visual takes our pixels byte for byte.
struct ServerWindow {
    Display* display = nullptr;
    Window window = 0;
    XWindowAttributes attributes{};
};

bool FindServerWindow(SDL_Window* window, ServerWindow& out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    if (!XGetWindowAttributes(out.display, out.window, &out.attributes)) return false;
    // Only for the usual true-colour visual, whose pixels are ours byte for byte.
    const XWindowAttributes& a = out.attributes;
    const Visual* v = a.visual;
    return (a.depth == 24 || a.depth == 32) && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 &&
           v->blue_mask == 0xFF;
}

// Puts a width x height block of pixels (pitch in bytes) at x, y of a pixmap.
void Put(const ServerWindow& w, Pixmap pixmap, GC gc, const std::uint32_t* pixels, int width, int height, int pitch,
         int x, int y) {
    XImage* image = XCreateImage(w.display, w.attributes.visual, static_cast<unsigned>(w.attributes.depth), ZPixmap, 0,
                                 const_cast<char*>(reinterpret_cast<const char*>(pixels)), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, pitch);
    if (!image) return;
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(w.display, pixmap, gc, image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    image->data = nullptr;  // the pixels are the caller's, not Xlib's to free
    XDestroyImage(image);
}

// Makes the window's background a pixmap of window_w x window_h that
// `fill` draws, and lets the server keep it.
template <class Fill>
void SetBackground(const ServerWindow& w, int window_w, int window_h, Fill fill) {
    const Pixmap pixmap = XCreatePixmap(w.display, w.window, static_cast<unsigned>(window_w),
                                        static_cast<unsigned>(window_h), static_cast<unsigned>(w.attributes.depth));
    const GC gc = XCreateGC(w.display, pixmap, 0, nullptr);
    fill(pixmap, gc);
    XFreeGC(w.display, gc);
    XSetWindowBackgroundPixmap(w.display, w.window, pixmap);
    XFreePixmap(w.display, pixmap);  // the server keeps it while the window uses it
    XFlush(w.display);
}

}  // namespace
#endif

void LeaveFrameWithServer(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch) {
#ifdef SDL_VIDEO_DRIVER_X11
    ServerWindow w;
    if (!FindServerWindow(window, w)) return;
    SetBackground(w, width, height,
                  [&](Pixmap pixmap, GC gc) { Put(w, pixmap, gc, pixels, width, height, pitch, 0, 0); });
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
#ifdef SDL_VIDEO_DRIVER_X11
    ServerWindow w;
    if (!FindServerWindow(window, w)) return;
    const Rect shown = ScaledRect(Rect{0, 0, width, height}, scale, window_w, window_h);
    SetBackground(w, window_w, window_h, [&](Pixmap pixmap, GC gc) {
        // Black around the frame, then the frame's blocks a band at a time.
        XSetForeground(w.display, gc, 0);
        XFillRectangle(w.display, pixmap, gc, 0, 0, static_cast<unsigned>(window_w), static_cast<unsigned>(window_h));
        if (shown.empty()) return;
        const int rows = std::clamp(kBandBytes / (shown.w * 4), 1, shown.h);
        std::vector<std::uint32_t> band(static_cast<std::size_t>(shown.w) * rows);
        for (int y = shown.y; y < shown.y + shown.h; y += rows) {
            const int h = std::min(rows, shown.y + shown.h - y);
            // The band's own placing of the frame: its top-left corner is the window's (shown.x, y).
            const FrameScale at{scale.factor, scale.x - shown.x, scale.y - y};
            ScaleRect(pixels, width, height, pitch, Rect{0, 0, width, height}, at, band.data(), shown.w, h,
                      shown.w * 4);
            Put(w, pixmap, gc, band.data(), shown.w, h, shown.w * 4, shown.x, y);
        }
    });
#else
    (void)window, (void)pixels, (void)pitch;
#endif
}

}  // namespace torvane

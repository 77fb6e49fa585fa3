// SPDX-License-Identifier: MIT
#include "platform/sdl/display_scale.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace torvane {
int X11DesktopScale() {
    const char* gdk = std::getenv("GDK_SCALE");
    Display* display = XOpenDisplay(nullptr);
    if (!display) return DesktopScaleFrom(nullptr, gdk);
    // Xlib copies nothing: the string lives in the display's resource database.
    const int scale = DesktopScaleFrom(XGetDefault(display, "Xft", "dpi"), gdk);
    XCloseDisplay(display);
    return scale;
}

int DefaultScale(int frame_w, int frame_h) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return 1;
    const int scale = X11DesktopScale();
    SDL_Rect usable;
    if (scale > 1 && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        return FitScaleToArea(scale, frame_w, frame_h, usable.w, usable.h);
    return scale;
}

int AskedScale(int asked, int frame_w, int frame_h) {
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_Rect usable;
    if (!driver || std::strcmp(driver, "x11") != 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0) return asked;
    const int scale = FitScaleToArea(asked, frame_w, frame_h, usable.w, usable.h);
    if (const std::string line = ScaleLoweredLine(asked, scale); !line.empty())
        std::fprintf(stderr, "%s\n", line.c_str());
    return scale;
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
#include "platform/sdl/display_scale.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace torvane {
namespace {

// A number written plainly in `text`, all of it; nullopt-like false otherwise.
bool ReadNumber(const char* text, double& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    value = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    return end && *end == '\0' && std::isfinite(value);
}

}  // namespace

int DesktopScaleFrom(const char* xft_dpi, const char* gdk_scale) {
    double value = 0;
    if (ReadNumber(xft_dpi, value) && value > 0) return ScaleForDpi(value);
    if (ReadNumber(gdk_scale, value) && value >= 1 && value == std::floor(value))
        return static_cast<int>(std::min<double>(value, kMaxScale));
    return 1;
}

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

}  // namespace torvane

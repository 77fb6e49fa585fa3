// SPDX-License-Identifier: MIT
#pragma once
// Where the game's picture goes on a screen, for every backend. The picture
// is only ever shown at a whole scale: each of its pixels a factor x factor
// block of exactly its colour, never smoothed. A window larger than that
// (fullscreen, a tiling window manager's tile) has the picture centred at
// the largest whole scale that fits, black around it.

#include <cstdint>
#include <string>

#include "ui/render.h"

namespace torvane {

// The whole scales a window can be asked for.
inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 8;

// Where a frame goes in a window's pixels.
struct FrameScale {
    int factor = 1;  // each frame pixel a factor x factor block
    int x = 0;       // the frame's top-left corner in the window's pixels
    int y = 0;
    bool operator==(const FrameScale&) const = default;
};

// The largest whole scale at which a frame_w x frame_h frame fits a window
// of window_w x window_h pixels (1 if even that does not fit), centred;
// an odd pixel left over goes to the right and the bottom.
FrameScale FitFrame(int frame_w, int frame_h, int window_w, int window_h);

// Rectangle `r` of the frame as window pixels, cut to a window_w x window_h
// window (empty when nothing of it shows).
Rect ScaledRect(const Rect& r, const FrameScale& scale, int window_w, int window_h);

// Writes rectangle `r` of a width x height frame (0xAARRGGBB, pitch in
// bytes) into a dst_w x dst_h buffer of the same pixels, scaled and placed
// as `scale` says; what falls outside the buffer is left out.
void ScaleRect(const std::uint32_t* pixels, int width, int height, int pitch, const Rect& r, const FrameScale& scale,
               std::uint32_t* dst, int dst_w, int dst_h, int dst_pitch);

// The scale a desktop's DPI asks for: DPI over 96, rounded half up (144 is
// 2, 120 is 1), from kMinScale to kMaxScale.
int ScaleForDpi(double dpi);

// The desktop's scale as its settings give it: the X resource Xft.dpi over
// 96, rounded (144 dpi is 2), if it is a positive number; else GDK_SCALE if
// it is a whole number of at least 1; else 1. Never more than 8. Either may
// be null (not set).
int DesktopScaleFrom(const char* xft_dpi, const char* gdk_scale);

// The largest scale, at most `scale` and at least 1, at which a frame_w x
// frame_h picture fits into an area_w x area_h area (a display's area left
// free by panels, less the window's frame where it has one).
int FitScaleToArea(int scale, int frame_w, int frame_h, int area_w, int area_h);

// The one rule for a --scale the window would not fit at, on X11 and on
// Windows: the window opens at the largest whole scale that fits the work
// area (FitScaleToArea), and the player is told in one line, which this
// gives ("" when the scale was not lowered).
std::string ScaleLoweredLine(int asked, int scale);

}  // namespace torvane

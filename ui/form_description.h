// SPDX-License-Identifier: MIT
#pragma once
// The form description of Form1: the window's settings and every control with
// the rectangle it is created at. The runtime builds the window from this.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace torvane {

// Form rectangles are stored in twips, as the form designer wrote them.
inline constexpr int kTwipsPerPixel = 15;

struct ImageDescription {
    std::string_view array;  // "usi" or "hito"
    int index;               // element of the control array
    int left, top;           // twips
    int width, height;       // twips
    bool frame;              // holds a frame picture: the one named after it (FramePictureName)
};

// The frame picture a frame image holds is named after it: its array and
// index, "hito3" for hito(3).
std::string FramePictureName(const ImageDescription& image);

struct TimerDescription {
    std::string_view name;
    int interval;  // milliseconds; no Enabled is stored, so the timer is created enabled
};

struct FormDescription {
    std::string_view caption;
    int client_width, client_height;  // twips
    // The client area in pixels, the unit the form's coordinates are in.
    int ScaleWidth() const { return client_width / kTwipsPerPixel; }
    int ScaleHeight() const { return client_height / kTwipsPerPixel; }
    std::array<TimerDescription, 3> timers;
    std::array<ImageDescription, 15> images;
};

const FormDescription& Form1Description();

// The window's background colour as start-up sets it, and the colour every
// frame picture is painted on: the two agree at 16-bit colour depth.
inline constexpr std::uint32_t kPictureBackground = 0xFFFFB552u;

}  // namespace torvane

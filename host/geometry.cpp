// SPDX-License-Identifier: MIT
#include "host/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "host/catalogue.h"

namespace torvane {
namespace {

// A number written plainly in `text`, all of it (blanks after it allowed).
bool ReadNumber(const char* text, double& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    value = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    return end && *end == '\0' && std::isfinite(value);
}

}  // namespace

FrameScale FitFrame(int frame_w, int frame_h, int window_w, int window_h) {
    FrameScale s;
    if (frame_w > 0 && frame_h > 0) s.factor = std::max(1, std::min(window_w / frame_w, window_h / frame_h));
    s.x = std::max(0, (window_w - frame_w * s.factor) / 2);
    s.y = std::max(0, (window_h - frame_h * s.factor) / 2);
    return s;
}

Rect ScaledRect(const Rect& r, const FrameScale& s, int window_w, int window_h) {
    const Rect scaled{s.x + r.x * s.factor, s.y + r.y * s.factor, r.w * s.factor, r.h * s.factor};
    return Intersect(scaled, Rect{0, 0, window_w, window_h});
}

void ScaleRect(const std::uint32_t* pixels, int width, int height, int pitch, const Rect& rect, const FrameScale& s,
               std::uint32_t* dst, int dst_w, int dst_h, int dst_pitch) {
    const Rect r = Intersect(rect, Rect{0, 0, width, height});
    if (r.empty()) return;
    const Rect out = ScaledRect(r, s, dst_w, dst_h);
    if (out.empty()) return;
    const int f = s.factor;
    auto* to = reinterpret_cast<unsigned char*>(dst);
    const auto* from = reinterpret_cast<const unsigned char*>(pixels);
    // Window row `wy` shows frame row (wy - s.y) / f; each frame row is
    // widened once, into the first window row of its block, and the
    // block's other rows are copies of that one.
    int widened_row = -1;
    std::uint32_t* widened = nullptr;
    for (int wy = out.y; wy < out.y + out.h; ++wy) {
        const int fy = (wy - s.y) / f;
        auto* row = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(wy) * dst_pitch) + out.x;
        if (fy == widened_row) {
            std::memcpy(row, widened, static_cast<std::size_t>(out.w) * 4);
            continue;
        }
        const auto* src = reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(fy) * pitch);
        if (f == 1) {
            std::memcpy(row, src + (out.x - s.x), static_cast<std::size_t>(out.w) * 4);
        } else {
            for (int i = 0, wx = out.x; i < out.w; ++i, ++wx) row[i] = src[(wx - s.x) / f];
        }
        widened_row = fy;
        widened = row;
    }
}

int ScaleForDpi(double dpi) {
    if (!(dpi > 0)) return kMinScale;
    return static_cast<int>(std::clamp(std::floor(dpi / 96.0 + 0.5), double{kMinScale}, double{kMaxScale}));
}

int DesktopScaleFrom(const char* xft_dpi, const char* gdk_scale) {
    double value = 0;
    if (ReadNumber(xft_dpi, value) && value > 0) return ScaleForDpi(value);
    if (ReadNumber(gdk_scale, value) && value >= 1 && value == std::floor(value))
        return static_cast<int>(std::min<double>(value, kMaxScale));
    return 1;
}

int FitScaleToArea(int scale, int frame_w, int frame_h, int area_w, int area_h) {
    while (scale > kMinScale && (frame_w * scale > area_w || frame_h * scale > area_h)) --scale;
    return std::max(scale, kMinScale);
}

}  // namespace torvane

namespace torvane {

std::string ScaleLoweredLine(int asked, int scale) {
    if (scale >= asked) return "";
    return "torvane: " +
           Tr("--scale {asked} does not fit the screen's work area: the window opens at {scale}, the largest scale "
              "that fits",
              {{"asked", std::to_string(asked)}, {"scale", std::to_string(scale)}});
}

}  // namespace torvane

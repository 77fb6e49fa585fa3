// SPDX-License-Identifier: MIT
#include "ui/text_layer.h"

#include <algorithm>
#include <cmath>

#include "ui/font.h"

namespace torvane {

int ToPixel(float coordinate) {
    // The default floating-point rounding mode rounds half to even, as the
    // runtime does wherever a number must become whole.
    const float r = std::nearbyint(coordinate);
    if (!(r > -1e6f)) return -1000000;  // far off the form (or not a number)
    if (r > 1e6f) return 1000000;
    return static_cast<int>(r);
}

TextLayer::TextLayer(int width, int height)
    : width_(width), height_(height), ink_(static_cast<std::size_t>(width) * height, 0) {}

void TextLayer::Print(const PrintedText& text) {
    ++prints_;
    const int x0 = ToPixel(text.x), y0 = ToPixel(text.y);
    const long long width = static_cast<long long>(text.text.size()) * font::kCellWidth;
    // The cells' rectangle, clipped to the form.
    const int cl = std::clamp(x0, 0, width_);
    const int cr = static_cast<int>(std::clamp<long long>(x0 + width, 0, width_));
    const int ct = std::clamp(y0, 0, height_);
    const int cb = std::clamp(y0 + font::kCellHeight, 0, height_);
    if (cl >= cr || ct >= cb) return;
    for (int y = ct; y < cb; ++y) {
        std::uint8_t* row = ink_.data() + static_cast<std::size_t>(y) * width_;
        const int gy = y - y0;
        for (int x = cl; x < cr; ++x) {
            const int offset = x - x0;
            const auto& glyph = font::Glyph(text.text[static_cast<std::size_t>(offset / font::kCellWidth)]);
            row[x] = static_cast<std::uint8_t>((glyph[gy] >> (offset % font::kCellWidth)) & 1u);
        }
    }
    if (right_ <= left_) {
        left_ = cl, right_ = cr, top_ = ct, bottom_ = cb;
    } else {
        left_ = std::min(left_, cl), right_ = std::max(right_, cr);
        top_ = std::min(top_, ct), bottom_ = std::max(bottom_, cb);
    }
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
#include "ui/render.h"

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
    : width_(width), height_(height), ink_(static_cast<std::size_t>(width) * height, 0) {
    Clear();
}

void TextLayer::Clear() {
    std::fill(ink_.begin(), ink_.end(), std::uint8_t{0});
    left_ = top_ = 0;
    right_ = bottom_ = 0;
}

void TextLayer::Print(const PrintedText& text) {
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

Rect Intersect(const Rect& r, const Rect& bounds) {
    const long long l = std::max<long long>(r.x, bounds.x), t = std::max<long long>(r.y, bounds.y);
    const long long rr = std::min<long long>(static_cast<long long>(r.x) + r.w,
                                             static_cast<long long>(bounds.x) + bounds.w);
    const long long b = std::min<long long>(static_cast<long long>(r.y) + r.h,
                                            static_cast<long long>(bounds.y) + bounds.h);
    if (l >= rr || t >= b) return Rect{};
    return Rect{static_cast<int>(l), static_cast<int>(t), static_cast<int>(rr - l), static_cast<int>(b - t)};
}

void DrawPicture(const Picture& picture, int left, int top, Frame& out) {
    DrawPicture(picture, left, top, out, Rect{0, 0, out.width(), out.height()});
}

void DrawPicture(const Picture& picture, int left, int top, Frame& out, const Rect& clip) {
    // Clip the picture's rectangle; the picture itself is never shifted.
    const Rect r = Intersect(Intersect(Rect{left, top, picture.width, picture.height}, clip),
                             Rect{0, 0, out.width(), out.height()});
    if (r.empty()) return;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const std::uint32_t* src = picture.pixels.data() +
                                   static_cast<std::size_t>(static_cast<long long>(y) - top) *
                                       static_cast<std::size_t>(picture.width) +
                                   static_cast<std::size_t>(static_cast<long long>(r.x) - left);
        std::copy(src, src + r.w, out.row(y) + r.x);
    }
}

Rect ActorRect(const ControlArray& actor) {
    const Image& image = actor.Item(0);
    if (!image.Picture()) return Rect{};  // an image with no picture shows nothing
    return Rect{ToPixel(image.Left()), ToPixel(image.Top()), image.Picture()->width, image.Picture()->height};
}

namespace {
void DrawActor(const ControlArray& actor, Frame& out, const Rect& clip) {
    const Image& image = actor.Item(0);
    if (!image.Picture()) return;
    DrawPicture(*image.Picture(), ToPixel(image.Left()), ToPixel(image.Top()), out, clip);
}
}  // namespace

void RenderScene(const Form& form, const TextLayer& text, Frame& out) {
    RenderScene(form, text, out, Rect{0, 0, out.width(), out.height()});
}

void RenderScene(const Form& form, const TextLayer& text, Frame& out, const Rect& clip) {
    const Rect area = Intersect(clip, Rect{0, 0, out.width(), out.height()});
    if (area.empty()) return;
    const std::uint32_t back = form.BackColor | 0xFF000000u;
    for (int y = area.y; y < area.y + area.h; ++y) std::fill(out.row(y) + area.x, out.row(y) + area.x + area.w, back);

    const Rect ink = Intersect(Rect{text.left(), text.top(), text.right() - text.left(), text.bottom() - text.top()},
                               area);
    for (int y = ink.y; y < ink.y + ink.h; ++y) {
        std::uint32_t* row = out.row(y);
        for (int x = ink.x; x < ink.x + ink.w; ++x)
            if (text.ink(x, y)) row[x] = kForeColor;
    }

    // The karateka is drawn over the bull, so that a landing punch is seen.
    DrawActor(form.usi, out, area);
    DrawActor(form.hito, out, area);
}

}  // namespace torvane

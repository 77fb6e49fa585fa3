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

void DrawPicture(const Picture& picture, int left, int top, Frame& out) {
    // Clip the picture's rectangle to the buffer; the picture is never shifted.
    const long long l = std::max<long long>(left, 0);
    const long long t = std::max<long long>(top, 0);
    const long long r = std::min<long long>(static_cast<long long>(left) + picture.width, out.width());
    const long long b = std::min<long long>(static_cast<long long>(top) + picture.height, out.height());
    if (l >= r || t >= b) return;
    for (long long y = t; y < b; ++y) {
        const std::uint32_t* src = picture.pixels.data() +
                                   static_cast<std::size_t>(y - top) * static_cast<std::size_t>(picture.width) +
                                   static_cast<std::size_t>(l - left);
        std::copy(src, src + (r - l), out.row(static_cast<int>(y)) + l);
    }
}

namespace {
void DrawActor(const ControlArray& actor, Frame& out) {
    const Image& image = actor.Item(0);
    if (!image.Picture()) return;  // an image with no picture shows nothing
    DrawPicture(*image.Picture(), ToPixel(image.Left()), ToPixel(image.Top()), out);
}
}  // namespace

void RenderScene(const Form& form, const TextLayer& text, Frame& out) {
    const std::uint32_t back = form.BackColor | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) std::fill(out.row(y), out.row(y) + out.width(), back);

    const int right = std::min(text.right(), out.width()), bottom = std::min(text.bottom(), out.height());
    for (int y = text.top(); y < bottom; ++y) {
        std::uint32_t* row = out.row(y);
        for (int x = text.left(); x < right; ++x)
            if (text.ink(x, y)) row[x] = kForeColor;
    }

    // The karateka is drawn over the bull, so that a landing punch is seen.
    DrawActor(form.usi, out);
    DrawActor(form.hito, out);
}

}  // namespace torvane

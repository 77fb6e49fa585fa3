// SPDX-License-Identifier: MIT
#include "ui/render.h"

#include <algorithm>

namespace torvane {

Rect Intersect(const Rect& r, const Rect& bounds) {
    const long long l = std::max<long long>(r.x, bounds.x), t = std::max<long long>(r.y, bounds.y);
    const long long rr = std::min<long long>(static_cast<long long>(r.x) + r.w,
                                             static_cast<long long>(bounds.x) + bounds.w);
    const long long b = std::min<long long>(static_cast<long long>(r.y) + r.h,
                                            static_cast<long long>(bounds.y) + bounds.h);
    if (l >= rr || t >= b) return Rect{};
    return Rect{static_cast<int>(l), static_cast<int>(t), static_cast<int>(rr - l), static_cast<int>(b - t)};
}

void DrawPicture(const Picture& picture, int left, int top, Canvas& out) {
    DrawPicture(picture, left, top, out, Rect{0, 0, out.width(), out.height()});
}

void DrawPicture(const Picture& picture, int left, int top, Canvas& out, const Rect& clip) {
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
void DrawActor(const ControlArray& actor, Canvas& out, const Rect& clip) {
    const Image& image = actor.Item(0);
    if (!image.Picture()) return;
    DrawPicture(*image.Picture(), ToPixel(image.Left()), ToPixel(image.Top()), out, clip);
}
}  // namespace

Rect TextRect(const TextLayer& text) {
    return Rect{text.left(), text.top(), text.right() - text.left(), text.bottom() - text.top()};
}

void RenderScene(const Form& form, Canvas& out) { RenderScene(form, out, Rect{0, 0, out.width(), out.height()}); }

void RenderScene(const Form& form, Canvas& out, const Rect& clip) {
    const Rect area = Intersect(clip, Rect{0, 0, out.width(), out.height()});
    if (area.empty()) return;
    const std::uint32_t back = form.BackColor | 0xFF000000u;
    for (int y = area.y; y < area.y + area.h; ++y) std::fill(out.row(y) + area.x, out.row(y) + area.x + area.w, back);

    const TextLayer& text = form.text();
    const Rect ink = Intersect(TextRect(text), area);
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

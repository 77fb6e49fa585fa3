#include "platform/sdl/present.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace torvane {

FrameScale FitFrame(int frame_w, int frame_h, int window_w, int window_h) {
    FrameScale s;
    if (frame_w > 0 && frame_h > 0) s.factor = std::max(1, std::min(window_w / frame_w, window_h / frame_h));
    s.x = std::max(0, (window_w - frame_w * s.factor) / 2);
    s.y = std::max(0, (window_h - frame_h * s.factor) / 2);
    return s;
}

void WindowPixelSize(SDL_Window* window, int& width, int& height) {
    SDL_GetWindowSizeInPixels(window, &width, &height);
}

namespace {

// Rectangle `r` of the frame as window pixels, cut to a dst_w x dst_h window.
bool ScaledBounds(const SDL_Rect& r, const FrameScale& s, int dst_w, int dst_h, SDL_Rect& out) {
    const SDL_Rect scaled{s.x + r.x * s.factor, s.y + r.y * s.factor, r.w * s.factor, r.h * s.factor};
    const SDL_Rect window{0, 0, dst_w, dst_h};
    return SDL_IntersectRect(&scaled, &window, &out) == SDL_TRUE;
}

}  // namespace

void ScaleRect(const std::uint32_t* pixels, int width, int height, int pitch, const SDL_Rect& rect,
               const FrameScale& s, std::uint32_t* dst, int dst_w, int dst_h, int dst_pitch) {
    const SDL_Rect frame{0, 0, width, height};
    SDL_Rect r;
    if (!SDL_IntersectRect(&rect, &frame, &r)) return;
    SDL_Rect out;
    if (!ScaledBounds(r, s, dst_w, dst_h, out)) return;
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

namespace {

// The usual X11 visual and SDL's own Wayland surface: our pixels byte for byte.
bool SameBytes(const SDL_Surface* surface) {
    const Uint32 format = surface->format->format;
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

// Writes each rectangle (in window pixels, already cut to the surface) of a
// window-sized ARGB picture `draw` produces into the surface, and shows them.
template <class Draw>
bool WriteAndShow(SDL_Window* window, SDL_Surface* surface, const std::vector<SDL_Rect>& shown, Draw draw) {
    if (shown.empty()) return true;
    const bool lock = SDL_MUSTLOCK(surface);
    if (lock && SDL_LockSurface(surface) != 0) return false;
    if (SameBytes(surface)) {
        draw(static_cast<std::uint32_t*>(surface->pixels), surface->pitch);
    } else {
        // Another visual: draw in our format, then convert what was drawn.
        std::vector<std::uint32_t> buffer(static_cast<std::size_t>(surface->w) * surface->h);
        draw(buffer.data(), surface->w * 4);
        for (const SDL_Rect& r : shown) {
            const auto* src = reinterpret_cast<const unsigned char*>(buffer.data()) +
                              (static_cast<std::ptrdiff_t>(r.y) * surface->w + r.x) * 4;
            auto* dst = static_cast<unsigned char*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                        r.x * surface->format->BytesPerPixel;
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, src, surface->w * 4, surface->format->format, dst,
                              surface->pitch);
        }
    }
    if (lock) SDL_UnlockSurface(surface);
    return SDL_UpdateWindowSurfaceRects(window, shown.data(), static_cast<int>(shown.size())) == 0;
}

}  // namespace

bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch) {
    const SDL_Rect all{0, 0, width, height};
    return PresentPixels(window, pixels, width, height, pitch, &all, 1);
}

bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                   const SDL_Rect* rects, int count) {
    return PresentPixels(window, pixels, width, height, pitch, rects, count, FrameScale{});
}

bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                   const SDL_Rect* rects, int count, const FrameScale& scale) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    const SDL_Rect frame{0, 0, width, height};
    std::vector<SDL_Rect> inside, shown;
    for (int i = 0; i < count; ++i) {
        SDL_Rect r, out;
        if (!SDL_IntersectRect(&rects[i], &frame, &r) || !ScaledBounds(r, scale, surface->w, surface->h, out))
            continue;
        inside.push_back(r);
        shown.push_back(out);
    }
    return WriteAndShow(window, surface, shown, [&](std::uint32_t* dst, int dst_pitch) {
        for (const SDL_Rect& r : inside) ScaleRect(pixels, width, height, pitch, r, scale, dst, surface->w, surface->h, dst_pitch);
    });
}

bool PresentWholeWindow(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                        const FrameScale& scale) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    const std::vector<SDL_Rect> all{SDL_Rect{0, 0, surface->w, surface->h}};
    return WriteAndShow(window, surface, all, [&](std::uint32_t* dst, int dst_pitch) {
        auto* bytes = reinterpret_cast<unsigned char*>(dst);
        for (int y = 0; y < surface->h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bytes + static_cast<std::ptrdiff_t>(y) * dst_pitch);
            std::fill(row, row + surface->w, 0xFF000000u);
        }
        ScaleRect(pixels, width, height, pitch, SDL_Rect{0, 0, width, height}, scale, dst, surface->w, surface->h,
                  dst_pitch);
    });
}

}  // namespace torvane

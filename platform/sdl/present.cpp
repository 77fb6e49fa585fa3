// SPDX-License-Identifier: MIT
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

namespace {

// Rectangle `r` of the frame as window pixels, cut to a dst_w x dst_h window.
bool ScaledBounds(const SDL_Rect& r, const FrameScale& s, int dst_w, int dst_h, SDL_Rect& out) {
    const SDL_Rect scaled{s.x + r.x * s.factor, s.y + r.y * s.factor, r.w * s.factor, r.h * s.factor};
    const SDL_Rect window{0, 0, dst_w, dst_h};
    return SDL_IntersectRect(&scaled, &window, &out) == SDL_TRUE;
}

}  // namespace

void ScaleRect(const std::uint32_t* pixels, int width, int height, int pitch, const SDL_Rect& rect, const FrameScale& s,
               std::uint32_t* dst, int dst_w, int dst_h, int dst_pitch) {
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

// The usual X11 visual: our pixels byte for byte.
bool SameBytes(const SDL_Surface* surface) {
    const Uint32 format = surface->format->format;
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

// Wayland has no native framebuffer, and the surface SDL would make up for
// it there is as large as the window's size in the compositor's units, not
// in its pixels: a high-DPI window's pixels would be smoothed out again. So
// there the window gets a renderer, and a texture of its own pixels that
// only the changed rectangles are written to.
struct RendererTarget {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;  // what the texture holds, ARGB

    ~RendererTarget() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
    }
};

constexpr const char* kTargetKey = "torvane-present";

bool NeedsRenderer() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "wayland") == 0;
}

// The window's renderer target, made or resized to the window's pixels.
RendererTarget* RendererFor(SDL_Window* window) {
    auto* target = static_cast<RendererTarget*>(SDL_GetWindowData(window, kTargetKey));
    if (!target) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) return nullptr;
        target = new RendererTarget;
        target->renderer = renderer;
        SDL_SetWindowData(window, kTargetKey, target);
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(target->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    if (w != target->w || h != target->h || !target->texture) {
        if (target->texture) SDL_DestroyTexture(target->texture);
        target->texture = SDL_CreateTexture(target->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w,
                                            h);
        if (!target->texture) return nullptr;
        target->w = w;
        target->h = h;
        target->pixels.assign(static_cast<std::size_t>(w) * h, 0xFF000000u);
    }
    return target;
}

// The size of what a present writes to, in the window's pixels.
bool TargetSize(SDL_Window* window, int& w, int& h) {
    if (NeedsRenderer()) {
        RendererTarget* target = RendererFor(window);
        if (!target) return false;
        w = target->w;
        h = target->h;
        return true;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    w = surface->w;
    h = surface->h;
    return true;
}

// Lets `draw` write a window-sized ARGB picture, of which it changes only
// the rectangles `shown` (in window pixels, inside the window), and shows
// them.
template <class Draw>
bool WriteAndShow(SDL_Window* window, const std::vector<SDL_Rect>& shown, Draw draw) {
    if (shown.empty()) return true;
    if (NeedsRenderer()) {
        RendererTarget* target = RendererFor(window);
        if (!target) return false;
        draw(target->pixels.data(), target->w * 4);
        for (const SDL_Rect& r : shown)
            SDL_UpdateTexture(target->texture, &r,
                              target->pixels.data() + static_cast<std::ptrdiff_t>(r.y) * target->w + r.x,
                              target->w * 4);
        // A renderer's back buffer holds nothing once shown: all of it each time.
        SDL_RenderCopy(target->renderer, target->texture, nullptr, nullptr);
        SDL_RenderPresent(target->renderer);
        return true;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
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
            auto* dst = static_cast<unsigned char*>(surface->pixels) +
                        static_cast<std::ptrdiff_t>(r.y) * surface->pitch + r.x * surface->format->BytesPerPixel;
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, src, surface->w * 4, surface->format->format, dst,
                              surface->pitch);
        }
    }
    if (lock) SDL_UnlockSurface(surface);
    return SDL_UpdateWindowSurfaceRects(window, shown.data(), static_cast<int>(shown.size())) == 0;
}

}  // namespace

void WindowPixelSize(SDL_Window* window, int& width, int& height) {
    if (!TargetSize(window, width, height)) SDL_GetWindowSizeInPixels(window, &width, &height);
}

void ForgetWindow(SDL_Window* window) {
    delete static_cast<RendererTarget*>(SDL_SetWindowData(window, kTargetKey, nullptr));
}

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
    int w = 0, h = 0;
    if (!TargetSize(window, w, h)) return false;
    const SDL_Rect frame{0, 0, width, height};
    std::vector<SDL_Rect> inside, shown;
    for (int i = 0; i < count; ++i) {
        SDL_Rect r, out;
        if (!SDL_IntersectRect(&rects[i], &frame, &r) || !ScaledBounds(r, scale, w, h, out)) continue;
        inside.push_back(r);
        shown.push_back(out);
    }
    return WriteAndShow(window, shown, [&](std::uint32_t* dst, int dst_pitch) {
        for (const SDL_Rect& r : inside) ScaleRect(pixels, width, height, pitch, r, scale, dst, w, h, dst_pitch);
    });
}

bool PresentWholeWindow(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                        const FrameScale& scale) {
    int w = 0, h = 0;
    if (!TargetSize(window, w, h)) return false;
    const std::vector<SDL_Rect> all{SDL_Rect{0, 0, w, h}};
    return WriteAndShow(window, all, [&](std::uint32_t* dst, int dst_pitch) {
        auto* bytes = reinterpret_cast<unsigned char*>(dst);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bytes + static_cast<std::ptrdiff_t>(y) * dst_pitch);
            std::fill(row, row + w, 0xFF000000u);
        }
        ScaleRect(pixels, width, height, pitch, SDL_Rect{0, 0, width, height}, scale, dst, w, h, dst_pitch);
    });
}

}  // namespace torvane

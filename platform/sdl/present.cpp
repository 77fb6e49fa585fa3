// SPDX-License-Identifier: MIT
#include "platform/sdl/present.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace torvane {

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
    const Rect frame{0, 0, width, height};
    std::vector<Rect> inside;
    std::vector<SDL_Rect> shown;
    for (int i = 0; i < count; ++i) {
        const Rect r = Intersect(Rect{rects[i].x, rects[i].y, rects[i].w, rects[i].h}, frame);
        if (r.empty()) continue;
        const Rect out = ScaledRect(r, scale, w, h);
        if (out.empty()) continue;
        inside.push_back(r);
        shown.push_back(SDL_Rect{out.x, out.y, out.w, out.h});
    }
    return WriteAndShow(window, shown, [&](std::uint32_t* dst, int dst_pitch) {
        for (const Rect& r : inside) ScaleRect(pixels, width, height, pitch, r, scale, dst, w, h, dst_pitch);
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
        ScaleRect(pixels, width, height, pitch, Rect{0, 0, width, height}, scale, dst, w, h, dst_pitch);
    });
}

}  // namespace torvane

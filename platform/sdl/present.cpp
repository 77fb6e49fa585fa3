#include "platform/sdl/present.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace torvane {

bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch) {
    const SDL_Rect all{0, 0, width, height};
    return PresentPixels(window, pixels, width, height, pitch, &all, 1);
}

bool PresentPixels(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                   const SDL_Rect* rects, int count) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    const SDL_Rect bounds{0, 0, std::min(surface->w, width), std::min(surface->h, height)};
    std::vector<SDL_Rect> shown;
    const bool lock = SDL_MUSTLOCK(surface);
    if (lock && SDL_LockSurface(surface) != 0) return false;
    const Uint32 format = surface->format->format;
    const auto* src = reinterpret_cast<const unsigned char*>(pixels);
    auto* dst = static_cast<unsigned char*>(surface->pixels);
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&rects[i], &bounds, &r)) continue;
        shown.push_back(r);
        const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(r.y) * pitch + r.x * 4;
        const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(r.y) * surface->pitch + r.x * 4;
        if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
            // The usual X11 visual: the same bytes, so a plain copy per row.
            for (int y = 0; y < r.h; ++y)
                std::memcpy(dst + to + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                            src + from + static_cast<std::ptrdiff_t>(y) * pitch, static_cast<std::size_t>(r.w) * 4);
        } else {
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, src + from, pitch, format,
                              dst + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                                  r.x * surface->format->BytesPerPixel,
                              surface->pitch);
        }
    }
    if (lock) SDL_UnlockSurface(surface);
    if (shown.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window, shown.data(), static_cast<int>(shown.size())) == 0;
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
#include "ui/frame_pictures.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

// stb_image, PNG only, decoding from memory; its functions stay private to
// this file so nothing else in the program can clash with them.
// Its allocations are watched: some of its failures give no reason, and
// one that ran out of memory must say so.
namespace {
bool stb_out_of_memory = false;
void* StbMalloc(std::size_t size) {
    void* p = std::malloc(size);
    if (!p) stb_out_of_memory = true;
    return p;
}
void* StbRealloc(void* old, std::size_t size) {
    void* p = std::realloc(old, size);
    if (!p && size > 0) stb_out_of_memory = true;
    return p;
}
}  // namespace
#define STBI_MALLOC(size) StbMalloc(size)
#define STBI_REALLOC(p, size) StbRealloc(p, size)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace torvane {

// Written at build time by assets/embed_pictures.cmake from the committed PNG files
// and its list of frames.
std::span<const unsigned char> EmbeddedPng(std::string_view name);
std::span<const std::string_view> EmbeddedFrameNames();

namespace {

// Lets a unique_ptr own stb_image's buffer, so it is released by the matching function even when
// creating or sizing the Picture throws.
struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

PictureRef DecodePngPicture(std::span<const unsigned char> png) {
    if (png.empty() || png.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::runtime_error("picture: no PNG data to decode");
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stb_out_of_memory = false;
    std::unique_ptr<stbi_uc, StbFree> rgba(
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4));
    if (!rgba) {
        // stb_image gives no reason for some failures (an allocation among them).
        const char* reason = stbi_failure_reason();
        if (stb_out_of_memory || (reason && std::string_view(reason) == "outofmem")) throw std::bad_alloc();
        throw std::runtime_error(std::string("picture: PNG does not decode: ") +
                                 (reason ? reason : "out of memory or unreadable data"));
    }
    auto picture = std::make_shared<Picture>();
    picture->width = width;
    picture->height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture->pixels.resize(count);
    const stbi_uc* p = rgba.get();
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        picture->pixels[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) |
                             std::uint32_t{p[2]};
    }
    return picture;
}

std::span<const std::string_view> FrameNames() { return EmbeddedFrameNames(); }

namespace {

// Checks the name against the frame list before the lookup, so both frame functions reject an
// unknown name with the same exception.
std::span<const unsigned char> FramePng(std::string_view name) {
    const auto frames = FrameNames();
    if (std::find(frames.begin(), frames.end(), name) == frames.end()) {
        throw std::invalid_argument("picture: no frame called \"" + std::string(name) + "\"");
    }
    return EmbeddedPng(name);
}

}  // namespace

PictureRef DecodeFramePicture(std::string_view name) { return DecodePngPicture(FramePng(name)); }

PictureSize FramePictureSize(std::string_view name) {
    const std::span<const unsigned char> png = FramePng(name);
    PictureSize size;
    int channels = 0;
    // Only the header is parsed, so damage in the pixel data goes unnoticed here and shows up when
    // DecodeFramePicture runs.
    if (png.empty() || png.size() > static_cast<std::size_t>(INT_MAX) ||
        !stbi_info_from_memory(png.data(), static_cast<int>(png.size()), &size.width, &size.height, &channels)) {
        throw std::runtime_error("picture: no PNG header in frame \"" + std::string(name) + "\"");
    }
    return size;
}

// Goes straight to EmbeddedPng, without the frame-list check that FramePng makes.
PictureRef DecodeIconPicture() { return DecodePngPicture(EmbeddedPng("icon")); }

}  // namespace torvane

// SPDX-License-Identifier: MIT
// dump-picture NAME: writes a decoded frame picture ("icon" for the window
// icon) to standard output as "WIDTH HEIGHT\n" and then raw RGBA bytes, so
// the window tests can compare the screen with the game's own pictures.

#include <cstdio>
#include <exception>
#include <string_view>

#include "ui/frame_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dump-picture NAME\n");
        return 2;
    }
    try {
        const std::string_view name = argv[1];
        const torvane::PictureRef p = name == "icon" ? torvane::DecodeIconPicture() : torvane::DecodeFramePicture(name);
        std::printf("%d %d\n", p->width, p->height);
        for (const std::uint32_t px : p->pixels) {
            const unsigned char rgba[4] = {static_cast<unsigned char>(px >> 16), static_cast<unsigned char>(px >> 8),
                                           static_cast<unsigned char>(px), static_cast<unsigned char>(px >> 24)};
            std::fwrite(rgba, 1, 4, stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dump-picture: %s\n", e.what());
        return 1;
    }
    return 0;
}

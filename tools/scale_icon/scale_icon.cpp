// SPDX-License-Identifier: MIT
// Makes the larger copies of the program icon for the desktop's icon theme.
//
//   torvane-scale-icon <in.png> <side> <factor> <out.png>
//
// <in.png> must be a square picture <side> pixels wide; <out.png> is that
// picture <factor> times as large, each source pixel becoming a block of
// factor x factor identical pixels (nearest neighbour, so the pixel art stays
// sharp). The colour and alpha of every pixel are kept exactly.

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

bool parse_count(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out > 0 && out <= 1024;
}

}  // namespace

int main(int argc, char** argv) {
    int side = 0;
    int factor = 0;
    if (argc != 5 || !parse_count(argv[2], side) || !parse_count(argv[3], factor)) {
        std::fprintf(stderr, "usage: torvane-scale-icon <in.png> <side> <factor> <out.png>\n");
        return 2;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* src = stbi_load(argv[1], &w, &h, &channels, 4);
    if (src == nullptr) {
        std::fprintf(stderr, "torvane-scale-icon: cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    if (w != side || h != side) {
        std::fprintf(stderr, "torvane-scale-icon: %s is %dx%d, expected %dx%d\n", argv[1], w, h, side, side);
        stbi_image_free(src);
        return 1;
    }
    const int out_side = side * factor;
    std::vector<stbi_uc> out(static_cast<size_t>(out_side) * out_side * 4);
    for (int y = 0; y < out_side; ++y) {
        for (int x = 0; x < out_side; ++x) {
            const stbi_uc* from = src + (static_cast<size_t>(y / factor) * side + x / factor) * 4;
            stbi_uc* to = out.data() + (static_cast<size_t>(y) * out_side + x) * 4;
            for (int c = 0; c < 4; ++c) to[c] = from[c];
        }
    }
    stbi_image_free(src);
    if (!stbi_write_png(argv[4], out_side, out_side, 4, out.data(), out_side * 4)) {
        std::fprintf(stderr, "torvane-scale-icon: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}

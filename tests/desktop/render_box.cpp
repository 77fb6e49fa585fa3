// SPDX-License-Identifier: MIT
// render-box: the platform-free picture of the message box's client area
// for a prompt, as a binary PPM file, for the window tests to compare the
// real box with.
//
//   render-box OUT.ppm PROMPT

#include <cstdio>

#include "ui/message_box.h"

using namespace torvane;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render-box OUT.ppm PROMPT\n");
        return 2;
    }
    const MessageBoxLayout layout(argv[2]);
    Canvas canvas(layout.width(), layout.height());
    layout.Draw(canvas);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", canvas.width(), canvas.height());
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const std::uint32_t p = canvas.at(x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, out);
        }
    return std::fclose(out) == 0 ? 0 : 1;
}

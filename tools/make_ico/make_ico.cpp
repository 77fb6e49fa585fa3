// SPDX-License-Identifier: MIT
// Packs square PNG pictures of the program icon into one Windows icon file.
//
//   torvane-make-ico <out.ico> <in.png>...
//
// Each picture becomes one entry of the icon, in the order given. Pictures
// smaller than 256 pixels are stored as 32-bit device-independent bitmaps
// with their transparency mask (every version of Windows reads those); a
// 256-pixel picture is stored as the PNG file itself, as Windows expects for
// that size. Colour and alpha are kept exactly.

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool ReadFile(const char* path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The icon image as a bitmap: the header, the colour rows bottom-up as
// blue, green, red, alpha, then the mask rows (a set bit is transparent),
// each padded to four bytes.
Bytes Bitmap(const stbi_uc* rgba, int side) {
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(side));
    Put32(out, static_cast<std::uint32_t>(side * 2));  // colour and mask together
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) Put32(out, 0);  // no compression; sizes and palette unused
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) {
            const stbi_uc* p = rgba + (static_cast<std::size_t>(y) * side + x) * 4;
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    const int mask_row = (side + 31) / 32 * 4;
    for (int y = side - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(mask_row), 0);
        for (int x = 0; x < side; ++x)
            if (rgba[(static_cast<std::size_t>(y) * side + x) * 4 + 3] == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: torvane-make-ico <out.ico> <in.png>...\n");
        return 2;
    }
    std::vector<int> sides;
    std::vector<Bytes> images;
    for (int i = 2; i < argc; ++i) {
        Bytes png;
        if (!ReadFile(argv[i], png)) {
            std::fprintf(stderr, "torvane-make-ico: cannot read %s\n", argv[i]);
            return 1;
        }
        int w = 0, h = 0, channels = 0;
        stbi_uc* rgba = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
        if (!rgba) {
            std::fprintf(stderr, "torvane-make-ico: %s: %s\n", argv[i], stbi_failure_reason());
            return 1;
        }
        if (w != h || w > 256) {
            std::fprintf(stderr, "torvane-make-ico: %s is %dx%d, not a square of at most 256\n", argv[i], w, h);
            stbi_image_free(rgba);
            return 1;
        }
        sides.push_back(w);
        images.push_back(w < 256 ? Bitmap(rgba, w) : png);
        stbi_image_free(rgba);
    }
    // The file header, one directory entry per image, then the images.
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);  // an icon
    Put16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto side = static_cast<unsigned char>(sides[i] == 256 ? 0 : sides[i]);  // 0 means 256
        out.insert(out.end(), {side, side, 0, 0});                                     // no palette
        Put16(out, 1);                                                                 // planes
        Put16(out, 32);                                                                // bits per pixel
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file.flush()) {
        std::fprintf(stderr, "torvane-make-ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// SPDX-License-Identifier: MIT
#pragma once
// The game's pictures: the bull's five frames (usi1..usi5), the karateka's
// eight (hito1..hito8) and the window's bull icon, built into the program as
// PNG files and decoded on request.

#include <cstddef>
#include <span>
#include <string_view>

#include "ui/picture.h"

namespace torvane {

// The frame pictures built into the program, by name: "usi1".."usi5",
// "hito1".."hito8". Each is named after the frame image that holds it.
std::span<const std::string_view> FrameNames();

// Decodes the embedded frame picture with that name, one of FrameNames().
// Throws std::invalid_argument for an unknown name, std::runtime_error if the data does not decode.
PictureRef DecodeFramePicture(std::string_view name);

// The width and height of the embedded frame picture with that name, read
// from its PNG header alone, for a backend that shows its first frame before
// it decodes the pictures. Throws as DecodeFramePicture does.
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize FramePictureSize(std::string_view name);

// Decodes the embedded 32x32 bull icon; its transparent pixels have alpha 0.
// Throws std::runtime_error if the data does not decode.
PictureRef DecodeIconPicture();

// Decodes one PNG file held in memory into 0xAARRGGBB pixels.
// Throws std::runtime_error if it does not decode.
PictureRef DecodePngPicture(std::span<const unsigned char> png);

}  // namespace torvane

// SPDX-License-Identifier: MIT
#pragma once
// The text font: the 6 x 12 pixel half-width glyphs of a Japanese bitmap UI
// font, built into the program (ui/font_glyphs.cpp is generated from the
// Shinonome font at build time). Only printable ASCII is present.

#include <array>
#include <cstdint>

namespace torvane::font {

inline constexpr int kCellWidth = 6;    // every glyph advances this far
inline constexpr int kCellHeight = 12;  // one text line
inline constexpr int kAscent = 10;      // cell top to baseline
inline constexpr char kFirst = ' ';
inline constexpr char kLast = '~';
inline constexpr int kGlyphCount = kLast - kFirst + 1;

// One bit mask per pixel row of the cell, top row first; bit x is column x.
using GlyphRows = std::array<std::uint16_t, kCellHeight>;

extern const GlyphRows kGlyphs[kGlyphCount];

// The glyph of a character; anything outside printable ASCII shows as '?'.
inline const GlyphRows& Glyph(char c) {
    if (c < kFirst || c > kLast) c = '?';
    return kGlyphs[c - kFirst];
}

}  // namespace torvane::font

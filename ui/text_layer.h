// SPDX-License-Identifier: MIT
#pragma once
// The text Print has drawn on the form, in the form's own layer under the
// images. The form owns it (Form::Print draws into it) and the renderer
// copies its ink into the frame.

#include <cstdint>
#include <string>
#include <vector>

namespace torvane {

// One text item as Print drew it: its cell's top-left corner in form
// coordinates (pixels) and the characters.
struct PrintedText {
    float x, y;
    std::string text;
};

// A form coordinate (a single) as the pixel it falls on: rounded half to even.
int ToPixel(float coordinate);

// Text is persistent: it stays until something is printed over it, however
// often the window is repainted. Each character cell is opaque: printing
// paints the whole cell, ink in the ForeColor (black) and the rest in the
// form's colour, so a new score fully covers the old one.
class TextLayer {
public:
    TextLayer(int width, int height);

    // Draws one text item with its cell's top-left corner at (x, y), rounded
    // to whole pixels, clipped to the form.
    void Print(const PrintedText& text);

    bool ink(int x, int y) const { return ink_[static_cast<std::size_t>(y) * width_ + x] != 0; }
    // The rows and columns anything was ever printed on (empty when right <= left).
    int left() const { return left_; }
    int top() const { return top_; }
    int right() const { return right_; }
    int bottom() const { return bottom_; }
    // How many items have been printed: it changes whenever the ink may have.
    std::uint64_t prints() const { return prints_; }

private:
    int width_, height_;
    std::vector<std::uint8_t> ink_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    std::uint64_t prints_ = 0;
};

// The text colour: the form's ForeColor, which the game never changes.
inline constexpr std::uint32_t kForeColor = 0xFF000000u;

}  // namespace torvane

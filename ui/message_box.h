// SPDX-License-Identifier: MIT
#pragma once
// The message box's client area, drawn with the game's own 6 x 12 font: the
// prompt, and below it one OK button. Only pixels: the caption (the box's
// title) is the window's, and a backend shows these pixels in a window of
// this size and reports a click inside the button.

#include <string>
#include <vector>

#include "ui/render.h"

namespace torvane {

class MessageBoxLayout {
public:
    // Lays out `prompt`; a newline starts a new line, and a line too long for
    // the box is broken at its last space that fits (or anywhere if none).
    explicit MessageBoxLayout(const std::string& prompt);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::string>& lines() const { return lines_; }
    // Where the prompt's first line starts, and the button.
    int text_left() const { return kMargin; }
    int text_top() const { return kMargin; }
    const Rect& button() const { return button_; }
    bool InButton(int x, int y) const;

    // The whole client area.
    void Draw(Canvas& out) const;

    static constexpr int kMargin = 16;
    static constexpr int kMinWidth = 180;
    static constexpr int kMaxLineChars = 60;
    static constexpr int kButtonWidth = 72;
    static constexpr int kButtonHeight = 24;
    static constexpr std::uint32_t kFace = 0xFFF0F0F0u;
    static constexpr std::uint32_t kEdge = 0xFF808080u;
    static constexpr std::uint32_t kButtonFace = 0xFFE1E1E1u;
    static constexpr std::uint32_t kInk = 0xFF000000u;

private:
    std::vector<std::string> lines_;
    int width_ = 0, height_ = 0;
    Rect button_;
};

// Draws `text` on one line with its cell's top-left corner at (left, top):
// ink only, the cells' other pixels are left as they were. Clipped to `out`.
void DrawText(const std::string& text, int left, int top, std::uint32_t ink, Canvas& out);

}  // namespace torvane

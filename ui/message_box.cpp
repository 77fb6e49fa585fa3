// SPDX-License-Identifier: MIT
#include "ui/message_box.h"

#include <algorithm>

#include "ui/font.h"

namespace torvane {
namespace {

void Fill(Canvas& out, const Rect& r, std::uint32_t color) {
    const Rect c = Intersect(r, Rect{0, 0, out.width(), out.height()});
    for (int y = c.y; y < c.y + c.h; ++y) std::fill_n(out.row(y) + c.x, c.w, color);
}

// The prompt as the lines the box shows.
std::vector<std::string> BreakLines(const std::string& prompt, std::size_t max_chars) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(prompt.find('\n', start), prompt.size());
        std::string line = prompt.substr(start, end - start);
        while (line.size() > max_chars) {
            std::size_t cut = line.rfind(' ', max_chars);
            const bool at_space = cut != std::string::npos && cut > 0;
            if (!at_space) cut = max_chars;
            lines.push_back(line.substr(0, cut));
            line.erase(0, at_space ? cut + 1 : cut);
        }
        lines.push_back(std::move(line));
        if (end >= prompt.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

void DrawText(const std::string& text, int left, int top, std::uint32_t ink, Canvas& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const font::GlyphRows& glyph = font::Glyph(text[i]);
        const int cell = left + static_cast<int>(i) * font::kCellWidth;
        for (int gy = 0; gy < font::kCellHeight; ++gy) {
            const int y = top + gy;
            if (y < 0 || y >= out.height()) continue;
            for (int gx = 0; gx < font::kCellWidth; ++gx) {
                const int x = cell + gx;
                if (x >= 0 && x < out.width() && (glyph[static_cast<std::size_t>(gy)] >> gx & 1)) out.row(y)[x] = ink;
            }
        }
    }
}

MessageBoxLayout::MessageBoxLayout(const std::string& prompt) : lines_(BreakLines(prompt, kMaxLineChars)) {
    std::size_t longest = 0;
    for (const std::string& line : lines_) longest = std::max(longest, line.size());
    width_ = std::max(
        {kMinWidth, static_cast<int>(longest) * font::kCellWidth + 2 * kMargin, kButtonWidth + 2 * kMargin});
    const int text_bottom = kMargin + static_cast<int>(lines_.size()) * font::kCellHeight;
    button_ = Rect{(width_ - kButtonWidth) / 2, text_bottom + kMargin, kButtonWidth, kButtonHeight};
    height_ = button_.y + button_.h + kMargin * 3 / 4;
}

bool MessageBoxLayout::InButton(int x, int y) const {
    return x >= button_.x && x < button_.x + button_.w && y >= button_.y && y < button_.y + button_.h;
}

void MessageBoxLayout::Draw(Canvas& out) const {
    // The face inside a one-pixel edge, which keeps the box apart from the
    // game window where no window manager frames it.
    Fill(out, Rect{0, 0, out.width(), out.height()}, kEdge);
    Fill(out, Rect{1, 1, out.width() - 2, out.height() - 2}, kFace);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        DrawText(lines_[i], text_left(), text_top() + static_cast<int>(i) * font::kCellHeight, kInk, out);
    // The button, the default one: a two-pixel frame round its face, the
    // label centred.
    Fill(out, button_, kInk);
    Fill(out, Rect{button_.x + 2, button_.y + 2, button_.w - 4, button_.h - 4}, kButtonFace);
    const std::string label = "OK";
    const int label_width = static_cast<int>(label.size()) * font::kCellWidth;
    DrawText(label, button_.x + (button_.w - label_width) / 2, button_.y + (button_.h - font::kCellHeight) / 2, kInk,
             out);
}

}  // namespace torvane

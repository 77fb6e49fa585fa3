// SPDX-License-Identifier: MIT
// The message box's client area and the game's font, pixel for pixel: the
// golden below is the text "SCORE 0123456789" as the 6 x 12 font draws it, so
// a glyph table built wrong (mirrored, shifted, from the wrong face) fails.

#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ui/font.h"

namespace torvane {
namespace {

// One character a pixel: '#' ink, '.' untouched.
std::string Picture(const Canvas& f, const Rect& r, std::uint32_t ink) {
    std::string out;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) out += f.at(x, y) == ink ? '#' : '.';
        out += '\n';
    }
    return out;
}

std::string Join(const std::array<const char*, font::kCellHeight>& rows) {
    std::string out;
    for (const char* row : rows) out += std::string(row) + '\n';
    return out;
}

TEST(Font, DrawsTheScoreTextAsTheGolden) {
    const std::string text = "SCORE 0123456789";
    Canvas f(static_cast<int>(text.size()) * font::kCellWidth, font::kCellHeight);
    DrawText(text, 0, 0, 0xFF000000u, f);
    const std::array<const char*, font::kCellHeight> golden = {
        "................................................................................................",
        ".###....##...###..####..#####.........##....#....###...###.....#..####....##..#####..###...###..",
        "#...#..#..#.#...#.#...#.#............#..#.###...#...#.#...#...##..#......#........#.#...#.#...#.",
        "#.....#...#.#...#.#...#.#............#..#...#...#...#.....#...##..#.....#........#..#...#.#...#.",
        ".##...#.....#...#.#...#.#............#..#...#.......#...##...#.#..####..####.....#...###..#...#.",
        "...#..#.....#...#.####..####.........#..#...#......#......#..#.#..#...#.#...#....#..#...#..####.",
        "....#.#.....#...#.#..#..#............#..#...#.....#.......#.#..#......#.#...#...#...#...#.....#.",
        "#...#.#...#.#...#.#...#.#............#..#...#....#....#...#.#####.....#.#...#...#...#...#.....#.",
        "#...#..#..#.#...#.#...#.#............#..#...#...#.....#...#....#..#...#.#...#...#...#...#....#..",
        ".###....##...###..#...#.#####.........##....#...#####..###.....#...###...###....#....###...##...",
        "................................................................................................",
        "................................................................................................"};
    EXPECT_EQ(Picture(f, Rect{0, 0, f.width(), f.height()}, 0xFF000000u), Join(golden));
}

TEST(Font, ClipsTextAtTheFrameWithoutWrapping) {
    Canvas whole(12, 12), clipped(6, 12);
    DrawText("AB", 0, 0, 0xFF000000u, whole);
    DrawText("AB", -6, 0, 0xFF000000u, clipped);  // only B lies inside
    EXPECT_EQ(Picture(clipped, Rect{0, 0, 6, 12}, 0xFF000000u), Picture(whole, Rect{6, 0, 6, 12}, 0xFF000000u));
    Canvas low(6, 12);
    DrawText("B", 0, 6, 0xFF000000u, low);  // the lower half of the cell falls off
    EXPECT_EQ(Picture(low, Rect{0, 6, 6, 6}, 0xFF000000u), Picture(whole, Rect{6, 0, 6, 6}, 0xFF000000u));
}

TEST(MessageBox, TheScoreBoxShowsThePromptAboveOneCentredOkButton) {
    const MessageBoxLayout box("SCORE 12");
    EXPECT_EQ(box.lines(), std::vector<std::string>{"SCORE 12"});
    Canvas f(box.width(), box.height());
    box.Draw(f);
    // The prompt, glyph for glyph, at its place on the face.
    Canvas expected_text(8 * font::kCellWidth, font::kCellHeight);
    DrawText("SCORE 12", 0, 0, MessageBoxLayout::kInk, expected_text);
    EXPECT_EQ(Picture(f, Rect{box.text_left(), box.text_top(), expected_text.width(), font::kCellHeight},
                      MessageBoxLayout::kInk),
              Picture(expected_text, Rect{0, 0, expected_text.width(), font::kCellHeight}, MessageBoxLayout::kInk));
    // The button is centred across the box, below the text, inside it.
    const Rect b = box.button();
    EXPECT_EQ(b.x * 2 + b.w, box.width());
    EXPECT_GE(b.y, box.text_top() + font::kCellHeight);
    EXPECT_LE(b.y + b.h, box.height());
    // Its frame is ink, its face the button colour, the label "OK" centred.
    EXPECT_EQ(f.at(b.x, b.y), MessageBoxLayout::kInk);
    EXPECT_EQ(f.at(b.x + b.w - 1, b.y + b.h - 1), MessageBoxLayout::kInk);
    EXPECT_EQ(f.at(b.x + 2, b.y + 2), MessageBoxLayout::kButtonFace);
    Canvas label(2 * font::kCellWidth, font::kCellHeight);
    DrawText("OK", 0, 0, MessageBoxLayout::kInk, label);
    const Rect at{b.x + (b.w - label.width()) / 2, b.y + (b.h - font::kCellHeight) / 2, label.width(),
                  font::kCellHeight};
    EXPECT_EQ(Picture(f, at, MessageBoxLayout::kInk),
              Picture(label, Rect{0, 0, label.width(), font::kCellHeight}, MessageBoxLayout::kInk));
    // Nothing else: a one-pixel edge, and the face everywhere outside the
    // text and the button.
    int stray = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            const bool edge = x == 0 || y == 0 || x == f.width() - 1 || y == f.height() - 1;
            const bool text = x >= box.text_left() && x < box.text_left() + expected_text.width() &&
                              y >= box.text_top() && y < box.text_top() + font::kCellHeight;
            const bool button = box.InButton(x, y);
            if (edge)
                EXPECT_EQ(f.at(x, y), MessageBoxLayout::kEdge) << x << "," << y;
            else if (!text && !button && f.at(x, y) != MessageBoxLayout::kFace)
                ++stray;
        }
    EXPECT_EQ(stray, 0);
}

TEST(MessageBox, ClicksCountOnlyInsideTheButton) {
    const MessageBoxLayout box("SCORE 0");
    const Rect b = box.button();
    EXPECT_TRUE(box.InButton(b.x, b.y));
    EXPECT_TRUE(box.InButton(b.x + b.w - 1, b.y + b.h - 1));
    EXPECT_FALSE(box.InButton(b.x - 1, b.y));
    EXPECT_FALSE(box.InButton(b.x, b.y + b.h));
    EXPECT_FALSE(box.InButton(box.text_left(), box.text_top()));
}

struct Wrap {
    std::string prompt;
    std::vector<std::string> lines;
};

class MessageBoxLines : public testing::TestWithParam<Wrap> {};

TEST_P(MessageBoxLines, BreaksAtNewlinesAndAtTheLastSpaceThatFits) {
    const MessageBoxLayout box(GetParam().prompt);
    EXPECT_EQ(box.lines(), GetParam().lines);
    std::size_t longest = 0;
    for (const std::string& line : box.lines()) longest = std::max(longest, line.size());
    // Wide enough for the longest line and its margins, never narrower than
    // the least width; tall enough for every line above the button.
    EXPECT_GE(box.width(), static_cast<int>(longest) * font::kCellWidth + 2 * MessageBoxLayout::kMargin);
    EXPECT_GE(box.width(), MessageBoxLayout::kMinWidth);
    EXPECT_GE(box.button().y, box.text_top() + static_cast<int>(box.lines().size()) * font::kCellHeight);
}

const std::string kLong(70, 'x');

INSTANTIATE_TEST_SUITE_P(Prompts, MessageBoxLines,
                         testing::Values(Wrap{"", {""}}, Wrap{"SCORE 0", {"SCORE 0"}}, Wrap{"one\ntwo", {"one", "two"}},
                                         Wrap{"a\n", {"a", ""}},
                                         Wrap{std::string(55, 'a') + " " + std::string(10, 'b'),
                                              {std::string(55, 'a'), std::string(10, 'b')}},
                                         Wrap{kLong, {std::string(60, 'x'), std::string(10, 'x')}}));

}  // namespace
}  // namespace torvane

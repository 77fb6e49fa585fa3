// SPDX-License-Identifier: MIT
// Where the picture goes on a screen: the whole scale, the centring, the
// scaled copy of a changed rectangle, the scale a desktop's settings ask for.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/geometry.h"

namespace torvane {
namespace {

struct FitCase {
    int window_w, window_h;
    FrameScale expected;
};

TEST(FitFrame, LargestWholeScaleCentred) {
    const FitCase cases[] = {
        {476, 261, {1, 0, 0}},     {952, 522, {2, 0, 0}},
        {1280, 720, {2, 164, 99}},                             // a tile of a tiling window manager
        {1024, 768, {2, 36, 123}},                             // fullscreen: the height would allow 2, the width too
        {1920, 1080, {4, 8, 18}},                              // the height allows 4, the width 4
        {3840, 2160, {8, 16, 36}}, {951, 522, {1, 237, 130}},  // one pixel short of 2: odd pixels go right and down
        {400, 200, {1, 0, 0}},                                 // smaller than the frame: 1, at the corner
    };
    for (const FitCase& c : cases) {
        const FrameScale got = FitFrame(476, 261, c.window_w, c.window_h);
        EXPECT_EQ(got, c.expected) << c.window_w << "x" << c.window_h << ": got " << got.factor << " at " << got.x
                                   << "," << got.y;
    }
}

// A 3 x 2 frame of distinct pixels, scaled into a window with a margin.
class ScaleRectTest : public ::testing::Test {
protected:
    static constexpr int kW = 3, kH = 2;
    std::uint32_t frame[kH][kW] = {{1, 2, 3}, {4, 5, 6}};
    static constexpr std::uint32_t kUntouched = 0xDEADBEEF;

    std::vector<std::uint32_t> Scale(const Rect& r, const FrameScale& s, int dst_w, int dst_h) {
        std::vector<std::uint32_t> dst(static_cast<std::size_t>(dst_w) * dst_h, kUntouched);
        ScaleRect(&frame[0][0], kW, kH, kW * 4, r, s, dst.data(), dst_w, dst_h, dst_w * 4);
        return dst;
    }
};

TEST_F(ScaleRectTest, EachPixelBecomesABlockAtTheOffset) {
    const FrameScale s{3, 2, 1};
    const int w = 2 + kW * 3 + 1, h = 1 + kH * 3 + 2;
    const auto dst = Scale({0, 0, kW, kH}, s, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int fx = x - s.x, fy = y - s.y;
            const bool inside = fx >= 0 && fy >= 0 && fx < kW * 3 && fy < kH * 3;
            EXPECT_EQ(dst[y * w + x], inside ? frame[fy / 3][fx / 3] : kUntouched) << x << "," << y;
        }
}

TEST_F(ScaleRectTest, OnlyTheRectangleIsWritten) {
    const auto dst = Scale({1, 1, 2, 1}, FrameScale{2, 0, 0}, kW * 2, kH * 2);
    for (int y = 0; y < kH * 2; ++y)
        for (int x = 0; x < kW * 2; ++x) {
            const bool inside = y >= 2 && x >= 2;
            EXPECT_EQ(dst[y * kW * 2 + x], inside ? frame[y / 2][x / 2] : kUntouched) << x << "," << y;
        }
}

TEST_F(ScaleRectTest, WhatFallsOutsideTheWindowIsLeftOut) {
    // The window is one block and a half wide: the rest of the frame is cut.
    const int w = 3, h = 2;
    const auto dst = Scale({0, 0, kW, kH}, FrameScale{2, 0, 0}, w, h);
    EXPECT_EQ(dst, (std::vector<std::uint32_t>{1, 1, 2, 1, 1, 2}));
}

TEST(ScaleForDpi, RoundsHalfUpWithinTheScales) {
    const struct {
        double dpi;
        int expected;
    } cases[] = {{96, 1}, {120, 1}, {143.9, 1}, {144, 2}, {192, 2}, {288, 3}, {40, 1}, {0, 1}, {-5, 1}, {2000, 8}};
    for (const auto& c : cases) EXPECT_EQ(ScaleForDpi(c.dpi), c.expected) << c.dpi << " dpi";
}

TEST(FitScaleToArea, LoweredUntilTheWindowFits) {
    EXPECT_EQ(FitScaleToArea(4, 476, 261, 1920, 1040), 3);  // 1080 less a panel: 4 x 261 = 1044 > 1040
    EXPECT_EQ(FitScaleToArea(3, 476, 261, 1920, 1040), 3);
    EXPECT_EQ(FitScaleToArea(2, 476, 261, 1024, 768), 2);
    EXPECT_EQ(FitScaleToArea(3, 476, 261, 1024, 768), 2);  // 1428 is wider than 1024
    EXPECT_EQ(FitScaleToArea(2, 476, 261, 800, 600), 1);
    EXPECT_EQ(FitScaleToArea(2, 476, 261, 300, 200), 1);  // never below 1
}

struct DesktopCase {
    const char* xft_dpi;
    const char* gdk_scale;
    int expected;
};

TEST(DesktopScale, FromXftDpiThenGdkScale) {
    const DesktopCase cases[] = {
        {nullptr, nullptr, 1}, {"96", nullptr, 1},    {"192", nullptr, 2}, {"144", nullptr, 2},  // 1.5 rounds up
        {"120", nullptr, 1},                                                                     // 1.25 rounds down
        {"288", nullptr, 3},   {"191.5", nullptr, 2}, {"40", nullptr, 1},                        // never below 1
        {"2000", nullptr, 8},                                                                    // never above 8
        {"96", "2", 1},                                                                          // Xft.dpi wins
        {nullptr, "2", 2},     {"", "3", 3},          {"lots", "2", 2},  // not a number: as if unset
        {"0", "2", 2},         {nullptr, "1.5", 1},                      // GDK_SCALE only counts when whole
        {nullptr, "0", 1},     {nullptr, "two", 1},   {nullptr, "20", 8},
    };
    for (const DesktopCase& c : cases)
        EXPECT_EQ(DesktopScaleFrom(c.xft_dpi, c.gdk_scale), c.expected)
            << "Xft.dpi " << (c.xft_dpi ? c.xft_dpi : "unset") << ", GDK_SCALE "
            << (c.gdk_scale ? c.gdk_scale : "unset");
}

}  // namespace
}  // namespace torvane

// SPDX-License-Identifier: MIT
// The scale a window opens at on an X11 desktop.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/display_scale.h"

namespace torvane {
namespace {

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

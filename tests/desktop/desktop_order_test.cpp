// SPDX-License-Identifier: MIT
// The Linux launcher's one ordered list: which display the game tries
// first, for each environment and each answer of a Wayland compositor, and
// that the compositor is asked only when its answer matters.

#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/desktop_order.h"

namespace torvane {
namespace {

using Way = DesktopWay;
using Answer = CompositorAnswer;

struct OrderCase {
    const char* what;
    DesktopEnvironment env;
    Answer answer;  // what the compositor says, if asked
    std::vector<Way> expected;
    bool asked;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

class DesktopOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(DesktopOrderTest, TriesTheDisplaysInOrder) {
    const OrderCase& c = GetParam();
    bool asked = false;
    const std::vector<Way> order = DesktopOrder(c.env, [&] {
        asked = true;
        return c.answer;
    });
    EXPECT_EQ(order, c.expected);
    EXPECT_EQ(asked, c.asked);
}

// {SDL_VIDEODRIVER, WAYLAND_DISPLAY, DISPLAY}
INSTANTIATE_TEST_SUITE_P(
    Environments, DesktopOrderTest,
    ::testing::Values(
        // KDE or sway with no X: the game's own window, SDL's Wayland driver if it cannot open.
        OrderCase{"frames, no X", {false, true, false}, Answer::kDraws, {Way::kOwnWayland, Way::kSdlWayland}, true},
        // KDE or sway with XWayland: still the game's own window, not X.
        OrderCase{"frames and XWayland",
                  {false, true, true},
                  Answer::kDraws,
                  {Way::kOwnWayland, Way::kOwnX11, Way::kSdlX11, Way::kSdlWayland},
                  true},
        // GNOME draws no frames: X where there is X, else SDL's Wayland driver.
        OrderCase{"no frames, XWayland",
                  {false, true, true},
                  Answer::kUnsuitable,
                  {Way::kOwnX11, Way::kSdlX11, Way::kSdlWayland},
                  true},
        OrderCase{"no frames, no X", {false, true, false}, Answer::kUnsuitable, {Way::kSdlWayland}, true},
        // A WAYLAND_DISPLAY with no compositor behind it: X if any, and SDL says why it failed.
        OrderCase{"stale WAYLAND_DISPLAY, X",
                  {false, true, true},
                  Answer::kNone,
                  {Way::kOwnX11, Way::kSdlX11, Way::kSdlWayland},
                  true},
        OrderCase{"stale WAYLAND_DISPLAY, no X", {false, true, false}, Answer::kNone, {Way::kSdlWayland}, true},
        // X alone: no compositor to ask.
        OrderCase{"X alone", {false, false, true}, Answer::kDraws, {Way::kOwnX11, Way::kSdlX11}, false},
        // SDL_VIDEODRIVER naming a driver is SDL's, whatever else is set.
        OrderCase{"driver named on Wayland", {true, true, true}, Answer::kDraws, {Way::kSdlNamed}, false},
        OrderCase{"driver named alone", {true, false, false}, Answer::kDraws, {Way::kSdlNamed}, false},
        // Nothing: nothing to try (SDL says there is no display).
        OrderCase{"nothing", {false, false, false}, Answer::kDraws, {}, false}));

}  // namespace
}  // namespace torvane

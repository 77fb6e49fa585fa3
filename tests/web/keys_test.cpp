// SPDX-License-Identifier: MIT
// The browser's key-down events as the game's handlers receive them.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>

#include "platform/web/keys.h"

using torvane::WebShiftState;
using torvane::WebVirtualKeyCode;

namespace {

struct KeyCase {
    const char* name;
    int key_code;
    std::string_view code;
    std::optional<std::int16_t> expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.key_code << " \"" << c.code << "\""; }

class WebKeyCodes : public testing::TestWithParam<KeyCase> {};

TEST_P(WebKeyCodes, GiveTheWindowsCode) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(WebVirtualKeyCode(c.key_code, c.code), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WebKeyCodes,
    testing::Values(
        // keyCode is the key's code in the current layout and wins over its position.
        KeyCase{"ZOnUsLayout", 90, "KeyZ", 90}, KeyCase{"ZOnGermanLayout", 90, "KeyY", 90},
        KeyCase{"YOnGermanLayoutIsNotZ", 89, "KeyZ", 89}, KeyCase{"Enter", 13, "Enter", 13},
        KeyCase{"NumpadEnter", 13, "NumpadEnter", 13}, KeyCase{"Escape", 27, "Escape", 27},
        KeyCase{"Digit", 49, "Digit1", 49}, KeyCase{"F12", 123, "F12", 123}, KeyCase{"ShiftAlone", 16, "ShiftLeft", 16},
        KeyCase{"Numpad5", 101, "Numpad5", 101},
        // Codes of their own in some browsers, put right.
        KeyCase{"Semicolon", 59, "Semicolon", 186}, KeyCase{"Equals", 61, "Equal", 187},
        KeyCase{"Minus", 173, "Minus", 189}, KeyCase{"OsKey", 224, "MetaLeft", 91},
        // No keyCode, or an input method composing: by position.
        KeyCase{"ComposingZ", 229, "KeyZ", 90}, KeyCase{"NoKeyCodeZ", 0, "KeyZ", 90},
        KeyCase{"ComposingDigit0", 229, "Digit0", 48}, KeyCase{"ComposingNumpad9", 229, "Numpad9", 105},
        KeyCase{"ComposingF1", 229, "F1", 112}, KeyCase{"ComposingF24", 229, "F24", 135},
        KeyCase{"ComposingSpace", 229, "Space", 32}, KeyCase{"ComposingArrowDown", 229, "ArrowDown", 40},
        KeyCase{"ComposingBracket", 229, "BracketLeft", 219},
        // Nothing the runtime has a code for.
        KeyCase{"ComposingUnknown", 229, "", std::nullopt}, KeyCase{"NoCodeAtAll", 0, "Unidentified", std::nullopt},
        KeyCase{"F25IsNoKey", 0, "F25", std::nullopt}, KeyCase{"F0IsNoKey", 0, "F0", std::nullopt},
        KeyCase{"LowerCaseLetterIsNoCode", 0, "Keyz", std::nullopt}, KeyCase{"LongerKeyName", 0, "KeyZZ", std::nullopt},
        KeyCase{"DigitWithLeadingZero", 0, "Digit01", std::nullopt}, KeyCase{"KeyCodeOutOfRange", 300, "KeyZ", 90}),
    [](const testing::TestParamInfo<KeyCase>& c) { return std::string(c.param.name); });

TEST(WebShift, SumsShiftControlAndAlt) {
    EXPECT_EQ(WebShiftState(false, false, false), 0);
    EXPECT_EQ(WebShiftState(true, false, false), 1);
    EXPECT_EQ(WebShiftState(false, true, false), 2);
    EXPECT_EQ(WebShiftState(false, false, true), 4);
    EXPECT_EQ(WebShiftState(true, true, true), 7);
}

}  // namespace

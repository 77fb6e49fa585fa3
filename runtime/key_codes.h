// SPDX-License-Identifier: MIT
#pragma once
// The key codes and the Shift argument that a form's KeyDown handler is
// given: Windows' virtual-key codes (a letter or digit key is its capital
// ASCII code, 90 is Z) and the modifiers held, summed. Every backend turns
// its own key events into these.

#include <cstdint>

namespace torvane::keys {

using Code = std::int16_t;

inline constexpr Code kBackspace = 8;
inline constexpr Code kTab = 9;
inline constexpr Code kClear = 12;
inline constexpr Code kEnter = 13;
inline constexpr Code kShift = 16;
inline constexpr Code kControl = 17;
inline constexpr Code kAlt = 18;
inline constexpr Code kPause = 19;
inline constexpr Code kCapsLock = 20;
inline constexpr Code kKana = 21;
inline constexpr Code kKanji = 25;
inline constexpr Code kEscape = 27;
inline constexpr Code kConvert = 28;
inline constexpr Code kNonConvert = 29;
inline constexpr Code kSpace = 32;
inline constexpr Code kPageUp = 33;
inline constexpr Code kPageDown = 34;
inline constexpr Code kEnd = 35;
inline constexpr Code kHome = 36;
inline constexpr Code kLeft = 37;
inline constexpr Code kUp = 38;
inline constexpr Code kRight = 39;
inline constexpr Code kDown = 40;
inline constexpr Code kSelect = 41;
inline constexpr Code kExecute = 43;
inline constexpr Code kPrintScreen = 44;
inline constexpr Code kInsert = 45;
inline constexpr Code kDelete = 46;
inline constexpr Code kHelp = 47;
inline constexpr Code k0 = '0';  // to '9'
inline constexpr Code kA = 'A';  // to 'Z'
inline constexpr Code kZ = 'Z';  // the punch
inline constexpr Code kLeftWindows = 91;
inline constexpr Code kRightWindows = 92;
inline constexpr Code kApplication = 93;
inline constexpr Code kNumpad0 = 96;  // to 105, Numpad9
inline constexpr Code kMultiply = 106;
inline constexpr Code kAdd = 107;
inline constexpr Code kSeparator = 108;
inline constexpr Code kSubtract = 109;
inline constexpr Code kDecimal = 110;
inline constexpr Code kDivide = 111;
inline constexpr Code kF1 = 112;  // to 135, F24
inline constexpr Code kNumLock = 144;
inline constexpr Code kScrollLock = 145;
// The punctuation keys, by their place on a US keyboard.
inline constexpr Code kSemicolon = 186;
inline constexpr Code kEquals = 187;
inline constexpr Code kComma = 188;
inline constexpr Code kMinus = 189;
inline constexpr Code kPeriod = 190;
inline constexpr Code kSlash = 191;
inline constexpr Code kBackquote = 192;
inline constexpr Code kLeftBracket = 219;
inline constexpr Code kBackslash = 220;
inline constexpr Code kRightBracket = 221;
inline constexpr Code kQuote = 222;
// The keys of Japanese and other keyboards: ro, and the key beside the left Shift.
inline constexpr Code kRo = 193;
inline constexpr Code kIntlBackslash = 226;

// The Shift argument: 1 for Shift, 2 for Ctrl, 4 for Alt, summed.
constexpr std::int16_t PackShift(bool shift, bool ctrl, bool alt) {
    return static_cast<std::int16_t>((shift ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0));
}

}  // namespace torvane::keys

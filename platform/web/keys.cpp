// SPDX-License-Identifier: MIT
#include "platform/web/keys.h"

#include <utility>

namespace torvane {
namespace {

// keyCode 229: the key went to an input method, which has not said yet what
// it makes of it.
constexpr int kComposing = 229;

// Codes on which some browsers differ from Windows: the punctuation keys
// ; = - and the OS key.
std::int16_t Normalised(int key_code) {
    switch (key_code) {
    case 59: return 186;   // ;
    case 61: return 187;   // =
    case 171: return 187;  // + on layouts where it has a key of its own
    case 173: return 189;  // -
    case 224: return 91;   // the OS (Meta) key
    default: return static_cast<std::int16_t>(key_code);
    }
}

// The keys by position, named as the `code` of a keydown event.
constexpr std::pair<std::string_view, std::int16_t> kNamedPositions[] = {
    {"Backspace", 8},
    {"Tab", 9},
    {"NumpadClear", 12},
    {"Enter", 13},
    {"NumpadEnter", 13},
    {"ShiftLeft", 16},
    {"ShiftRight", 16},
    {"ControlLeft", 17},
    {"ControlRight", 17},
    {"AltLeft", 18},
    {"AltRight", 18},
    {"Pause", 19},
    {"CapsLock", 20},
    {"Escape", 27},
    {"Space", 32},
    {"PageUp", 33},
    {"PageDown", 34},
    {"End", 35},
    {"Home", 36},
    {"ArrowLeft", 37},
    {"ArrowUp", 38},
    {"ArrowRight", 39},
    {"ArrowDown", 40},
    {"PrintScreen", 44},
    {"Insert", 45},
    {"Delete", 46},
    {"Help", 47},
    {"MetaLeft", 91},
    {"OSLeft", 91},
    {"MetaRight", 92},
    {"OSRight", 92},
    {"ContextMenu", 93},
    {"NumpadMultiply", 106},
    {"NumpadAdd", 107},
    {"NumpadComma", 108},
    {"NumpadSubtract", 109},
    {"NumpadDecimal", 110},
    {"NumpadDivide", 111},
    {"NumLock", 144},
    {"ScrollLock", 145},
    {"Semicolon", 186},
    {"Equal", 187},
    {"Comma", 188},
    {"Minus", 189},
    {"Period", 190},
    {"Slash", 191},
    {"Backquote", 192},
    {"BracketLeft", 219},
    {"Backslash", 220},
    {"BracketRight", 221},
    {"Quote", 222},
    {"IntlBackslash", 226},
    {"Convert", 28},
    {"NonConvert", 29},
    {"KanaMode", 21},
    {"Lang1", 21},
    {"Lang2", 25},
    {"IntlRo", 193},
    {"IntlYen", 220},
    {"Select", 41},
    {"Execute", 43},
};

// A decimal number of one or two digits at the end of `s`, from `lo` to `hi`.
std::optional<int> Number(std::string_view s, int lo, int hi) {
    if (s.empty() || s.size() > 2) return std::nullopt;
    int n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (s.size() == 2 && s[0] == '0') return std::nullopt;
    if (n < lo || n > hi) return std::nullopt;
    return n;
}

std::optional<std::int16_t> FromPosition(std::string_view code) {
    auto after = [&](std::string_view prefix) -> std::optional<std::string_view> {
        if (code.substr(0, prefix.size()) != prefix) return std::nullopt;
        return code.substr(prefix.size());
    };
    if (const auto rest = after("Key"); rest && rest->size() == 1 && (*rest)[0] >= 'A' && (*rest)[0] <= 'Z')
        return static_cast<std::int16_t>((*rest)[0]);
    if (const auto rest = after("Digit"))
        if (const auto n = Number(*rest, 0, 9)) return static_cast<std::int16_t>('0' + *n);
    if (const auto rest = after("Numpad"))
        if (const auto n = Number(*rest, 0, 9)) return static_cast<std::int16_t>(96 + *n);
    if (const auto rest = after("F"))
        if (const auto n = Number(*rest, 1, 24)) return static_cast<std::int16_t>(111 + *n);
    for (const auto& [name, value] : kNamedPositions)
        if (name == code) return value;
    return std::nullopt;
}

}  // namespace

std::optional<std::int16_t> WebVirtualKeyCode(int key_code, std::string_view code) {
    if (key_code > 0 && key_code < 255 && key_code != kComposing) return Normalised(key_code);
    return FromPosition(code);
}

std::int16_t WebShiftState(bool shift, bool ctrl, bool alt) {
    return static_cast<std::int16_t>((shift ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0));
}

}  // namespace torvane

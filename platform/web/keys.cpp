// SPDX-License-Identifier: MIT
#include "platform/web/keys.h"

#include <string>
#include <utility>

#include "runtime/key_codes.h"

namespace torvane {
namespace {

// keyCode 229: the key went to an input method, which has not said yet what
// it makes of it.
constexpr int kComposing = 229;

// Codes on which some browsers differ from Windows: the punctuation keys
// ; = - and the OS key.
std::int16_t Normalised(int key_code) {
    switch (key_code) {
    case 59: return keys::kSemicolon;     // ;
    case 61: return keys::kEquals;        // =
    case 171: return keys::kEquals;       // + on layouts where it has a key of its own
    case 173: return keys::kMinus;        // -
    case 224: return keys::kLeftWindows;  // the OS (Meta) key
    default: return static_cast<std::int16_t>(key_code);
    }
}

// The keys by position, named as the `code` of a keydown event.
constexpr std::pair<std::string_view, std::int16_t> kNamedPositions[] = {
    {"Backspace", keys::kBackspace},
    {"Tab", keys::kTab},
    {"NumpadClear", keys::kClear},
    {"Enter", keys::kEnter},
    {"NumpadEnter", keys::kEnter},
    {"ShiftLeft", keys::kShift},
    {"ShiftRight", keys::kShift},
    {"ControlLeft", keys::kControl},
    {"ControlRight", keys::kControl},
    {"AltLeft", keys::kAlt},
    {"AltRight", keys::kAlt},
    {"Pause", keys::kPause},
    {"CapsLock", keys::kCapsLock},
    {"Escape", keys::kEscape},
    {"Space", keys::kSpace},
    {"PageUp", keys::kPageUp},
    {"PageDown", keys::kPageDown},
    {"End", keys::kEnd},
    {"Home", keys::kHome},
    {"ArrowLeft", keys::kLeft},
    {"ArrowUp", keys::kUp},
    {"ArrowRight", keys::kRight},
    {"ArrowDown", keys::kDown},
    {"PrintScreen", keys::kPrintScreen},
    {"Insert", keys::kInsert},
    {"Delete", keys::kDelete},
    {"Help", keys::kHelp},
    {"MetaLeft", keys::kLeftWindows},
    {"OSLeft", keys::kLeftWindows},
    {"MetaRight", keys::kRightWindows},
    {"OSRight", keys::kRightWindows},
    {"ContextMenu", keys::kApplication},
    {"NumpadMultiply", keys::kMultiply},
    {"NumpadAdd", keys::kAdd},
    {"NumpadComma", keys::kSeparator},
    {"NumpadSubtract", keys::kSubtract},
    {"NumpadDecimal", keys::kDecimal},
    {"NumpadDivide", keys::kDivide},
    {"NumLock", keys::kNumLock},
    {"ScrollLock", keys::kScrollLock},
    {"Semicolon", keys::kSemicolon},
    {"Equal", keys::kEquals},
    {"Comma", keys::kComma},
    {"Minus", keys::kMinus},
    {"Period", keys::kPeriod},
    {"Slash", keys::kSlash},
    {"Backquote", keys::kBackquote},
    {"BracketLeft", keys::kLeftBracket},
    {"Backslash", keys::kBackslash},
    {"BracketRight", keys::kRightBracket},
    {"Quote", keys::kQuote},
    {"IntlBackslash", keys::kIntlBackslash},
    {"Convert", keys::kConvert},
    {"NonConvert", keys::kNonConvert},
    {"KanaMode", keys::kKana},
    {"Lang1", keys::kKana},
    {"Lang2", keys::kKanji},
    {"IntlRo", keys::kRo},
    {"IntlYen", keys::kBackslash},
    {"Select", keys::kSelect},
    {"Execute", keys::kExecute},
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
        if (const auto n = Number(*rest, 0, 9)) return static_cast<std::int16_t>(keys::k0 + *n);
    if (const auto rest = after("Numpad"))
        if (const auto n = Number(*rest, 0, 9)) return static_cast<std::int16_t>(keys::kNumpad0 + *n);
    if (const auto rest = after("F"))
        if (const auto n = Number(*rest, 1, 24)) return static_cast<std::int16_t>(keys::kF1 - 1 + *n);
    for (const auto& [name, value] : kNamedPositions)
        if (name == code) return value;
    return std::nullopt;
}

}  // namespace

std::optional<std::int16_t> WebVirtualKeyCode(int key_code, std::string_view code) {
    if (key_code > 0 && key_code < 255 && key_code != kComposing) return Normalised(key_code);
    return FromPosition(code);
}

KeyPlace WebKeyPlace(std::string_view code) {
    // The browser's names (the UI Events' codes) where they are not the
    // punch keys' own.
    static constexpr std::pair<std::string_view, std::string_view> kRenamed[] = {
        {"Enter", "Return"},
        {"Equal", "Equals"},
        {"BracketLeft", "LeftBracket"},
        {"BracketRight", "RightBracket"},
        {"Quote", "Apostrophe"},
        {"Backquote", "Grave"},
        {"IntlBackslash", "NonUSBackslash"},
        {"ContextMenu", "Application"},
        {"ControlLeft", "LeftCtrl"},
        {"ControlRight", "RightCtrl"},
        {"ShiftLeft", "LeftShift"},
        {"ShiftRight", "RightShift"},
        {"AltLeft", "LeftAlt"},
        {"AltRight", "RightAlt"},
        {"MetaLeft", "LeftGUI"},
        {"MetaRight", "RightGUI"},
        {"ArrowUp", "Up"},
        {"ArrowDown", "Down"},
        {"ArrowLeft", "Left"},
        {"ArrowRight", "Right"},
        {"NumpadEnter", "KeypadEnter"},
        {"NumpadAdd", "KeypadPlus"},
        {"NumpadSubtract", "KeypadMinus"},
        {"NumpadMultiply", "KeypadMultiply"},
        {"NumpadDivide", "KeypadDivide"},
        {"NumpadDecimal", "KeypadPeriod"},
    };
    for (const auto& [web, name] : kRenamed)
        if (web == code) return KeyPlaceFromName(name).value_or(0);
    if (code.size() == 4 && code.substr(0, 3) == "Key") return KeyPlaceFromName(code.substr(3)).value_or(0);
    if (code.size() == 6 && code.substr(0, 5) == "Digit") return KeyPlaceFromName(code.substr(5)).value_or(0);
    if (code.size() == 7 && code.substr(0, 6) == "Numpad") {
        std::string name = "Keypad";
        name += code[6];
        return KeyPlaceFromName(name).value_or(0);
    }
    // Space, Tab, Escape, F1, Home, Pause and the like: the same name.
    return KeyPlaceFromName(code).value_or(0);
}

std::int16_t WebShiftState(bool shift, bool ctrl, bool alt) { return keys::PackShift(shift, ctrl, alt); }

}  // namespace torvane

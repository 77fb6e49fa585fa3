// SPDX-License-Identifier: MIT
#include "host/punch_keys.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "runtime/key_codes.h"

namespace torvane {
namespace {

struct NamedPlace {
    std::string_view name;
    KeyPlace place;
};

// The keys of a full-size keyboard, by their USB HID usage; the letters and
// digits are worked out (A is 0x04 to Z 0x1D, 1 is 0x1E to 9, then 0).
constexpr NamedPlace kNamedPlaces[] = {
    {"Return", 0x28},       {"Escape", 0x29},         {"Backspace", 0x2A},
    {"Tab", 0x2B},          {"Space", 0x2C},          {"Minus", 0x2D},
    {"Equals", 0x2E},       {"LeftBracket", 0x2F},    {"RightBracket", 0x30},
    {"Backslash", 0x31},    {"Semicolon", 0x33},      {"Apostrophe", 0x34},
    {"Grave", 0x35},        {"Comma", 0x36},          {"Period", 0x37},
    {"Slash", 0x38},        {"CapsLock", 0x39},       {"PrintScreen", 0x46},
    {"ScrollLock", 0x47},   {"Pause", 0x48},          {"Insert", 0x49},
    {"Home", 0x4A},         {"PageUp", 0x4B},         {"Delete", 0x4C},
    {"End", 0x4D},          {"PageDown", 0x4E},       {"Right", 0x4F},
    {"Left", 0x50},         {"Down", 0x51},           {"Up", 0x52},
    {"NumLock", 0x53},      {"KeypadDivide", 0x54},   {"KeypadMultiply", 0x55},
    {"KeypadMinus", 0x56},  {"KeypadPlus", 0x57},     {"KeypadEnter", 0x58},
    {"KeypadPeriod", 0x63}, {"NonUSBackslash", 0x64}, {"Application", 0x65},
    {"LeftCtrl", 0xE0},     {"LeftShift", 0xE1},      {"LeftAlt", 0xE2},
    {"LeftGUI", 0xE3},      {"RightCtrl", 0xE4},      {"RightShift", 0xE5},
    {"RightAlt", 0xE6},     {"RightGUI", 0xE7},
};

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The names of the places that are not in the table.
struct WorkedOutNames {
    std::array<std::string, 0x27 - 0x04 + 1> letters_digits;
    std::array<std::string, 12> functions;
    std::array<std::string, 10> keypad;
    WorkedOutNames() {
        for (int i = 0; i < 26; ++i) letters_digits[i] = std::string(1, static_cast<char>('A' + i));
        for (int i = 0; i < 9; ++i) letters_digits[26 + i] = std::string(1, static_cast<char>('1' + i));
        letters_digits[35] = "0";
        for (int i = 0; i < 12; ++i) functions[i] = "F" + std::to_string(i + 1);
        for (int i = 0; i < 9; ++i) keypad[i] = "Keypad" + std::to_string(i + 1);
        keypad[9] = "Keypad0";
    }
};

const WorkedOutNames& Worked() {
    static const WorkedOutNames names;
    return names;
}

// Keys the program keeps for itself: the player's Pause, and Alt+Enter
// (either Enter, either Alt), which switches fullscreen.
bool KeptByTheProgram(KeyPlace place) {
    return place == kPlacePause || place == kPlaceReturn || place == kPlaceKeypadEnter || place == 0xE2 ||
           place == 0xE6;
}

}  // namespace

std::string_view KeyPlaceName(KeyPlace place) {
    const WorkedOutNames& worked = Worked();
    if (place >= 0x04 && place <= 0x27) return worked.letters_digits[place - 0x04];
    if (place >= 0x3A && place <= 0x45) return worked.functions[place - 0x3A];
    if (place >= 0x59 && place <= 0x62) return worked.keypad[place - 0x59];
    for (const NamedPlace& p : kNamedPlaces)
        if (p.place == place) return p.name;
    return {};
}

std::optional<KeyPlace> KeyPlaceFromName(std::string_view name) {
    for (KeyPlace place = 0x04; place <= 0xE7; ++place) {
        const std::string_view known = KeyPlaceName(place);
        if (!known.empty() && SameName(known, name)) return place;
    }
    return std::nullopt;
}

PunchKeys::PunchKeys() : keys_{Key{kPlaceZ, 0}} {}

std::optional<PunchKeys> PunchKeys::Parse(std::string_view text, std::vector<std::string>& problems) {
    PunchKeys punch;
    punch.keys_.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '\t') {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        const std::string_view name = text.substr(at, end - at);
        at = end;
        Key key;
        if (name.size() == 5 && SameName(name.substr(0, 4), "key:") &&
            std::isalnum(static_cast<unsigned char>(name[4]))) {
            // By its label: the letter or digit is the game's own code for it.
            key.label = static_cast<std::int16_t>(std::toupper(static_cast<unsigned char>(name[4])));
        } else if (const auto place = KeyPlaceFromName(name)) {
            if (KeptByTheProgram(*place)) {
                problems.push_back(std::string(name) + " is kept for " +
                                   (*place == kPlacePause ? "Pause" : "Alt+Enter (fullscreen)"));
                continue;
            }
            key.place = *place;
        } else {
            problems.push_back(std::string(name) + " is not a key's name");
            continue;
        }
        if (std::find(punch.keys_.begin(), punch.keys_.end(), key) == punch.keys_.end()) punch.keys_.push_back(key);
    }
    if (punch.keys_.empty()) return std::nullopt;
    return punch;
}

std::string PunchKeys::Text() const {
    std::string text;
    for (const Key& key : keys_) {
        if (!text.empty()) text += ' ';
        if (key.place)
            text += KeyPlaceName(key.place);
        else
            text += std::string("key:") + static_cast<char>(key.label);
    }
    return text;
}

std::optional<std::int16_t> PunchKeys::Translate(KeyPlace place, std::optional<std::int16_t> code) const {
    for (const Key& key : keys_)
        if ((key.place && key.place == place) || (key.label && code && key.label == *code)) return keys::kZ;
    if (code && *code == keys::kZ) return std::nullopt;
    return code;
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
#include "host/punch_keys.h"

#include <algorithm>
#include <cctype>

#include "host/catalogue.h"
#include "runtime/key_codes.h"

namespace torvane {
namespace {

struct NamedPlace {
    std::string_view name;
    KeyPlace place;
};

// The keys of a full-size keyboard, by their USB HID usage.
constexpr NamedPlace kNamedPlaces[] = {
    {"A", 0x04},
    {"B", 0x05},
    {"C", 0x06},
    {"D", 0x07},
    {"E", 0x08},
    {"F", 0x09},
    {"G", 0x0A},
    {"H", 0x0B},
    {"I", 0x0C},
    {"J", 0x0D},
    {"K", 0x0E},
    {"L", 0x0F},
    {"M", 0x10},
    {"N", 0x11},
    {"O", 0x12},
    {"P", 0x13},
    {"Q", 0x14},
    {"R", 0x15},
    {"S", 0x16},
    {"T", 0x17},
    {"U", 0x18},
    {"V", 0x19},
    {"W", 0x1A},
    {"X", 0x1B},
    {"Y", 0x1C},
    {"Z", 0x1D},
    {"1", 0x1E},
    {"2", 0x1F},
    {"3", 0x20},
    {"4", 0x21},
    {"5", 0x22},
    {"6", 0x23},
    {"7", 0x24},
    {"8", 0x25},
    {"9", 0x26},
    {"0", 0x27},
    {"F1", 0x3A},
    {"F2", 0x3B},
    {"F3", 0x3C},
    {"F4", 0x3D},
    {"F5", 0x3E},
    {"F6", 0x3F},
    {"F7", 0x40},
    {"F8", 0x41},
    {"F9", 0x42},
    {"F10", 0x43},
    {"F11", 0x44},
    {"F12", 0x45},
    {"Keypad1", 0x59},
    {"Keypad2", 0x5A},
    {"Keypad3", 0x5B},
    {"Keypad4", 0x5C},
    {"Keypad5", 0x5D},
    {"Keypad6", 0x5E},
    {"Keypad7", 0x5F},
    {"Keypad8", 0x60},
    {"Keypad9", 0x61},
    {"Keypad0", 0x62},
    {"Return", 0x28},
    {"Escape", 0x29},
    {"Backspace", 0x2A},
    {"Tab", 0x2B},
    {"Space", 0x2C},
    {"Minus", 0x2D},
    {"Equals", 0x2E},
    {"LeftBracket", 0x2F},
    {"RightBracket", 0x30},
    {"Backslash", 0x31},
    {"Semicolon", 0x33},
    {"Apostrophe", 0x34},
    {"Grave", 0x35},
    {"Comma", 0x36},
    {"Period", 0x37},
    {"Slash", 0x38},
    {"CapsLock", 0x39},
    {"PrintScreen", 0x46},
    {"ScrollLock", 0x47},
    {"Pause", 0x48},
    {"Insert", 0x49},
    {"Home", 0x4A},
    {"PageUp", 0x4B},
    {"Delete", 0x4C},
    {"End", 0x4D},
    {"PageDown", 0x4E},
    {"Right", 0x4F},
    {"Left", 0x50},
    {"Down", 0x51},
    {"Up", 0x52},
    {"NumLock", 0x53},
    {"KeypadDivide", 0x54},
    {"KeypadMultiply", 0x55},
    {"KeypadMinus", 0x56},
    {"KeypadPlus", 0x57},
    {"KeypadEnter", 0x58},
    {"KeypadPeriod", 0x63},
    {"NonUSBackslash", 0x64},
    {"Application", 0x65},
    {"LeftCtrl", 0xE0},
    {"LeftShift", 0xE1},
    {"LeftAlt", 0xE2},
    {"LeftGUI", 0xE3},
    {"RightCtrl", 0xE4},
    {"RightShift", 0xE5},
    {"RightAlt", 0xE6},
    {"RightGUI", 0xE7},
};

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Keys the program keeps for itself: the player's Pause, and Alt+Enter
// (either Enter, either Alt), which switches fullscreen.
bool KeptByTheProgram(KeyPlace place) {
    return place == kPlacePause || place == kPlaceReturn || place == kPlaceKeypadEnter || place == 0xE2 ||
           place == 0xE6;
}

}  // namespace

std::string_view KeyPlaceName(KeyPlace place) {
    for (const NamedPlace& p : kNamedPlaces)
        if (p.place == place) return p.name;
    return {};
}

std::optional<KeyPlace> KeyPlaceFromName(std::string_view name) {
    for (const NamedPlace& p : kNamedPlaces)
        if (SameName(p.name, name)) return p.place;
    return std::nullopt;
}

PunchKeys::PunchKeys() : keys_{Key{0, keys::kZ}} {}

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
                problems.push_back(*place == kPlacePause
                                       ? Tr("{key} is kept for Pause", {{"key", name}})
                                       : Tr("{key} is kept for Alt+Enter (fullscreen)", {{"key", name}}));
                continue;
            }
            key.place = *place;
        } else {
            problems.push_back(Tr("{key} is not a key's name", {{"key", name}}));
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

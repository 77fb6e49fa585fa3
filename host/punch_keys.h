// SPDX-License-Identifier: MIT
#pragma once
// The keys that throw the punch. The game reads one key code for it (90,
// keys::kZ); the player may put the punch on any keys, each named by its
// place on the keyboard ("Z", "Space", "LeftCtrl": the key that sits where
// a US keyboard has it, whatever the layout prints on it) or by what the
// layout prints on it ("key:Q"). The backend hands the game 90 for a punch
// key and nothing for a key that would give 90 and is not one, so that
// recordings hold the same `key 90 0` whichever key threw the punch.
//
// A key's place is its USB HID usage (the keyboard page), which SDL's
// scancodes are; the other backends turn their own scan codes into it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The USB HID usage of the key at a place on the keyboard (0: none known).
using KeyPlace = std::uint16_t;

// The place of the key named `name` (case does not matter), or nullopt.
std::optional<KeyPlace> KeyPlaceFromName(std::string_view name);
// The name of a place, as KeyPlaceFromName reads it ("" for none known).
std::string_view KeyPlaceName(KeyPlace place);

// A few places the backends need by name.
inline constexpr KeyPlace kPlaceZ = 0x1D;
inline constexpr KeyPlace kPlaceReturn = 0x28;
inline constexpr KeyPlace kPlaceSpace = 0x2C;
inline constexpr KeyPlace kPlacePause = 0x48;
inline constexpr KeyPlace kPlaceKeypadEnter = 0x58;

class PunchKeys {
public:
    // The key labelled Z alone ("key:Z"), as the game always had it: by its
    // label, so that the punch is where the player's keyboard prints Z,
    // whatever the layout and on a virtual keyboard whose codes follow no
    // PC keyboard's.
    PunchKeys();

    // Reads a list of key names separated by spaces. A name that is not a
    // key, or a key the program keeps for itself (Pause, Enter and Alt:
    // Pause and Alt+Enter), is left out with one line in `problems`.
    // Nullopt when the list names no usable key at all (the caller keeps
    // the default, and says so).
    static std::optional<PunchKeys> Parse(std::string_view text, std::vector<std::string>& problems);

    // The list as Parse reads it ("Z", "Z Space", "key:Q").
    std::string Text() const;

    // The key code the game gets for a key that has this place and for
    // which the backend worked out `code` (by its label, as always): 90 for
    // a punch key; nullopt for a key that is not one and would give 90;
    // else `code` as it is.
    std::optional<std::int16_t> Translate(KeyPlace place, std::optional<std::int16_t> code) const;

    bool operator==(const PunchKeys&) const = default;

private:
    struct Key {
        KeyPlace place = 0;      // by place, or
        std::int16_t label = 0;  // by label: the game's code for it ('Q')
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys_;
};

}  // namespace torvane

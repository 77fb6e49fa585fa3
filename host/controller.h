// SPDX-License-Identifier: MIT
#pragma once
// What a game controller's buttons mean to the game. A backend reports the
// buttons by their place in the standard layout (the browsers' "standard"
// gamepad mapping, which SDL's game controllers and XInput share): 0-3 the
// face buttons (south, east, west, north: A, B, X, Y on the usual pad), 9
// Start. Any face button is one press of Z; Start toggles Pause; every
// other button and every axis does nothing. A held button does not repeat,
// unlike a held key, whose auto-repeat the game sees.

#include <array>
#include <cstdint>
#include <optional>

#include "host/clock.h"

namespace torvane {

class Session;

// The standard layout's buttons that mean something here.
inline constexpr int kPadSouth = 0;
inline constexpr int kPadEast = 1;
inline constexpr int kPadWest = 2;
inline constexpr int kPadNorth = 3;
inline constexpr int kPadStart = 9;
// How many buttons the standard layout has (the last is the Home button).
inline constexpr int kPadButtons = 17;

enum class PadAction { kPunch, kPause };

// Which pads hold which buttons down, for the no-repeat rule: only a button
// going down does anything. Pads are the backend's own numbers (SDL's
// instance ids, XInput's slots, the page's gamepad indexes).
class Controllers {
public:
    // Button `button` of pad `pad` went down or up. What the game does
    // about it, if anything: nothing for a button that was already down.
    std::optional<PadAction> Button(int pad, int button, bool down);
    // For a backend that polls: the pad's whole state as a bit mask (bit N
    // for button N). The action of each button that went down since the
    // last call, in button order (at most one punch and one pause).
    std::array<std::optional<PadAction>, 2> Poll(int pad, std::uint32_t buttons);
    // The pad went away: its buttons count as up.
    void Removed(int pad);

private:
    static constexpr int kPads = 16;
    std::uint32_t* Held(int pad);

    struct Pad {
        int id = -1;
        std::uint32_t held = 0;
    };
    std::array<Pad, kPads> pads_{};
};

// Hands a pad's action to the session at `now`: a punch is a key-down of Z
// with no Shift (recorded as "key 90 0"), a pause toggles the player's Pause.
void ApplyPadAction(Session& session, PadAction action, SchedTime now);

}  // namespace torvane

// SPDX-License-Identifier: MIT
#include "host/controller.h"

#include "host/session.h"
#include "runtime/key_codes.h"

namespace torvane {
namespace {

// Turns button reports into punches and pauses by keeping, for each pad, a mask of the buttons
// that are down. Single events enter through Button and whole states through Poll, which calls
// Button for each bit, so both follow the same rule for what counts as a press. The resulting
// action goes to the session through ApplyPadAction.
std::optional<PadAction> Meaning(int button) {
    switch (button) {
    case kPadSouth:
    case kPadEast:
    case kPadWest:
    case kPadNorth: return PadAction::kPunch;
    case kPadStart: return PadAction::kPause;
    default: return std::nullopt;
    }
}

}  // namespace

// A pad already known is looked for in the whole table before a free slot is claimed. Negative ids
// mark free slots, so a pad's own number must be 0 or more.
std::uint32_t* Controllers::Held(int pad) {
    Pad* free = nullptr;
    for (Pad& p : pads_) {
        if (p.id == pad) return &p.held;
        if (!free && p.id < 0) free = &p;
    }
    if (!free) return nullptr;  // more pads than anyone plays with: the rest do nothing
    free->id = pad;
    free->held = 0;
    return &free->held;
}

std::optional<PadAction> Controllers::Button(int pad, int button, bool down) {
    if (button < 0 || button >= kPadButtons) return std::nullopt;
    std::uint32_t* held = Held(pad);
    if (!held) return std::nullopt;
    const std::uint32_t bit = 1u << button;
    const bool was_down = (*held & bit) != 0;
    if (down)
        *held |= bit;
    else
        *held &= ~bit;
    // The mask is already updated here, for releases too, so the next press counts again: down,
    // down, up, down gives two actions.
    if (!down || was_down) return std::nullopt;
    return Meaning(button);
}

std::array<std::optional<PadAction>, 2> Controllers::Poll(int pad, std::uint32_t buttons) {
    std::array<std::optional<PadAction>, 2> actions{};
    bool punched = false, paused = false;
    // Goes on after a punch is found, because Button must record each bit; one left out would look
    // newly pressed in the next poll.
    for (int b = 0; b < kPadButtons; ++b) {
        const std::optional<PadAction> action = Button(pad, b, (buttons >> b) & 1u);
        if (!action) continue;
        // Two face buttons pressed in one poll are one punch, as they would
        // be one key press.
        if (*action == PadAction::kPunch && !punched) {
            actions[0] = action;
            punched = true;
        } else if (*action == PadAction::kPause && !paused) {
            actions[1] = action;
            paused = true;
        }
    }
    return actions;
}

void Controllers::Removed(int pad) {
    for (Pad& p : pads_)
        if (p.id == pad) p = Pad{};
}

void ApplyPadAction(Session& session, PadAction action, SchedTime now) {
    switch (action) {
    case PadAction::kPunch: session.Key(keys::kZ, keys::PackShift(false, false, false), now); break;
    case PadAction::kPause: session.TogglePause(now); break;
    }
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
#include "platform/win32/xinput.h"

#include <xinput.h>

#include "platform/win32/clock.h"

namespace torvane {

std::uint32_t StandardButtons(std::uint16_t xinput_buttons) {
    struct Pair {
        std::uint16_t xinput;
        int standard;
    };
    constexpr Pair kButtons[] = {
        {XINPUT_GAMEPAD_A, kPadSouth}, {XINPUT_GAMEPAD_B, kPadEast},      {XINPUT_GAMEPAD_X, kPadWest},
        {XINPUT_GAMEPAD_Y, kPadNorth}, {XINPUT_GAMEPAD_START, kPadStart},
    };
    std::uint32_t out = 0;
    for (const Pair& p : kButtons)
        if (xinput_buttons & p.xinput) out |= 1u << p.standard;
    return out;
}

XInputPads::XInputPads() {
    HMODULE dll = LoadLibraryW(L"xinput1_4.dll");  // kept for the program's life
    if (!dll) dll = LoadLibraryW(L"xinput9_1_0.dll");
    if (!dll) return;
    get_state_ = reinterpret_cast<GetStateFn>(reinterpret_cast<void (*)()>(GetProcAddress(dll, "XInputGetState")));
    // The first poll looks at every slot.
    next_poll_ = next_scan_ = PerformanceNow();
}

std::optional<SchedTime> XInputPads::NextPoll() const {
    if (!get_state_) return std::nullopt;
    return next_poll_;
}

void XInputPads::Poll(SchedTime now, const std::function<void(PadAction)>& act) {
    if (!get_state_ || now < next_poll_) return;
    const bool scan = now >= next_scan_;
    if (scan) next_scan_ = now + kEmptyEvery;
    bool any = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!connected_[slot] && !scan) continue;
        XINPUT_STATE state{};
        if (get_state_(static_cast<DWORD>(slot), &state) != ERROR_SUCCESS) {
            // Unplugged: its buttons count as up, and a button held as it
            // comes back is a press.
            if (connected_[slot]) controllers_.Removed(slot);
            connected_[slot] = false;
            continue;
        }
        connected_[slot] = any = true;
        for (const std::optional<PadAction>& action : controllers_.Poll(slot, StandardButtons(state.Gamepad.wButtons)))
            if (action) act(*action);
    }
    next_poll_ = any ? now + kConnectedEvery : next_scan_;
}

}  // namespace torvane

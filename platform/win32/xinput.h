// SPDX-License-Identifier: MIT
#pragma once
// Game controllers through XInput, the Windows API for Xbox-style pads.
//
// XInput's DLL is loaded when the program starts: xinput1_4.dll (Windows 8
// and later), else xinput9_1_0.dll (Windows 7). With neither the game plays
// from the keyboard alone, and says nothing: a missing controller library
// is no error. XInput sends no messages, so its four slots are polled: a
// connected pad every few milliseconds while the game waits between ticks,
// and the empty slots about once a second, since asking an empty slot is
// slow. Each poll hands the pad's buttons to host/controller.h's rules.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/controller.h"
#include "platform/win32/windows_headers.h"

namespace torvane {

// XInput's wButtons bits as the standard layout's bit mask: A, B, X, Y as
// the face buttons 0-3 (south, east, west, north), Start as 9.
std::uint32_t StandardButtons(std::uint16_t xinput_buttons);

class XInputPads {
public:
    static constexpr SchedTime kConnectedEvery = std::chrono::milliseconds(4);
    static constexpr SchedTime kEmptyEvery = std::chrono::seconds(1);

    // Loads XInput if the system has it.
    XInputPads();
    XInputPads(const XInputPads&) = delete;
    XInputPads& operator=(const XInputPads&) = delete;

    // When the next poll is due; nullopt without XInput.
    std::optional<SchedTime> NextPoll() const;
    // Polls the slots that are due at `now`: each button that went down on a
    // pad is handed to `act` as what it means (a punch or Pause).
    void Poll(SchedTime now, const std::function<void(PadAction)>& act);

private:
    static constexpr int kSlots = 4;  // XUSER_MAX_COUNT
    using GetStateFn = DWORD(WINAPI*)(DWORD, void*);

    GetStateFn get_state_ = nullptr;
    std::array<bool, kSlots> connected_{};
    SchedTime next_poll_{};
    SchedTime next_scan_{};  // the empty slots' next poll
    Controllers controllers_;
};

}  // namespace torvane

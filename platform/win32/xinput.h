// SPDX-License-Identifier: MIT
#pragma once
// Game controllers through XInput, the Windows API for Xbox-style pads.
//
// XInput's DLL is loaded when the program starts: xinput1_4.dll (Windows 8
// and later), else xinput9_1_0.dll (Windows 7). With neither the game plays
// from the keyboard alone, and says nothing: a missing controller library
// is no error.
//
// XInput sends no messages, so its four slots are polled, on a thread of
// their own that only sleeps in between: a connected pad every 8 ms (the
// usual pad reports its state 125 times a second, so every change is seen,
// a tap of a button among them), the empty slots about once a second, since
// asking an empty slot is slow. The game's own loop is not woken for it:
// only a change of a pad's buttons is posted to the window, as a message,
// and handed there to host/controller.h's rules.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "host/controller.h"
#include "platform/win32/windows_headers.h"

namespace torvane {

// XInput's wButtons bits as the standard layout's bit mask: A, B, X, Y as
// the face buttons 0-3 (south, east, west, north), Start as 9.
std::uint32_t StandardButtons(std::uint16_t xinput_buttons);

class XInputPads {
public:
    static constexpr DWORD kConnectedEveryMs = 8;
    static constexpr DWORD kEmptyEveryMs = 1000;
    static constexpr int kEmptyEvery = kEmptyEveryMs / kConnectedEveryMs;  // connected polls

    XInputPads() = default;
    ~XInputPads();
    XInputPads(const XInputPads&) = delete;
    XInputPads& operator=(const XInputPads&) = delete;

    // Loads XInput, if the system has it, and starts polling: each change
    // of a pad is posted to `window` as `message`, the slot in wparam, the
    // standard layout's buttons in lparam (-1: the pad went away).
    void Start(HWND window, UINT message);
    // On the window's thread, for each such message: each button that went
    // down is handed to `act` as what it means (a punch or Pause).
    void Changed(WPARAM slot, LPARAM buttons, const std::function<void(PadAction)>& act);

private:
    static constexpr int kSlots = 4;  // XUSER_MAX_COUNT
    using GetStateFn = DWORD(WINAPI*)(DWORD, void*);
    void Poll(HWND window, UINT message);

    GetStateFn get_state_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    HANDLE stop_event_ = nullptr;  // set when the game ends
    Controllers controllers_;      // the window thread's
};

}  // namespace torvane

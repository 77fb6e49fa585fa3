// SPDX-License-Identifier: MIT
#include "platform/win32/xinput.h"

#include <xinput.h>

#include <optional>
#include <system_error>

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

XInputPads::~XInputPads() {
    stop_ = true;
    if (stop_event_) SetEvent(stop_event_);
    if (thread_.joinable()) thread_.join();
    if (stop_event_) CloseHandle(stop_event_);
}

void XInputPads::Start(HWND window, UINT message) {
    HMODULE dll = LoadLibraryW(L"xinput1_4.dll");  // kept for the program's life
    if (!dll) dll = LoadLibraryW(L"xinput9_1_0.dll");
    if (!dll) return;
    get_state_ = reinterpret_cast<GetStateFn>(reinterpret_cast<void (*)()>(GetProcAddress(dll, "XInputGetState")));
    stop_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!get_state_ || !stop_event_) return;
    try {
        thread_ = std::thread([this, window, message] { Poll(window, message); });
    } catch (const std::system_error&) {
        // No thread to spare: the keyboard alone, as without XInput.
    }
}

void XInputPads::Poll(HWND window, UINT message) {
    std::array<std::optional<std::uint32_t>, kSlots> last{};  // nullopt: no pad there
    for (int round = 0; !stop_; round = (round + 1) % kEmptyEvery) {
        bool any = false;
        for (int slot = 0; slot < kSlots; ++slot) {
            if (!last[slot] && round != 0) continue;
            XINPUT_STATE state{};
            if (get_state_(static_cast<DWORD>(slot), &state) != ERROR_SUCCESS) {
                if (last[slot]) PostMessageW(window, message, static_cast<WPARAM>(slot), -1);
                last[slot].reset();
                continue;
            }
            any = true;
            const std::uint32_t buttons = StandardButtons(state.Gamepad.wButtons);
            if (last[slot] == buttons) continue;
            last[slot] = buttons;
            PostMessageW(window, message, static_cast<WPARAM>(slot), static_cast<LPARAM>(buttons));
        }
        if (any) {
            // A plain sleep, with no handle to wait on: under Wine it needs
            // no call to the Wine server. (Windows may round it up to its
            // timer's step, 16 ms by default: still shorter than any tap.)
            // The end of the game is seen at the next look.
            Sleep(kConnectedEveryMs);
        } else {
            // No pad: the next look at the empty slots in a second, unless
            // the game ends first.
            WaitForSingleObject(stop_event_, kEmptyEveryMs);
            round = kEmptyEvery - 1;
        }
    }
}

void XInputPads::Changed(WPARAM slot, LPARAM buttons, const std::function<void(PadAction)>& act) {
    const int pad = static_cast<int>(slot);
    if (buttons < 0) {
        // Unplugged: its buttons count as up, and a button held as it comes
        // back is a press.
        controllers_.Removed(pad);
        return;
    }
    for (const std::optional<PadAction>& action : controllers_.Poll(pad, static_cast<std::uint32_t>(buttons)))
        if (action) act(*action);
}

}  // namespace torvane

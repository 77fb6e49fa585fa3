// SPDX-License-Identifier: MIT
#include "platform/win32/keys.h"

#include "runtime/key_codes.h"

namespace torvane {

std::int16_t ShiftState() {
    return keys::PackShift(GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0);
}

std::int16_t GameKeyCode(WPARAM key) {
    if (key == VK_CANCEL) return keys::kPause;
    return static_cast<std::int16_t>(key & 0xFFFF);
}

bool IsFullscreenChord(WPARAM key, LPARAM flags) {
    constexpr LPARAM kAltHeld = LPARAM{1} << 29;  // the message's context code
    return key == VK_RETURN && (flags & kAltHeld) != 0;
}

bool IsRepeat(LPARAM flags) {
    constexpr LPARAM kWasDown = LPARAM{1} << 30;  // the key's previous state
    return (flags & kWasDown) != 0;
}

}  // namespace torvane

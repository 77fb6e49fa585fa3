// SPDX-License-Identifier: MIT
#pragma once
// What closes the game's own message box on a desktop window of the game's
// own (X11's and Wayland's), the same on both: a key that closes it
// (desktop_keys.h), not a held key's repeat; a click, that is a press and a
// release both on OK. A controller's face button is the pad source's.

#include <optional>

#include "host/desktop_keys.h"
#include "host/geometry.h"
#include "runtime/key_codes.h"
#include "ui/message_box.h"

namespace torvane {

class BoxInput {
public:
    explicit BoxInput(const MessageBoxLayout& layout) : layout_(layout) {}

    // A key going down on one of the box's windows: whether it closes the box.
    static bool Key(std::optional<keys::Code> code, bool repeat) {
        return !repeat && code && DismissesMessageBox(*code);
    }

    // The left button going down or up at (x, y) of the box's window, in its
    // pixels, the box drawn there as `fit` says: whether that closes the box.
    bool Button(bool pressed, int x, int y, const FrameScale& fit) {
        const int fx = x - fit.x, fy = y - fit.y;
        const bool on = fx >= 0 && fy >= 0 && layout_.InButton(fx / fit.factor, fy / fit.factor);
        if (pressed) {
            pressed_on_ok_ = on;
            return false;
        }
        const bool clicked = pressed_on_ok_ && on;
        pressed_on_ok_ = false;
        return clicked;
    }

private:
    const MessageBoxLayout& layout_;
    bool pressed_on_ok_ = false;
};

}  // namespace torvane

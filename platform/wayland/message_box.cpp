// SPDX-License-Identifier: MIT
#include "platform/wayland/message_box.h"

#include <algorithm>
#include <utility>

#include "host/box_input.h"
#include "ui/message_box.h"

namespace torvane {
namespace {

// While the box is up it hears the keys, the clicks and the game window's
// close; the game gets them back afterwards.
class TakenOver {
public:
    TakenOver(WaylandDisplay& display, WaylandWindow& owner)
        : display_(display),
          owner_(owner),
          key_(std::exchange(display.on_key, nullptr)),
          click_(std::exchange(display.on_click, nullptr)),
          other_(std::exchange(display.on_other, nullptr)),
          close_(std::exchange(owner.on_close, nullptr)) {}
    ~TakenOver() {
        display_.on_other = std::move(other_);
        display_.on_key = std::move(key_);
        display_.on_click = std::move(click_);
        owner_.on_close = std::move(close_);
    }
    TakenOver(const TakenOver&) = delete;
    TakenOver& operator=(const TakenOver&) = delete;

private:
    WaylandDisplay& display_;
    WaylandWindow& owner_;
    std::function<void(const WaylandKey&)> key_;
    std::function<void(const WaylandClick&)> click_;
    std::function<void()> other_;
    std::function<void()> close_;
};

}  // namespace

bool RunWaylandMessageBox(WaylandDisplay& display, WaylandWindow& owner, const std::string& title,
                          const std::string& prompt, std::string& why, const std::function<bool()>& pad_ok) {
    const MessageBoxLayout layout(prompt);
    Canvas frame(layout.width(), layout.height());
    layout.Draw(frame);

    // The box's pixels are as large on the screen as the game's: the game
    // window's blocks, in the compositor's units.
    const int units = std::max(1, owner.fit().factor / std::max(1, owner.buffer_scale()));
    WaylandWindowOptions options;
    options.title = title;
    options.width = layout.width() * units;
    options.height = layout.height() * units;
    options.fixed = true;
    options.parent = owner.toplevel();

    const TakenOver taken(display, owner);
    bool done = false;
    owner.on_close = [&] { done = true; };
    WaylandWindow box(display);
    box.on_close = [&] { done = true; };
    if (!box.Open(options, why)) return false;
    box.on_change = [&] { box.PresentWhole(frame); };

    // Only the box takes keys, but they may come on the game window: a
    // compositor may keep the keyboard on a fullscreen window while its
    // dialog is up (sway does), and the game window hands them on. A held
    // key's repeats dismiss nothing.
    BoxInput input(layout);
    display.on_key = [&](const WaylandKey& key) {
        const bool ours = key.surface == box.surface() || key.surface == owner.surface();
        if (ours && BoxInput::Key(key.code, key.repeat)) done = true;
    };
    // The pointer is in the surface's units; the box is drawn in its pixels.
    display.on_click = [&](const WaylandClick& click) {
        if (click.surface != box.surface()) return;
        const int x = static_cast<int>(click.x * box.buffer_scale()),
                  y = static_cast<int>(click.y * box.buffer_scale());
        if (input.Button(click.pressed, x, y, box.fit())) done = true;
    };

    display.on_other = [&] {
        if (pad_ok && pad_ok()) done = true;
    };

    box.PresentWhole(frame);
    while (!done) display.Wait(std::nullopt);
    // The box goes at once; the program ends right after.
    return true;
}

}  // namespace torvane

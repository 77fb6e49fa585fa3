// SPDX-License-Identifier: MIT
#include "platform/x11/message_box.h"

#include <utility>

#include "host/box_input.h"
#include "ui/message_box.h"

namespace torvane {
namespace {

// While the box is up it hears the keys, the clicks and the game window's
// close, and the game window giving the keyboard to the box is no Pause;
// the game gets them back afterwards.
class TakenOver {
public:
    TakenOver(X11Display& display, X11Window& owner)
        : display_(display),
          owner_(owner),
          key_(std::exchange(display.on_key, nullptr)),
          click_(std::exchange(display.on_click, nullptr)),
          other_(std::exchange(display.on_other, nullptr)),
          close_(std::exchange(owner.on_close, nullptr)),
          deactivated_(std::exchange(owner.on_deactivated, nullptr)) {}
    ~TakenOver() {
        display_.on_other = std::move(other_);
        display_.on_key = std::move(key_);
        display_.on_click = std::move(click_);
        owner_.on_close = std::move(close_);
        owner_.on_deactivated = std::move(deactivated_);
    }
    TakenOver(const TakenOver&) = delete;
    TakenOver& operator=(const TakenOver&) = delete;

private:
    X11Display& display_;
    X11Window& owner_;
    std::function<void(const X11Key&)> key_;
    std::function<void(const X11Click&)> click_;
    std::function<void()> other_;
    std::function<void()> close_, deactivated_;
};

}  // namespace

bool RunX11MessageBox(X11Display& display, X11Window& owner, const std::string& title, const std::string& prompt,
                      std::string& why, const std::function<bool()>& pad_ok) {
    const MessageBoxLayout layout(prompt);
    Canvas frame(layout.width(), layout.height());
    layout.Draw(frame);

    // The box's pixels are as large on the screen as the game's, and it
    // goes over the middle of the game window where the window manager
    // lets a program place its windows.
    const int scale = owner.fit().factor;
    X11WindowOptions options;
    options.title = title;
    options.width = layout.width() * scale;
    options.height = layout.height() * scale;
    options.fixed = true;
    options.banded = true;
    options.parent = owner.window();
    const WindowPlace at = owner.Place();
    if (at.x && at.y) {
        options.x = *at.x + (owner.width() - options.width) / 2;
        options.y = *at.y + (owner.height() - options.height) / 2;
    }

    const TakenOver taken(display, owner);
    bool done = false;
    owner.on_close = [&] { done = true; };
    X11Window box(display);
    box.on_close = [&] { done = true; };
    if (!box.Open(options, why)) return false;
    box.on_change = [&] { box.PresentWhole(frame); };

    // Only the box takes keys, but they may come on the game window: a
    // window manager may keep the keyboard on a fullscreen window while
    // its dialog is up, and the game window hands them on. A held key's
    // repeats dismiss nothing.
    BoxInput input(layout);
    display.on_key = [&](const X11Key& key) {
        const bool ours = key.window == box.window() || key.window == owner.window();
        if (ours && BoxInput::Key(key.code, key.repeat)) done = true;
    };
    display.on_click = [&](const X11Click& click) {
        if (click.window == box.window() && input.Button(click.pressed, click.x, click.y, box.fit())) done = true;
    };
    display.on_other = [&] {
        if (pad_ok && pad_ok()) done = true;
    };

    box.Show();
    box.TakeFocus();
    box.PresentWhole(frame);
    while (!done) display.Wait(std::nullopt);
    // The box goes at once; the program ends right after.
    return true;
}

}  // namespace torvane

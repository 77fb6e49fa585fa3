// SPDX-License-Identifier: MIT
#include "platform/sdl/message_box.h"

#include <algorithm>

#include "host/desktop_keys.h"
#include "platform/sdl/controller.h"
#include "platform/sdl/display.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/present.h"
#include "ui/message_box.h"

namespace torvane {
namespace {

// Where the box goes and how large it is, in the window system's units.
struct BoxPlace {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int w = 0, h = 0;
};

// The box at the game window's scale, centred over it where the window
// system lets a program place its windows (a window manager may still place
// it itself).
BoxPlace PlaceBox(SDL_Window* owner, const MessageBoxLayout& layout, int scale) {
    // Window sizes are in the window system's units; on a high-DPI Wayland
    // output a unit is several pixels, and the game window tells how many.
    int per_unit = 1;
    int ox = 0, oy = 0, ow = 0, oh = 0;
    if (owner) {
        int pixels_w = 0, pixels_h = 0;
        SDL_GetWindowPosition(owner, &ox, &oy);
        SDL_GetWindowSize(owner, &ow, &oh);
        WindowPixelSize(owner, pixels_w, pixels_h);
        if (ow > 0 && pixels_w >= ow) per_unit = pixels_w / ow;
    }
    const int unit_scale = std::max(1, scale / per_unit);
    BoxPlace place;
    place.w = layout.width() * unit_scale;
    place.h = layout.height() * unit_scale;
    if (owner) {
        place.x = ox + (ow - place.w) / 2;
        place.y = oy + (oh - place.h) / 2;
    }
    return place;
}

// The box's window: a dialog to the window manager (no maximise or
// minimise, kept above its owner), modal for the game window, shown and
// given the keyboard. Null, with the reason in `why`, when it cannot be made.
SDL_Window* OpenBoxWindow(SDL_Window* owner, const std::string& title, const BoxPlace& place, std::string& why) {
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    SDL_Window* box = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    if (!box) {
        why = SDL_GetError();
        return nullptr;
    }
    if (owner) SDL_SetWindowModalFor(box, owner);
    SDL_ShowWindow(box);
    SDL_RaiseWindow(box);
    SDL_SetWindowInputFocus(box);
    return box;
}

// The box's event loop: both windows repainted when uncovered, the box's
// keys, its OK button and a controller's face buttons heard, until the
// player dismisses it.
class BoxLoop {
public:
    BoxLoop(SDL_Window* owner, SDL_Window* box, const MessageBoxLayout& layout,
            const std::function<void()>& repaint_owner)
        : owner_(owner),
          box_(box),
          layout_(layout),
          frame_(layout.width(), layout.height()),
          repaint_owner_(repaint_owner),
          box_id_(SDL_GetWindowID(box)),
          owner_id_(owner ? SDL_GetWindowID(owner) : 0),
          opened_(SDL_GetTicks()) {
        layout.Draw(frame_);
    }

    void Run() {
        Present();
        for (bool done = false; !done;) {
            SDL_Event event;
            if (SDL_WaitEvent(&event) != 1) break;
            done = Handle(event);
        }
    }

private:
    void Present() {
        int w = 0, h = 0;
        WindowPixelSize(box_, w, h);
        fit_ = FitFrame(frame_.width(), frame_.height(), w, h);
        PresentWholeWindow(box_, frame_.data(), frame_.width(), frame_.height(), frame_.pitch(), fit_);
    }

    // A point of the box window (in units) on the box's own pixel grid.
    bool OnButton(int ux, int uy) const {
        int units_w = 0, units_h = 0, pixels_w = 0, pixels_h = 0;
        SDL_GetWindowSize(box_, &units_w, &units_h);
        WindowPixelSize(box_, pixels_w, pixels_h);
        const int px = units_w > 0 ? ux * pixels_w / units_w : ux, py = units_h > 0 ? uy * pixels_h / units_h : uy;
        const int fx = px - fit_.x, fy = py - fit_.y;
        if (fx < 0 || fy < 0) return false;
        return layout_.InButton(fx / fit_.factor, fy / fit_.factor);
    }

    // True once the event dismisses the box.
    bool Handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT: EndIfDisplayLost(owner_ ? owner_ : box_); return true;
        case SDL_WINDOWEVENT: {
            const Uint8 what = event.window.event;
            const bool uncovered = what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SHOWN ||
                                   what == SDL_WINDOWEVENT_SIZE_CHANGED;
            if (event.window.windowID == box_id_) {
                if (uncovered) Present();
                return what == SDL_WINDOWEVENT_CLOSE;
            }
            if (event.window.windowID == owner_id_) {
                if (uncovered) repaint_owner_();
                return what == SDL_WINDOWEVENT_CLOSE;
            }
            return false;
        }
        case SDL_KEYDOWN:
            // A held key's repeats dismiss nothing.
            {
                // The box's keys, also when they come on the game window: a
                // window manager or compositor may keep the keyboard there
                // while the box is up, and the game window hands them on
                // (those pressed before the box opened were the game's).
                const bool on_box = event.key.windowID == box_id_;
                const bool handed_on = event.key.windowID == owner_id_ && event.key.timestamp >= opened_;
                if (!(on_box || handed_on) || event.key.repeat) return false;
                const auto code = VirtualKeyCode(event.key.keysym.sym, event.key.keysym.scancode);
                return code && DismissesMessageBox(*code);
            }
        case SDL_CONTROLLERBUTTONDOWN:
            // A controller's face button is its OK, as Return is the keyboard's.
            return IsFaceButton(event.cbutton.button);
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID == box_id_ && event.button.button == SDL_BUTTON_LEFT)
                pressed_on_ok_ = OnButton(event.button.x, event.button.y);
            return false;
        case SDL_MOUSEBUTTONUP: {
            // A click is a press and a release both on the button.
            if (event.button.windowID != box_id_ || event.button.button != SDL_BUTTON_LEFT) return false;
            const bool clicked = pressed_on_ok_ && OnButton(event.button.x, event.button.y);
            pressed_on_ok_ = false;
            return clicked;
        }
        default: return false;
        }
    }

    SDL_Window* owner_;
    SDL_Window* box_;
    const MessageBoxLayout& layout_;
    Canvas frame_;
    const std::function<void()>& repaint_owner_;
    const Uint32 box_id_, owner_id_;
    const Uint32 opened_;  // SDL's time when the box opened
    FrameScale fit_;
    bool pressed_on_ok_ = false;
};

}  // namespace

bool RunMessageBox(SDL_Window* owner, const std::string& title, const std::string& prompt, int scale,
                   const std::function<void()>& repaint_owner, std::string& why) {
    const MessageBoxLayout layout(prompt);
    SDL_Window* box = OpenBoxWindow(owner, title, PlaceBox(owner, layout, scale), why);
    if (!box) return false;
    BoxLoop(owner, box, layout, repaint_owner).Run();
    // The box goes at once; the program ends right after (the window itself
    // goes with the process, as the game window does).
    SDL_HideWindow(box);
    ForgetWindow(box);
    return true;
}

}  // namespace torvane

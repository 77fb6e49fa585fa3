// SPDX-License-Identifier: MIT
#include "platform/sdl/message_box.h"

#include <algorithm>

#include "platform/sdl/controller.h"
#include "platform/sdl/display.h"
#include "platform/sdl/present.h"
#include "ui/message_box.h"

namespace torvane {
namespace {

bool Dismisses(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_RETURN2 || key == SDLK_ESCAPE || key == SDLK_SPACE;
}

}  // namespace

bool RunMessageBox(SDL_Window* owner, const std::string& title, const std::string& prompt, int scale,
                   const std::function<void()>& repaint_owner, std::string& why) {
    const MessageBoxLayout layout(prompt);
    Frame frame(layout.width(), layout.height());
    layout.Draw(frame);

    // Window sizes are in the window system's units; on a high-DPI Wayland
    // output a unit is several pixels, and the game window tells how many.
    int per_unit = 1;
    if (owner) {
        int units_w = 0, units_h = 0, pixels_w = 0, pixels_h = 0;
        SDL_GetWindowSize(owner, &units_w, &units_h);
        WindowPixelSize(owner, pixels_w, pixels_h);
        if (units_w > 0 && pixels_w >= units_w) per_unit = pixels_w / units_w;
    }
    const int unit_scale = std::max(1, scale / per_unit);
    const int box_w = layout.width() * unit_scale, box_h = layout.height() * unit_scale;

    // Centred over the game window, where the window system lets a program
    // place its windows (a window manager may still place it itself).
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (owner) {
        int ox = 0, oy = 0, ow = 0, oh = 0;
        SDL_GetWindowPosition(owner, &ox, &oy);
        SDL_GetWindowSize(owner, &ow, &oh);
        x = ox + (ow - box_w) / 2;
        y = oy + (oh - box_h) / 2;
    }
    // A dialog to the window manager: no maximise or minimise, kept above
    // its owner.
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    SDL_Window* box = SDL_CreateWindow(title.c_str(), x, y, box_w, box_h,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    if (!box) {
        why = SDL_GetError();
        return false;
    }
    if (owner) SDL_SetWindowModalFor(box, owner);
    SDL_ShowWindow(box);
    SDL_RaiseWindow(box);
    SDL_SetWindowInputFocus(box);
    const Uint32 box_id = SDL_GetWindowID(box);
    const Uint32 owner_id = owner ? SDL_GetWindowID(owner) : 0;
    FrameScale fit;
    const auto present = [&] {
        int w = 0, h = 0;
        WindowPixelSize(box, w, h);
        fit = FitFrame(frame.width(), frame.height(), w, h);
        PresentWholeWindow(box, frame.data(), frame.width(), frame.height(), frame.pitch(), fit);
    };
    present();
    // A point of the box window (in units) on the box's own pixel grid.
    const auto on_button = [&](int ux, int uy) {
        int units_w = 0, units_h = 0, pixels_w = 0, pixels_h = 0;
        SDL_GetWindowSize(box, &units_w, &units_h);
        WindowPixelSize(box, pixels_w, pixels_h);
        const int px = units_w > 0 ? ux * pixels_w / units_w : ux, py = units_h > 0 ? uy * pixels_h / units_h : uy;
        const int fx = px - fit.x, fy = py - fit.y;
        if (fx < 0 || fy < 0) return false;
        return layout.InButton(fx / fit.factor, fy / fit.factor);
    };

    bool pressed_on_ok = false;
    for (bool done = false; !done;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) != 1) break;
        switch (event.type) {
        case SDL_QUIT:
            EndIfDisplayLost(owner ? owner : box);
            done = true;
            break;
        case SDL_WINDOWEVENT: {
            const Uint8 what = event.window.event;
            const bool uncovered = what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SHOWN ||
                                   what == SDL_WINDOWEVENT_SIZE_CHANGED;
            if (event.window.windowID == box_id) {
                if (uncovered) present();
                if (what == SDL_WINDOWEVENT_CLOSE) done = true;
            } else if (event.window.windowID == owner_id) {
                if (uncovered) repaint_owner();
                if (what == SDL_WINDOWEVENT_CLOSE) done = true;
            }
            break;
        }
        case SDL_KEYDOWN:
            // Only the box takes keys; a held key's repeats dismiss nothing.
            if (event.key.windowID == box_id && !event.key.repeat && Dismisses(event.key.keysym.sym)) done = true;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            // A controller's face button is its OK, as Return is the keyboard's.
            if (IsFaceButton(event.cbutton.button)) done = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID == box_id && event.button.button == SDL_BUTTON_LEFT)
                pressed_on_ok = on_button(event.button.x, event.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            // A click is a press and a release both on the button.
            if (event.button.windowID == box_id && event.button.button == SDL_BUTTON_LEFT) {
                if (pressed_on_ok && on_button(event.button.x, event.button.y)) done = true;
                pressed_on_ok = false;
            }
            break;
        default: break;
        }
    }
    // The box goes at once; the program ends right after (the window itself
    // goes with the process, as the game window does).
    SDL_HideWindow(box);
    ForgetWindow(box);
    return true;
}

}  // namespace torvane

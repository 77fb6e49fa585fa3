// SPDX-License-Identifier: MIT
#include "platform/sdl/controller.h"

#include <algorithm>
#include <string>

#include "platform/sdl/pad_watch.h"

namespace torvane {

std::optional<int> StandardButton(int sdl_button) {
    switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_A: return kPadSouth;
    case SDL_CONTROLLER_BUTTON_B: return kPadEast;
    case SDL_CONTROLLER_BUTTON_X: return kPadWest;
    case SDL_CONTROLLER_BUTTON_Y: return kPadNorth;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
    // 6 and 7, the triggers, are axes to SDL.
    case SDL_CONTROLLER_BUTTON_BACK: return 8;
    case SDL_CONTROLLER_BUTTON_START: return kPadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 10;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 11;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return 12;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 13;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 14;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 15;
    case SDL_CONTROLLER_BUTTON_GUIDE: return 16;
    default: return std::nullopt;  // the paddles, the touchpad's click, a share button
    }
}

bool IsFaceButton(int sdl_button) {
    const std::optional<int> button = StandardButton(sdl_button);
    return button && *button >= kPadSouth && *button <= kPadNorth;
}

GamePads::GamePads() = default;

// The watch stops before the pads it reads are gone with the process.
GamePads::~GamePads() = default;

bool GamePads::Start() {
    // SDL reads the pads when the watch says there is something to read,
    // never on its own: that would make its event wait a millisecond poll.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    // The sticks, triggers, touchpads and motion sensors mean nothing here:
    // no event for them, nor a wake-up of the game's wait. (The joystick's
    // own events stay on: SDL makes the controller's buttons from them.)
    for (const Uint32 type :
         {SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION, SDL_CONTROLLERTOUCHPADUP,
          SDL_CONTROLLERSENSORUPDATE, SDL_JOYBALLMOTION, SDL_SENSORUPDATE})
        SDL_EventState(type, SDL_IGNORE);
    watch_ = std::make_unique<PadWatch>([] { SDL_GameControllerUpdate(); },
                                        std::vector<std::string>{"/dev/input", "/dev"});
    if (!watch_->Start()) {
        watch_.reset();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return false;
    }
    return true;
}

void GamePads::Handle(const SDL_Event& event, Session& session, SchedTime now) {
    if (!watch_) return;
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // `which` is the device index here, the instance id in every other event.
        SDL_GameController* pad = nullptr;
        {
            const auto hold = watch_->Hold();
            pad = SDL_GameControllerOpen(event.cdevice.which);
        }
        if (!pad) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        const bool known = std::any_of(open_.begin(), open_.end(), [&](const auto& p) { return p.first == id; });
        if (known) {
            // Already open (announced twice): let go of the second reference.
            const auto hold = watch_->Hold();
            SDL_GameControllerClose(pad);
            return;
        }
        open_.emplace_back(id, pad);
        watch_->Add(id, SDL_GameControllerPath(pad));
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        const SDL_JoystickID id = event.cdevice.which;
        const auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& p) { return p.first == id; });
        if (it == open_.end()) return;
        watch_->Remove(id);
        {
            const auto hold = watch_->Hold();
            SDL_GameControllerClose(it->second);
        }
        open_.erase(it);
        // Its buttons count as up: plugged in again, a press is a new press.
        controllers_.Removed(id);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const std::optional<int> button = StandardButton(event.cbutton.button);
        if (!button) return;
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        if (const std::optional<PadAction> action = controllers_.Button(event.cbutton.which, *button, down))
            ApplyPadAction(session, *action, now);
        break;
    }
    default: break;
    }
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
#include "platform/sdl/controller.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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
GamePads::~GamePads() {
    if (queued_fd_ < 0) return;
    SDL_DelEventWatch(Queued, this);
    watch_.reset();
    close(queued_fd_);
}

bool GamePads::Start(Wait wait) {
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
    if (wait == Wait::kOnItsOwn) queued_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    watch_ = std::make_unique<PadWatch>([] { SDL_GameControllerUpdate(); },
                                        std::vector<std::string>{"/dev/input", "/dev"});
    if ((wait == Wait::kOnItsOwn && queued_fd_ < 0) || !watch_->Start()) {
        watch_.reset();
        if (queued_fd_ >= 0) close(queued_fd_);
        queued_fd_ = -1;
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return false;
    }
    // An event in SDL's queue wakes SDL's own wait; a wait of the game's
    // own is woken through the descriptor.
    if (queued_fd_ >= 0) SDL_AddEventWatch(Queued, this);
    return true;
}

int GamePads::Queued(void* self, SDL_Event* event) {
    // On whichever thread puts the event in SDL's queue (the watch's, or
    // one that plugs in a virtual pad), just before it does: so the event
    // is kept here, where the game's thread finds it once woken.
    switch (event->type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: break;
    default: return 0;
    }
    auto* pads = static_cast<GamePads*>(self);
    {
        const std::lock_guard<std::mutex> lock(pads->queued_mutex_);
        pads->queued_.push_back(*event);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(pads->queued_fd_, &one, sizeof one);
    return 0;
}

std::vector<SDL_Event> GamePads::TakeQueued() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(queued_fd_, &count, sizeof count);
    std::vector<SDL_Event> events;
    {
        const std::lock_guard<std::mutex> lock(queued_mutex_);
        events.swap(queued_);
    }
    // SDL's queue holds the same events, and the joysticks' own, which no
    // one else reads when SDL does not draw the game: it would fill up.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return events;
}

void GamePads::HandleQueued(Session& session, SchedTime now) {
    for (const SDL_Event& event : TakeQueued()) Handle(event, session, now);
}

bool GamePads::HandleQueuedInBox() {
    bool ok = false;
    for (const SDL_Event& event : TakeQueued()) {
        if (event.type != SDL_CONTROLLERBUTTONDOWN && event.type != SDL_CONTROLLERBUTTONUP) {
            HandleDevice(event);
            continue;
        }
        const std::optional<int> button = StandardButton(event.cbutton.button);
        if (!button) continue;
        // Kept in step with the game's own presses: a button held since
        // before the box is no new press.
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        if (controllers_.Button(event.cbutton.which, *button, down) && IsFaceButton(event.cbutton.button)) ok = true;
    }
    return ok;
}

void GamePads::Handle(const SDL_Event& event, Session& session, SchedTime now) {
    if (!watch_) return;
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: HandleDevice(event); break;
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

void GamePads::HandleDevice(const SDL_Event& event) {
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
    default: break;
    }
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
#pragma once
// Game controllers through SDL's GameController API: SDL's own mapping
// database says which of a pad's buttons is A, B, X, Y or Start (and
// SDL_GAMECONTROLLERCONFIG, which SDL reads itself, for a pad it does not
// know). Pads may be plugged in and pulled out while the game runs. What a
// button means is host/controller.h's: this only opens the pads and names
// their buttons by the standard layout.

#include <SDL.h>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "host/clock.h"
#include "host/controller.h"
#include "host/pad_source.h"

namespace torvane {

class PadWatch;
class Session;

// The standard layout's number for one of SDL's controller buttons
// (SDL_CONTROLLER_BUTTON_A is the south face button, 0, and so on), if it
// has one.
std::optional<int> StandardButton(int sdl_button);

// Whether one of SDL's controller buttons is a face button (A, B, X, Y).
bool IsFaceButton(int sdl_button);

class GamePads {
public:
    GamePads();
    ~GamePads();
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    // Where the game waits for its events: in SDL's queue (SDL draws the
    // game), or on a display of its own (see queued_fd).
    enum class Wait { kInSdlQueue, kOnItsOwn };

    // Starts SDL's game controllers, after its video if SDL draws the game;
    // the pads already plugged in then come as SDL_CONTROLLERDEVICEADDED
    // events. False when SDL cannot: the game is played from the keyboard
    // alone.
    bool Start(Wait wait = Wait::kInSdlQueue);

    // An SDL controller event: a pad plugged in is opened, one pulled out
    // closed, and a button's press goes to the session at `now`. Other
    // events are left alone.
    void Handle(const SDL_Event& event, Session& session, SchedTime now);

    // For a game that waits on its own display rather than in SDL's event
    // queue (the game's own Wayland window, Wait::kOnItsOwn): a descriptor
    // that is readable once the pads have had something to say, and the
    // call that then hands it all to Handle. -1 otherwise.
    int queued_fd() const { return queued_fd_; }
    void HandleQueued(Session& session, SchedTime now);
    // The same while a message box is up: pads come and go as usual, and
    // true when a face button went down (the box's OK).
    bool HandleQueuedInBox();

private:
    std::vector<SDL_Event> TakeQueued();
    // A pad plugged in or pulled out.
    void HandleDevice(const SDL_Event& event);
    static int Queued(void* self, SDL_Event* event);

    Controllers controllers_;
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> open_;
    std::unique_ptr<PadWatch> watch_;
    int queued_fd_ = -1;
    std::mutex queued_mutex_;
    std::vector<SDL_Event> queued_;
};

// SDL's game controllers for a backend that waits on a display of its own
// and draws nothing through SDL (the game's own Wayland window): the pads'
// events wake its wait through GamePads::queued_fd.
class SdlPadSource final : public PadSource {
public:
    int Start() override { return pads_.Start(GamePads::Wait::kOnItsOwn) ? pads_.queued_fd() : -1; }
    void HandleQueued(Session& session, SchedTime now) override { pads_.HandleQueued(session, now); }
    bool HandleQueuedInBox() override { return pads_.HandleQueuedInBox(); }

private:
    GamePads pads_;
};

}  // namespace torvane

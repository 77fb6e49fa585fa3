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
#include <optional>
#include <utility>
#include <vector>

#include "host/clock.h"
#include "host/controller.h"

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

    // Starts SDL's game controllers, after its video; the pads already
    // plugged in then come as SDL_CONTROLLERDEVICEADDED events. False when
    // SDL cannot: the game is played from the keyboard alone.
    bool Start();

    // An SDL controller event: a pad plugged in is opened, one pulled out
    // closed, and a button's press goes to the session at `now`. Other
    // events are left alone.
    void Handle(const SDL_Event& event, Session& session, SchedTime now);

private:
    Controllers controllers_;
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> open_;
    std::unique_ptr<PadWatch> watch_;
};

}  // namespace torvane

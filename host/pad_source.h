// SPDX-License-Identifier: MIT
#pragma once
// Game controllers for a backend that waits on a display of its own: the
// pads are read somewhere else (on Linux, by SDL's game controllers, see
// platform/sdl/controller.h), and what they say is queued until the
// backend's own wait finds the descriptor readable and asks for it. What a
// button means is host/controller.h's.

#include "host/clock.h"

namespace torvane {

class Session;

class PadSource {
public:
    virtual ~PadSource() = default;
    // Starts the pads (those already plugged in come as if plugged in now).
    // A descriptor that is readable once the pads have had something to
    // say; -1 when there are no pads to be had here (the game is played
    // from the keyboard alone).
    virtual int Start() = 0;
    // Hands what is queued to the session at `now`: pads come and go,
    // buttons punch and pause.
    virtual void HandleQueued(Session& session, SchedTime now) = 0;
    // The same while a message box is up: pads come and go as usual, and
    // true when a face button went down (the box's OK).
    virtual bool HandleQueuedInBox() = 0;
};

}  // namespace torvane

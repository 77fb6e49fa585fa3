// SPDX-License-Identifier: MIT
#pragma once
// Sleeping between events: the program waits for input until the next timer
// deadline and does nothing else meanwhile (no busy loop, no vsync spin).

#include <SDL.h>

#include <optional>

#include "host/clock.h"
#include "host/timer_schedule.h"

namespace torvane {

// How long before a deadline SDL's own wait for input hands over to a
// precise sleep (SDL's wait has millisecond resolution): only where the
// game cannot wait on its display's descriptor itself.
inline constexpr std::chrono::microseconds kPreciseSleepMargin{2000};

// The wait between ticks for a program whose windows are SDL's. On X11 it
// is one ppoll() on the X connection, on a timer set to the deadline
// (whose expiry the kernel keeps to the thread's timer slack, where a
// poll's own timeout may be a thousandth of itself late) and on a wake-up
// for events another thread puts in SDL's queue (game controllers). SDL
// reads the display only when that has something to read, or when Xlib
// already holds events it read while waiting for a reply. On any other
// video driver: SDL's own wait, then a precise sleep for the last stretch.
class EventWait {
public:
    // `window`: one of the program's windows, to find its display by.
    explicit EventWait(SDL_Window* window);
    ~EventWait();
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    // Waits for the next event or the deadline, whichever comes first.
    // Returns true with `event` filled in, or false once the deadline has
    // passed. With no deadline it waits for an event alone.
    bool Next(SDL_Event& event, std::optional<SchedTime> deadline);

    // Whether the wait is on the display's descriptor (X11) rather than in SDL.
    bool on_descriptor() const { return display_ != nullptr; }

private:
    bool WaitOnDescriptor(SDL_Event& event, std::optional<SchedTime> deadline);
    void Arm(std::optional<SchedTime> deadline);
    static int Woken(void* self, SDL_Event* event);

    void* display_ = nullptr;  // Xlib's Display
    int display_fd_ = -1;
    int timer_fd_ = -1;
    int wake_fd_ = -1;  // written when another thread queues an event for SDL
    SDL_threadID thread_ = 0;
    std::optional<SchedTime> armed_;
};

// Waits for the next event or the deadline in SDL's own wait, whichever
// comes first (the fallback of EventWait). Returns true with `event` filled
// in, or false once the deadline has passed.
bool WaitForEventOrDeadline(SDL_Event& event, std::optional<SchedTime> deadline);

// Sleeps until `when` on the monotonic clock, to the kernel's precision.
void SleepUntil(SchedTime when);

// Asks the kernel to wake this thread as close to its deadlines as it can.
void TightenTimerSlack();

}  // namespace torvane

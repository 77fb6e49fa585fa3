// SPDX-License-Identifier: MIT
#include "platform/sdl/event_wait.h"

#include <SDL_syswm.h>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#endif

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "host/clock.h"

namespace torvane {

namespace {

timespec ToTimespec(SchedTime when) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(when);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(s.count());
    ts.tv_nsec = static_cast<long>((when - s).count());
    return ts;
}

// Events another thread puts in SDL's queue that the game's wait must wake
// for: the controllers' (the pad watch has SDL read them on its thread).
bool WakesTheWait(Uint32 type) {
    return type == SDL_CONTROLLERDEVICEADDED || type == SDL_CONTROLLERDEVICEREMOVED ||
           type == SDL_CONTROLLERBUTTONDOWN || type == SDL_CONTROLLERBUTTONUP;
}

void Drain(int fd) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(fd, &count, sizeof count);
}

}  // namespace

void SleepUntil(SchedTime when) {
    const timespec ts = ToTimespec(when);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void TightenTimerSlack() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

bool WaitForEventOrDeadline(SDL_Event& event, std::optional<SchedTime> deadline) {
    if (!deadline) return SDL_WaitEvent(&event) == 1;
    for (;;) {
        if (SDL_PollEvent(&event)) return true;
        const SchedTime left = *deadline - SteadyNow();
        if (left <= SchedTime::zero()) return false;
        if (left <= kPreciseSleepMargin) {
            // The last stretch: input that comes meanwhile waits at most this long.
            SleepUntil(*deadline);
            return false;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left - kPreciseSleepMargin).count();
        if (ms <= 0) {
            SleepUntil(*deadline - kPreciseSleepMargin);
            continue;
        }
        if (SDL_WaitEventTimeout(&event, static_cast<int>(ms)) == 1) return true;
    }
}

EventWait::EventWait(SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (timer_fd_ < 0 || wake_fd_ < 0) {
        if (timer_fd_ >= 0) close(timer_fd_);
        if (wake_fd_ >= 0) close(wake_fd_);
        timer_fd_ = wake_fd_ = -1;
        return;
    }
    display_ = info.info.x11.display;
    display_fd_ = ConnectionNumber(info.info.x11.display);
    thread_ = SDL_ThreadID();
    SDL_AddEventWatch(Woken, this);
#else
    (void)window;
#endif
}

EventWait::~EventWait() {
    if (!display_) return;
    SDL_DelEventWatch(Woken, this);
    close(timer_fd_);
    close(wake_fd_);
}

int EventWait::Woken(void* self, SDL_Event* event) {
    auto* wait = static_cast<EventWait*>(self);
    // Events queued on the waiting thread are seen before it sleeps again.
    if (WakesTheWait(event->type) && SDL_ThreadID() != wait->thread_) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wait->wake_fd_, &one, sizeof one);
    }
    return 0;
}

bool EventWait::Next(SDL_Event& event, std::optional<SchedTime> deadline) {
    return display_ ? WaitOnDescriptor(event, deadline) : WaitForEventOrDeadline(event, deadline);
}

void EventWait::Arm(std::optional<SchedTime> deadline) {
    if (deadline == armed_) return;
    // Setting the timer again also clears an expiry not yet read.
    itimerspec at{};
    if (deadline) {
        at.it_value = ToTimespec(*deadline);
        // A zero time would disarm it: a deadline at the clock's very start is long past anyway.
        if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0) at.it_value.tv_nsec = 1;
    }
    timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &at, nullptr);
    armed_ = deadline;
}

bool EventWait::WaitOnDescriptor(SDL_Event& event, std::optional<SchedTime> deadline) {
#ifdef SDL_VIDEO_DRIVER_X11
    auto* display = static_cast<Display*>(display_);
    for (bool pump = false;;) {
        // What SDL holds already: events it read from the display, and those
        // other threads put in its queue.
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) return true;
        if (pump) {
            SDL_PumpEvents();
            pump = false;
            continue;
        }
        // Events Xlib read off the connection while waiting for a reply (a
        // present's) are no longer on the descriptor.
        if (XEventsQueued(display, QueuedAlready) > 0) {
            pump = true;
            continue;
        }
        if (deadline && SteadyNow() >= *deadline) return false;
        // Requests still in Xlib's buffer reach the server before the sleep.
        if (display->bufptr != display->buffer) XFlush(display);
        Arm(deadline);
        pollfd fds[3] = {{display_fd_, POLLIN, 0}, {timer_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        if (ppoll(fds, 3, nullptr, nullptr) < 0) continue;  // a signal: look again
        if (fds[2].revents & POLLIN) Drain(wake_fd_);
        if (fds[0].revents) {
            // Readable, or the connection is gone: SDL's reading of it finds out which.
            pump = true;
            continue;
        }
        if (fds[1].revents & POLLIN) {
            armed_.reset();
            return false;
        }
    }
#else
    return WaitForEventOrDeadline(event, deadline);
#endif
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
// bench-minimal-x11: the least an X11 client can do to show this game, as
// the floor for the game's cost on X11. Raw Xlib and MIT-SHM, no SDL: one
// window of 476 x 261 (times --scale N), one shared-memory image the size of
// the window, one timer on the game's schedule waited for with the X
// connection in one ppoll() (a timerfd holds the deadline; --interval 500
// for the karateka's fall, the game's slowest timer), and on each tick
// a 64-pixel block moved: its old and new place scaled into the image and
// put. Before the image is written again the server must be done reading it:
// by default the put asks for MIT-SHM's completion event, read when the
// connection has something; --sync waits for the server after each put
// instead (a round trip, as SDL's framebuffer does). Writes the same
// TORVANE_TICK_LOG as the game. Runs until killed.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/clock.h"
#include "host/geometry.h"
#include "host/tick_log.h"
#include "host/timer_schedule.h"
#include "moving_block.h"

using namespace torvane;

namespace {

timespec ToTimespec(SchedTime when) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(when);
    return timespec{static_cast<time_t>(s.count()), static_cast<long>((when - s).count())};
}

}  // namespace

int main(int argc, char** argv) {
    int scale = 1, interval = 1;
    bool sync = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            scale = std::clamp(std::atoi(argv[++i]), kMinScale, kMaxScale);
        else if (std::strcmp(argv[i], "--interval") == 0 && i + 1 < argc)
            interval = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--sync") == 0)
            sync = true;
    }
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "bench-minimal-x11: no X display\n");
        return 1;
    }
    if (!XShmQueryExtension(d)) {
        std::fprintf(stderr, "bench-minimal-x11: the X server has no MIT-SHM\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    if (depth != 24 && depth != 32) {
        std::fprintf(stderr, "bench-minimal-x11: needs a true-colour screen\n");
        return 1;
    }
    const int w = MovingBlock::kW * scale, h = MovingBlock::kH * scale;
    const Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(w),
                                              static_cast<unsigned>(h), 0, 0, 0);
    XStoreName(d, window, "minimal");
    XSelectInput(d, window, ExposureMask | StructureNotifyMask | KeyPressMask);

    XShmSegmentInfo shm{};
    XImage* image = XShmCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm,
                                    static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!image) return 1;
    shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
    if (shm.shmid < 0) return 1;
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = True;
    XShmAttach(d, &shm);
    XSync(d, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);  // gone with the last detach
    const GC gc = XCreateGC(d, window, 0, nullptr);
    const int completion = XShmGetEventBase(d) + ShmCompletion;

    XMapWindow(d, window);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify) break;
    }

    MovingBlock frame;
    TickLog log;
    const SchedTime created = SteadyNow();
    TimerSchedule schedule({interval, 0, 0}, {true, false, false}, created);
    log.Create(created);
    log.Start(1, created);
    const FrameScale fit{scale, 0, 0};
    auto* pixels = reinterpret_cast<std::uint32_t*>(image->data);
    bool in_use = false;  // the server may still read the image

    const auto handle = [&](const XEvent& e) {
        if (e.type == completion) in_use = false;
    };
    const auto present = [&](const Rect* changed, int count) {
        while (in_use) {
            XEvent e;
            XNextEvent(d, &e);
            handle(e);
        }
        for (int i = 0; i < count; ++i)
            ScaleRect(frame.data(), MovingBlock::kW, MovingBlock::kH, MovingBlock::pitch(), changed[i], fit, pixels, w,
                      h, image->bytes_per_line);
        for (int i = 0; i < count; ++i) {
            const Rect r = ScaledRect(changed[i], fit, w, h);
            XShmPutImage(d, window, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                         static_cast<unsigned>(r.h), !sync && i + 1 == count);
        }
        if (sync) {
            XSync(d, False);
        } else {
            in_use = true;
            XFlush(d);
        }
    };
    const Rect all{0, 0, MovingBlock::kW, MovingBlock::kH};
    present(&all, 1);
    log.FirstPresent(SteadyNow());

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    SchedTime armed = SchedTime::min();
    for (;;) {
        const auto deadline = schedule.NextDeadline();
        const SchedTime now = SteadyNow();
        if (deadline && *deadline <= now) {
            if (schedule.TakeDue(now)) {
                log.Tick(1, now, *deadline);
                Rect changed[2];
                frame.Step(changed);
                present(changed, 2);
            }
            continue;
        }
        // Events Xlib already holds, then the connection and the deadline.
        bool expose = false;
        while (XQLength(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            handle(e);
            expose |= e.type == Expose;
        }
        if (expose) present(&all, 1);
        if (*deadline != armed) {
            itimerspec at{};
            at.it_value = ToTimespec(*deadline);
            timerfd_settime(timer, TFD_TIMER_ABSTIME, &at, nullptr);
            armed = *deadline;
        }
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {timer, POLLIN, 0}};
        if (ppoll(fds, 2, nullptr, nullptr) <= 0) continue;
        if (fds[0].revents) {
            if (fds[0].revents & (POLLHUP | POLLERR)) return 0;
            XEventsQueued(d, QueuedAfterReading);
        }
        if (fds[1].revents) armed = SchedTime::min();
    }
}

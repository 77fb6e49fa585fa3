// SPDX-License-Identifier: MIT
// bench-minimal-wayland: the least a Wayland client can do to show this
// game, as the floor for the game's own cost there. One window of 476 x 261
// units (times --scale N) with a buffer of as many pixels times the output's
// scale (--output-scale S: the game's own window learns it from the
// compositor), two buffers in shared memory written by the program itself,
// one timer on the game's schedule, and on each tick a 64-pixel block moved:
// what each buffer lacks since it was last written (its old and new place,
// and the step before when the other buffer showed it) scaled into it,
// damaged and committed. No frame, no keyboard, no message box. Writes the
// same TORVANE_TICK_LOG as the game. Runs until killed.

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/clock.h"
#include "host/geometry.h"
#include "host/tick_log.h"
#include "host/timer_schedule.h"
#include "moving_block.h"
#include "wayland-protocols/xdg-shell.h"

using namespace torvane;

namespace {

// Binds the compositor's globals, waits for the first configure, then draws into two halves of one
// shared memory block and sleeps in ppoll until the connection or the timer needs it. The listener
// callbacks run only inside dispatch calls on this one thread and set the flags in Client and
// Buffer that main reads, so those need no lock. The order of setup matters: the globals come
// before the surface, and an acknowledged configure before the first buffer is attached.
struct Client {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    bool configured = false;
};

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;
    bool whole = true;  // not yet written at all
    int age = 0;        // ticks since it was last written
};

// Called for each global the compositor announces. One that is not announced leaves its pointer
// null, which main checks after the roundtrip. The compositor is bound at version 4 because
// wl_surface_damage_buffer first exists there.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* c = static_cast<Client*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        c->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        c->wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}

}  // namespace

int main(int argc, char** argv) {
    int scale = 1, output_scale = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--scale") == 0) scale = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--output-scale") == 0) output_scale = std::max(1, std::atoi(argv[i + 1]));
    }
    // Woken as close to its deadlines as the game is.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench-minimal-wayland: no compositor\n");
        return 1;
    }
    Client client;
    static const wl_registry_listener registry = {&Global, [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(wl_display_get_registry(display), &registry, &client);
    wl_display_roundtrip(display);
    if (!client.compositor || !client.shm || !client.wm_base) {
        std::fprintf(stderr, "bench-minimal-wayland: the compositor lacks shared memory or xdg-shell\n");
        return 1;
    }
    static const xdg_wm_base_listener ping = {[](void*, xdg_wm_base* b, std::uint32_t s) { xdg_wm_base_pong(b, s); }};
    xdg_wm_base_add_listener(client.wm_base, &ping, nullptr);

    const int units_w = MovingBlock::kW * scale, units_h = MovingBlock::kH * scale;
    const int w = units_w * output_scale, h = units_h * output_scale;
    wl_surface* surface = wl_compositor_create_surface(client.compositor);
    xdg_surface* xsurface = xdg_wm_base_get_xdg_surface(client.wm_base, surface);
    static const xdg_surface_listener configure = {[](void* data, xdg_surface* s, std::uint32_t serial) {
        xdg_surface_ack_configure(s, serial);
        static_cast<Client*>(data)->configured = true;
    }};
    xdg_surface_add_listener(xsurface, &configure, &client);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xsurface);
    xdg_toplevel_set_title(toplevel, "minimal");
    xdg_toplevel_set_min_size(toplevel, units_w, units_h);
    xdg_toplevel_set_max_size(toplevel, units_w, units_h);
    wl_surface_set_buffer_scale(surface, output_scale);
    wl_surface_commit(surface);
    while (!client.configured)
        if (wl_display_dispatch(display) < 0) return 1;

    // Two buffers in one pool.
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
    const int fd = memfd_create("minimal", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes * 2)) != 0) return 1;
    auto* memory = static_cast<std::uint32_t*>(mmap(nullptr, bytes * 2, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (memory == MAP_FAILED) return 1;
    wl_shm_pool* pool = wl_shm_create_pool(client.shm, fd, static_cast<std::int32_t>(bytes * 2));
    Buffer buffers[2];
    static const wl_buffer_listener release = {
        [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }};
    for (int i = 0; i < 2; ++i) {
        buffers[i].pixels = memory + bytes / 4 * static_cast<std::size_t>(i);
        buffers[i].buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(bytes) * i, w, h, w * 4,
                                                      WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(buffers[i].buffer, &release, &buffers[i]);
    }

    MovingBlock frame;
    TickLog log;
    const SchedTime created = SteadyNow();
    TimerSchedule schedule({1, 0, 0}, {true, false, false}, created);
    log.Create(created);
    log.Start(1, created);
    const FrameScale fit{scale * output_scale, 0, 0};
    // The last two ticks' changes: a buffer written two ticks ago lacks both.
    Rect before[2] = {}, changed[2] = {};
    const auto scale_in = [&](Buffer* b, const Rect& r) {
        ScaleRect(frame.data(), MovingBlock::kW, MovingBlock::kH, MovingBlock::pitch(), r, fit, b->pixels, w, h, w * 4);
        const Rect out = ScaledRect(r, fit, w, h);
        wl_surface_damage_buffer(surface, out.x, out.y, out.w, out.h);
    };
    const auto present = [&] {
        Buffer* b = !buffers[0].busy ? &buffers[0] : !buffers[1].busy ? &buffers[1] : nullptr;
        if (!b) return;
        wl_surface_attach(surface, b->buffer, 0, 0);
        if (b->whole || b->age > 2) {
            scale_in(b, Rect{0, 0, MovingBlock::kW, MovingBlock::kH});
        } else {
            for (const Rect& r : changed) scale_in(b, r);
            if (b->age == 2)
                for (const Rect& r : before) scale_in(b, r);
        }
        for (Buffer& other : buffers) ++other.age;
        b->age = 0;
        b->whole = false;
        b->busy = true;
        wl_surface_commit(surface);
        wl_display_flush(display);
    };
    present();
    log.FirstPresent(SteadyNow());

    const int wfd = wl_display_get_fd(display);
    for (;;) {
        const auto deadline = schedule.NextDeadline();
        const SchedTime now = SteadyNow();
        if (deadline && *deadline <= now) {
            if (schedule.TakeDue(now)) {
                log.Tick(1, now, *deadline);
                before[0] = changed[0];
                before[1] = changed[1];
                frame.Step(changed);
                present();
            }
            continue;
        }
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        wl_display_flush(display);
        pollfd p{wfd, POLLIN, 0};
        const auto left = deadline
                              ? std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - SteadyNow()).count()
                              : 0;
        timespec ts{static_cast<time_t>(std::max<long long>(0, left) / 1000000000),
                    static_cast<long>(std::max<long long>(0, left) % 1000000000)};
        if (ppoll(&p, 1, deadline ? &ts : nullptr, nullptr) > 0) {
            if (wl_display_read_events(display) < 0) return 1;
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) return 1;
    }
}

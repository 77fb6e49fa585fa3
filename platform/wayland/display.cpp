// SPDX-License-Identifier: MIT
#include "platform/wayland/display.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/catalogue.h"
#include "host/clock.h"
#include "platform/wayland/shm.h"
#include "platform/xkb/keys.h"
#include "wayland-protocols/xdg-decoration.h"
#include "wayland-protocols/xdg-shell.h"

namespace torvane {

namespace {

// The compositor checks now and then that the game still answers.
void Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
// libwayland keeps the pointer to a listener, not a copy of it, so this one and the static ones
// further down have to outlive the objects they are added to.
const xdg_wm_base_listener kWmBase = {&Ping};

}  // namespace

// Also right for a connection that failed halfway or was never tried: each member starts as null
// or -1 and is released only if it was set. The disconnect comes last, because destroying a proxy
// still uses the display it belongs to.
WaylandDisplay::~WaylandDisplay() {
    if (timer_fd_ >= 0) close(timer_fd_);
    if (!display_) return;
    // The surface goes before the theme, which owns the buffer attached to it.
    if (cursor_surface_) wl_surface_destroy(cursor_surface_);
    if (cursor_theme_) wl_cursor_theme_destroy(cursor_theme_);
    if (keymap_fd_ >= 0) close(keymap_fd_);
    if (key_state_) xkb_state_unref(key_state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
    // Each proxy is the client's own memory: disconnecting frees none of them.
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (pointer_) wl_pointer_destroy(pointer_);
    if (seat_) wl_seat_destroy(seat_);
    // Outputs unplugged earlier were destroyed and taken off the list by GlobalRemove, so none is
    // destroyed twice.
    for (const Output& o : outputs_) wl_output_destroy(o.output);
    if (decorations_) zxdg_decoration_manager_v1_destroy(decorations_);
    if (wm_base_) xdg_wm_base_destroy(wm_base_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

// The log handler is one for the whole process. The result is therefore kept until the handler
// that prints to stderr is in place, on failure as well as on success.
bool WaylandDisplay::Connect(std::string& why) {
    // libwayland's own complaints while it connects ("error: XDG_RUNTIME_DIR
    // is invalid ...") are kept back: the game says why in one line of its
    // own, or SDL's Wayland driver tries next and says so in its words.
    wl_log_set_handler_client([](const char*, va_list) {});
    const bool connected = ConnectQuietly(why);
    wl_log_set_handler_client([](const char* format, va_list args) { std::vfprintf(stderr, format, args); });
    return connected;
}

// Stops at the first thing missing and gives that as the reason. What was made up to then stays in
// the members for the destructor to release, so a second try on the same object would overwrite
// it.
bool WaylandDisplay::ConnectQuietly(std::string& why) {
    // Null means the name in WAYLAND_DISPLAY, or wayland-0 if that is unset. The reason for a
    // failure is in errno, which has to be read before another call changes it.
    display_ = wl_display_connect(nullptr);
    if (!display_) {
        why = Tr("cannot connect to the compositor: {why}", {{"why", ErrnoText(errno)}});
        return false;
    }
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    static const wl_registry_listener registry = {&Global, &GlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registry, this);
    // The globals, then what they say about themselves (formats, scales, the seat).
    Roundtrip();
    // The first trip brings the calls to Global, and the binds made there are requests of their
    // own; the second waits for their answers. With one trip alone, `shm_formats_` could still be
    // empty below and a good compositor would be refused.
    Roundtrip();
    if (!compositor_ || !shm_ || !wm_base_) {
        why = Tr("the compositor has no shared memory or no desktop windows (xdg-shell)");
        return false;
    }
    const std::optional<std::uint32_t> format = ShmFormatFor(shm_formats_);
    if (!format) {
        why = Tr("the compositor takes shared memory in no format the game can write");
        return false;
    }
    shm_format_ = *format;
    if (!decorations_) {
        why = Tr("the compositor draws no window frames (xdg-decoration)");
        return false;
    }
    if (!xkb_) {
        why = Tr("cannot read keyboard layouts (xkbcommon)");
        return false;
    }
    return true;
}

// Called for each global while connecting, and again later when one appears, such as a monitor
// plugged in. Interfaces the game has no use for fall through all the tests.
void WaylandDisplay::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                            std::uint32_t version) {
    auto* self = static_cast<WaylandDisplay*>(data);
    // The version bound is the lower of what the compositor offers and what this code knows. A
    // seat offered at 9 is bound at 5, one offered at 3 stays at 3. Asking for more than is
    // offered is a protocol error, and more than is known could bring events with no function in
    // the listener.
    const auto bind = [&](const wl_interface* kind, std::uint32_t most) {
        return wl_registry_bind(registry, name, kind, std::min(version, most));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        // Version 4 is the one that brought wl_surface.damage_buffer, which ShowArrow uses.
        self->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        static const wl_shm_listener shm = {&ShmFormat};
        self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        wl_shm_add_listener(self->shm_, &shm, self);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        self->wm_base_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(self->wm_base_, &kWmBase, self);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
        self->decorations_ = static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
        // Only the first seat is taken, so `seat_`, `keyboard_` and `pointer_` belong together.
        // Its name is of no interest, but the event needs a function.
        static const wl_seat_listener seat = {&SeatCapabilities, [](void*, wl_seat*, const char*) {}};
        self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(self->seat_, &seat, self);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        // Only the scale matters here. It came with version 2, so an older output is not listed at
        // all and counts as scale 1.
        static const wl_output_listener output = {
            [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
               const char*, std::int32_t) {},
            [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
            [](void*, wl_output*) {},
            &OutputScaleEvent,
            nullptr,  // name and description: not in version 2
            nullptr,
        };
        auto* o = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        // The registry's `name` is kept because GlobalRemove is told nothing else about what went
        // away.
        self->outputs_.push_back(Output{o, name, 1});
        wl_output_add_listener(o, &output, self);
    }
}

// The name may be that of any global. One that is not on the list of outputs changes nothing.
void WaylandDisplay::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<WaylandDisplay*>(data);
    std::erase_if(self->outputs_, [name](const Output& o) {
        if (o.name != name) return false;
        wl_output_destroy(o.output);
        return true;
    });
}

void WaylandDisplay::ShmFormat(void* data, wl_shm*, std::uint32_t format) {
    static_cast<WaylandDisplay*>(data)->shm_formats_.push_back(format);
}

// The new scale is stored before the callback runs, so a callback that asks OutputScale gets the
// new value. Anything below 1 is taken as 1.
void WaylandDisplay::OutputScaleEvent(void* data, wl_output* output, std::int32_t factor) {
    auto* self = static_cast<WaylandDisplay*>(data);
    for (Output& o : self->outputs_)
        if (o.output == output) o.scale = std::max(1, factor);
    if (self->on_output_scale) self->on_output_scale();
}

// An output not on the list, because it was removed or is too old, has scale 1.
int WaylandDisplay::OutputScale(wl_output* output) const {
    for (const Output& o : outputs_)
        if (o.output == output) return o.scale;
    return 1;
}

// Comes again whenever the seat's devices change; the tests for null keep a second event from
// making a second keyboard or pointer.
void WaylandDisplay::SeatCapabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    auto* self = static_cast<WaylandDisplay*>(data);
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !self->keyboard_) {
        static const wl_keyboard_listener keyboard = {&Keymap, &KeyboardEnter, &KeyboardLeave,
                                                      &Key,    &Modifiers,     &RepeatInfo};
        self->keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(self->keyboard_, &keyboard, self);
    }
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !self->pointer_) {
        // The wheel is ignored, yet each event a version 5 pointer can send has its function:
        // libwayland aborts the program on an event whose entry is null.
        static const wl_pointer_listener pointer = {
            &PointerEnter,
            &PointerLeave,
            &PointerMotion,
            &PointerButton,
            [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
            [](void*, wl_pointer*) {},
            [](void*, wl_pointer*, std::uint32_t) {},
            [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
            [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
            nullptr,  // axis_value120: not in version 5
        };
        self->pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(self->pointer_, &pointer, self);
    }
}

// The keyboard.

void WaylandDisplay::Keymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    auto* self = static_cast<WaylandDisplay*>(data);
    // Other formats cannot be compiled. The descriptor is the client's to close even then, or each
    // such event would leak one.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    // Compiled when the first key or modifier comes, not now: the keymap
    // arrives while the game connects, and compiling it costs about as long
    // as the rest of the start to the first frame, which needs no keys.
    if (self->keymap_fd_ >= 0) close(self->keymap_fd_);
    // From here the object owns the descriptor, until CompileKeymap, a newer keymap or the
    // destructor closes it.
    self->keymap_fd_ = fd;
    self->keymap_size_ = size;
}

// Does nothing unless a keymap is waiting, so it can be called on every key. The descriptor is
// taken out of the member at once: a keymap that cannot be mapped or compiled is tried a single
// time, and the one before it stays in use.
void WaylandDisplay::CompileKeymap() {
    if (keymap_fd_ < 0) return;
    const int fd = std::exchange(keymap_fd_, -1);
    // The mapping outlives the descriptor, which can be closed straight away. It has to be
    // private, as newer versions of the protocol demand.
    void* text = mmap(nullptr, keymap_size_, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    // The size sent counts the closing zero byte, so the text's length is measured, and never past
    // the end of the mapping.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(xkb_, static_cast<const char*>(text),
                                                    strnlen(static_cast<const char*>(text), keymap_size_),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, keymap_size_);
    if (!keymap) return;
    // The old pair goes only now that the new keymap has compiled. The new state starts with no
    // modifier held, until the next Modifiers event fills it.
    if (key_state_) xkb_state_unref(key_state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    key_state_ = xkb_state_new(keymap);
}

void WaylandDisplay::KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    static_cast<WaylandDisplay*>(data)->key_focus_ = surface;
}

void WaylandDisplay::KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    auto* self = static_cast<WaylandDisplay*>(data);
    self->key_focus_ = nullptr;
    // The key's release will go to another window, so without this the key would repeat for ever.
    self->repeat_at_.reset();
}

// Puts together what the listener is told about a key, for a press and for a repeat alike. The
// surface and the modifiers are those of the moment of the call. With no keymap the code comes
// from the key's number alone and `shift` stays 0.
WaylandKey WaylandDisplay::KeyFor(std::uint32_t code, bool repeat) const {
    WaylandKey key;
    key.surface = key_focus_;
    key.repeat = repeat;
    key.place = KeyPlaceForInputCode(code);
    if (!keymap_ || !key_state_) {
        key.code = KeyCodeFor(XKB_KEY_NoSymbol, code);
        return key;
    }
    // The key's label: its symbol at the first level of the current layout.
    const xkb_keycode_t xkb_code = code + 8;
    // XKB numbers keys 8 higher than the kernel does, which is where the 8 above comes from: the A
    // key is 30 in the event and 38 here.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(key_state_, xkb_code);
    const xkb_keysym_t* syms = nullptr;
    // Level 0 is the key without Shift, so Shift and A together still give the symbol a; Shift is
    // reported apart, in `shift`.
    const xkb_keysym_t sym = xkb_keymap_key_get_syms_by_level(keymap_, xkb_code, layout, 0, &syms) > 0
                                 ? syms[0]
                                 : XKB_KEY_NoSymbol;
    key.code = KeyCodeFor(sym, code);
    const auto held = [&](const char* mod, keys::Code own) {
        // A modifier counts for its own key-down too, as on the other
        // displays (the compositor sends the new modifiers only after the key).
        return xkb_state_mod_name_is_active(key_state_, mod, XKB_STATE_MODS_EFFECTIVE) > 0 || key.code == own;
    };
    // Shift and Ctrl held together give 1 + 2 = 3.
    key.shift = keys::PackShift(held(XKB_MOD_NAME_SHIFT, keys::kShift), held(XKB_MOD_NAME_CTRL, keys::kControl),
                                held(XKB_MOD_NAME_ALT, keys::kAlt));
    return key;
}

void WaylandDisplay::Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t code,
                         std::uint32_t state) {
    auto* self = static_cast<WaylandDisplay*>(data);
    self->CompileKeymap();
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
        // Only the release of the repeating key stops it. With A held and then B, it is B that
        // repeats: letting go of A changes nothing, and letting go of B does not bring A back.
        if (code == self->repeat_code_) self->repeat_at_.reset();
        return;
    }
    // A held key repeats as the layout says it does (modifiers do not).
    if (self->repeat_rate_ > 0 && self->keymap_ && xkb_keymap_key_repeats(self->keymap_, code + 8)) {
        self->repeat_code_ = code;
        // The first repeat waits for the delay; RepeatDueKeys then sets the later ones by the
        // rate.
        self->repeat_at_ = SteadyNow() + self->repeat_delay_;
    } else {
        self->repeat_at_.reset();
    }
    if (self->on_key) self->on_key(self->KeyFor(code, false));
}

void WaylandDisplay::Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                               std::uint32_t locked, std::uint32_t group) {
    auto* self = static_cast<WaylandDisplay*>(data);
    self->CompileKeymap();
    // The compositor has already worked the modifiers out, so its masks are taken over as they
    // are, with the layout in the last argument.
    if (self->key_state_) xkb_state_update_mask(self->key_state_, depressed, latched, locked, 0, 0, group);
}

void WaylandDisplay::RepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    auto* self = static_cast<WaylandDisplay*>(data);
    self->repeat_rate_ = std::max(0, rate);
    self->repeat_delay_ = std::chrono::milliseconds(std::max(0, delay));
    // A repeat still pending would have RepeatDueKeys divide by this zero.
    if (self->repeat_rate_ == 0) self->repeat_at_.reset();
}

void WaylandDisplay::RepeatDueKeys() {
    const SchedTime now = SteadyNow();
    if (!repeat_at_ || *repeat_at_ > now) return;
    // One repeat however late the wait was: a stalled game does not get a burst.
    repeat_at_ = std::max(*repeat_at_ + std::chrono::microseconds(1000000 / repeat_rate_), now);
    if (on_key) on_key(KeyFor(repeat_code_, true));
}

// The pointer.

void WaylandDisplay::PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                                  wl_fixed_t y) {
    auto* self = static_cast<WaylandDisplay*>(data);
    self->pointer_focus_ = surface;
    // The coordinates come in 256ths of a unit: 2624 is 10.25.
    self->pointer_x_ = wl_fixed_to_double(x);
    self->pointer_y_ = wl_fixed_to_double(y);
    self->ShowArrow(serial);
}

void WaylandDisplay::PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<WaylandDisplay*>(data)->pointer_focus_ = nullptr;
}

void WaylandDisplay::PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<WaylandDisplay*>(data);
    self->pointer_x_ = wl_fixed_to_double(x);
    self->pointer_y_ = wl_fixed_to_double(y);
}

void WaylandDisplay::PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                                   std::uint32_t state) {
    auto* self = static_cast<WaylandDisplay*>(data);
    // A button event carries no position, so the click gets the last one from PointerEnter or
    // PointerMotion.
    if (button != BTN_LEFT || !self->on_click) return;
    self->on_click(WaylandClick{self->pointer_focus_, self->pointer_x_, self->pointer_y_,
                                state == WL_POINTER_BUTTON_STATE_PRESSED});
}

// A Wayland window has no pointer of its own until the client gives it one:
// the theme's arrow, loaded the first time the pointer comes in.
void WaylandDisplay::ShowArrow(std::uint32_t serial) {
    if (!cursor_tried_) {
        // Set before the load, so a theme that cannot be loaded is not looked for again each time
        // the pointer comes in.
        cursor_tried_ = true;
        const char* size = std::getenv("XCURSOR_SIZE");
        // Unset, no number, zero or negative all give 24.
        const int pixels = size && std::atoi(size) > 0 ? std::atoi(size) : 24;
        cursor_theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), pixels, shm_);
        if (cursor_theme_) cursor_surface_ = wl_compositor_create_surface(compositor_);
    }
    if (!cursor_theme_ || !cursor_surface_) return;
    wl_cursor* arrow = wl_cursor_theme_get_cursor(cursor_theme_, "left_ptr");
    if (!arrow) arrow = wl_cursor_theme_get_cursor(cursor_theme_, "default");
    if (!arrow || arrow->image_count == 0) return;
    wl_cursor_image* image = arrow->images[0];
    // The buffer belongs to the cursor theme and must not be destroyed here.
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    // Needed at every enter, with that enter's serial; the compositor ignores the request with an
    // older one.
    wl_pointer_set_cursor(pointer_, serial, cursor_surface_, static_cast<std::int32_t>(image->hotspot_x),
                          static_cast<std::int32_t>(image->hotspot_y));
    wl_surface_attach(cursor_surface_, buffer, 0, 0);
    wl_surface_damage_buffer(cursor_surface_, 0, 0, static_cast<std::int32_t>(image->width),
                             static_cast<std::int32_t>(image->height));
    // The buffer and the damage take effect only with the commit.
    wl_surface_commit(cursor_surface_);
}

// Waiting.

void WaylandDisplay::Roundtrip() {
    if (wl_display_roundtrip(display_) < 0) Lost();
}

void WaylandDisplay::Wait(std::optional<SchedTime> deadline) {
    // Events already read are handled first, without waiting.
    if (wl_display_prepare_read(display_) != 0) {
        // The prepare fails while events are still queued, so no read is pending here and none has
        // to be cancelled.
        if (wl_display_dispatch_pending(display_) < 0) Lost();
        return;
    }
    // What the game asked for (buffers, acknowledgements) goes out before it sleeps.
    pollfd fds[3] = {{wl_display_get_fd(display_), POLLIN, 0}, {-1, POLLIN, 0}, {other_fd, POLLIN, 0}};
    pollfd& fd = fds[0];
    // The socket is full: the wait also ends when it can take more, and the next call sends the
    // rest.
    if (wl_display_flush(display_) < 0 && errno == EAGAIN) fd.events |= POLLOUT;
    std::optional<SchedTime> until = deadline;
    // The earlier of the game's deadline and the next key repeat ends the wait.
    if (repeat_at_ && (!until || *repeat_at_ < *until)) until = repeat_at_;
    if (timer_fd_ < 0) timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    // Without a timer (none to be had) the poll's own timeout waits instead.
    timespec left{};
    const bool timed = until && timer_fd_ < 0;
    if (until && timer_fd_ >= 0) {
        // With the same deadline as last time the timer is already set, which saves a system call.
        if (until != armed_) {
            // Setting the timer again also clears an expiry not yet read.
            itimerspec at{};
            const auto s = std::chrono::duration_cast<std::chrono::seconds>(*until);
            at.it_value.tv_sec = static_cast<time_t>(s.count());
            // The rest under a second goes in as it is, so SchedTime has to count nanoseconds:
            // 12.345 s is 12 and 345000000. The time is absolute, on the monotonic clock.
            at.it_value.tv_nsec = static_cast<long>((*until - s).count());
            // Zero in both fields would switch the timer off; one nanosecond makes it expire at
            // once.
            if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0) at.it_value.tv_nsec = 1;
            timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &at, nullptr);
            armed_ = until;
        }
        fds[1].fd = timer_fd_;
    } else if (timed) {
        // A deadline already past gives zero, and the poll only looks without waiting.
        const SchedTime rest = std::max(SchedTime::zero(), *until - SteadyNow());
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(rest);
        left.tv_sec = static_cast<time_t>(s.count());
        left.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(rest - s).count());
    }
    // A timer armed for a deadline the game no longer waits for stays
    // armed: it wakes the wait once, for nothing, at most.
    const int ready = ppoll(fds, other_fd >= 0 ? 3 : 2, timed ? &left : nullptr, nullptr);
    // The expiry is never read from the timer. Forgetting the deadline makes the next wait set the
    // timer anew, which clears it; otherwise the same deadline would find the timer still readable
    // and skip setting it.
    if (ready > 0 && (fds[1].revents & POLLIN)) armed_.reset();
    if (ready > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP))) {
        // A prepared read must end in either this or the cancel below. An error or a hang-up is
        // read too, since that is how the broken connection shows.
        if (wl_display_read_events(display_) < 0) Lost();
    } else {
        wl_display_cancel_read(display_);
        // A signal merely ends this wait early.
        if (ready < 0 && errno != EINTR) Lost();
    }
    if (wl_display_dispatch_pending(display_) < 0) Lost();
    // After the dispatch, so that a release in this batch stops the repeat before it is counted as
    // due.
    RepeatDueKeys();
    if (ready > 0 && other_fd >= 0 && (fds[2].revents & POLLIN) && on_other) on_other();
}

void WaylandDisplay::Lost() {
    const int error = wl_display_get_error(display_);
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // These mean the other end went away. Any other error, such as one for a protocol mistake, is
    // named by its own text.
    const bool gone = error == 0 || error == EPIPE || error == ECONNRESET;
    std::fprintf(stderr, "torvane: %s\n",
                 LostDisplayLine(name, gone ? Tr("the compositor closed the connection") : ErrnoText(error)).c_str());
    std::fflush(stderr);
    // Leaves without running destructors or exit handlers, which could use the broken connection.
    _exit(1);
}

}  // namespace torvane

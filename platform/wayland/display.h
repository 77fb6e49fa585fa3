// SPDX-License-Identifier: MIT
#pragma once
// The game's own connection to a Wayland compositor, for drawing through
// shared memory: the compositor's globals, the keyboard (with its layout and
// key repeat, which a Wayland client does itself), the pointer for the
// message box's OK button, and the wait for events until a deadline.
//
// SDL would make every Wayland window an OpenGL one, and so map EGL and a
// driver of tens of megabytes into the game to show a few rectangles of a
// 476 x 261 picture 18 times a second. Here a window is a plain surface with
// buffers in shared memory that the game writes itself.

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/punch_keys.h"
#include "host/timer_schedule.h"
#include "runtime/key_codes.h"

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wl_cursor_theme;

namespace torvane {

// A key going down on one of the game's surfaces, auto-repeats included.
struct WaylandKey {
    wl_surface* surface = nullptr;   // the surface that has the keyboard
    std::optional<keys::Code> code;  // the game's code for it (see keys.h), if it has one
    KeyPlace place = 0;              // its place on the keyboard, as a USB usage
    std::int16_t shift = 0;          // keys::PackShift: 1 Shift, 2 Ctrl, 4 Alt, summed
    bool repeat = false;
};

// The left button going down or up at a point of a surface, in the
// surface's own units.
struct WaylandClick {
    wl_surface* surface = nullptr;
    double x = 0, y = 0;
    bool pressed = false;
};

class WaylandDisplay {
public:
    WaylandDisplay() = default;
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    // Connects to the compositor of WAYLAND_DISPLAY and learns its globals.
    // False, with the reason in `why`, when the game cannot draw there on
    // its own: no connection, no shared memory in a format it can write, no
    // desktop windows (xdg-shell), or no window frames drawn by the
    // compositor.
    bool Connect(std::string& why);

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    std::uint32_t shm_format() const { return shm_format_; }
    xdg_wm_base* wm_base() const { return wm_base_; }
    zxdg_decoration_manager_v1* decorations() const { return decorations_; }
    // An output's scale (1 until it says otherwise).
    int OutputScale(wl_output* output) const;

    // Waits for events until `deadline` (for ever without one) and hands
    // them to their listeners; returns after the first batch, or at the
    // deadline. A lost connection ends the program (see EndIfLost).
    void Wait(std::optional<SchedTime> deadline);
    // Sends what is queued and waits until the compositor has answered it.
    void Roundtrip();

    // When the connection is broken: prints "torvane: lost the display ..."
    // and ends the program with status 1, as on X11.
    [[noreturn]] void Lost();

    // Who hears key presses and clicks; the message box takes them over
    // while it is up.
    std::function<void(const WaylandKey&)> on_key;
    std::function<void(const WaylandClick&)> on_click;
    // An output changed its scale.
    std::function<void()> on_output_scale;
    // Another descriptor to wait on beside the compositor's (the game
    // controllers'), and who hears when it is readable.
    int other_fd = -1;
    std::function<void()> on_other;

private:
    bool ConnectQuietly(std::string& why);

    struct Output {
        wl_output* output = nullptr;
        std::uint32_t name = 0;
        int scale = 1;
    };

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    static void ShmFormat(void* data, wl_shm* shm, std::uint32_t format);
    static void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t caps);
    static void OutputScaleEvent(void* data, wl_output* output, std::int32_t factor);

    // The keyboard.
    static void Keymap(void* data, wl_keyboard* keyboard, std::uint32_t format, int fd, std::uint32_t size);
    static void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*);
    static void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*);
    static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state);
    static void Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                          std::uint32_t locked, std::uint32_t group);
    static void RepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay);
    WaylandKey KeyFor(std::uint32_t code, bool repeat) const;
    void RepeatDueKeys();

    // The pointer.
    static void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                             wl_fixed_t y);
    static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*);
    static void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y);
    static void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                              std::uint32_t state);
    void ShowArrow(std::uint32_t serial);
    void CompileKeymap();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    std::vector<std::uint32_t> shm_formats_;
    std::uint32_t shm_format_ = 0;
    xdg_wm_base* wm_base_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::vector<Output> outputs_;

    wl_keyboard* keyboard_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* key_state_ = nullptr;
    int keymap_fd_ = -1;  // the compositor's keymap, not yet compiled
    std::uint32_t keymap_size_ = 0;
    wl_surface* key_focus_ = nullptr;
    // Key repeat: the compositor says how fast, the client repeats.
    int repeat_rate_ = 0;  // per second; 0: no repeat
    std::chrono::milliseconds repeat_delay_{600};
    std::uint32_t repeat_code_ = 0;
    std::optional<SchedTime> repeat_at_;

    wl_pointer* pointer_ = nullptr;
    wl_surface* pointer_focus_ = nullptr;
    double pointer_x_ = 0, pointer_y_ = 0;
    wl_cursor_theme* cursor_theme_ = nullptr;
    wl_surface* cursor_surface_ = nullptr;
    bool cursor_tried_ = false;

    // The wait's deadline, held by a timer that the wait polls beside the
    // compositor: its expiry keeps to the thread's timer slack, where a
    // poll's own timeout may end a thousandth of itself late (half a
    // millisecond on the fall's 500 ms ticks).
    int timer_fd_ = -1;
    std::optional<SchedTime> armed_;
};

}  // namespace torvane

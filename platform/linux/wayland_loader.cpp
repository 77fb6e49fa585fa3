// SPDX-License-Identifier: MIT
// libwayland-client, libwayland-cursor and libxkbcommon on demand
// (platform/sdl/on_demand.h): the functions the game's own Wayland window
// calls, and the two SDL's backend calls beside SDL's Wayland driver. On X11
// none of the three is loaded, so the game starts there without them (they
// took 0.7 ms of its start, linked). With no libwayland-client no
// compositor answers; with no libwayland-cursor the pointer keeps the
// compositor's arrow.
//
// The core protocol's interfaces are the game's own, made by
// wayland-scanner from the same wayland.xml as the library's, since the
// window protocols' code names them before any library is there. A request
// goes out through wl_proxy_marshal_array_flags: its arguments, which the
// protocol's inline functions pass as C varargs, are read by the request's
// signature in the interface the proxy is of.

#include <dlfcn.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/on_demand.h"
#include "wayland-protocols/xdg-decoration.h"
#include "wayland-protocols/xdg-shell.h"

// libwayland-client: the calls that come once a display is connected.
#define TORVANE_WL_CONNECTED(X)                                                               \
    X(void, wl_display_cancel_read, (wl_display * a0), (a0))                                  \
    X(void, wl_display_disconnect, (wl_display * a0), (a0))                                   \
    X(int, wl_display_dispatch_pending, (wl_display * a0), (a0))                              \
    X(int, wl_display_flush, (wl_display * a0), (a0))                                         \
    X(int, wl_display_get_error, (wl_display * a0), (a0))                                     \
    X(int, wl_display_get_fd, (wl_display * a0), (a0))                                        \
    X(int, wl_display_prepare_read, (wl_display * a0), (a0))                                  \
    X(int, wl_display_read_events, (wl_display * a0), (a0))                                   \
    X(int, wl_display_roundtrip, (wl_display * a0), (a0))                                     \
    X(int, wl_proxy_add_listener, (wl_proxy * a0, void (**a1)(void), void* a2), (a0, a1, a2)) \
    X(void, wl_proxy_destroy, (wl_proxy * a0), (a0))                                          \
    X(uint32_t, wl_proxy_get_version, (wl_proxy * a0), (a0))
// Looked up with them, called only from here.
#define TORVANE_WL_INSIDE(X)                                                                           \
    X(const char*, wl_proxy_get_class, (wl_proxy * a0), (a0))                                          \
    X(wl_proxy*, wl_proxy_marshal_array_flags,                                                         \
      (wl_proxy * a0, uint32_t a1, const wl_interface* a2, uint32_t a3, uint32_t a4, wl_argument* a5), \
      (a0, a1, a2, a3, a4, a5))
// The calls that may come first.
#define TORVANE_WL_FIRST(X)                                    \
    X(wl_display*, wl_display_connect, (const char* a0), (a0)) \
    X(void, wl_log_set_handler_client, (wl_log_func_t a0), (a0))
#define TORVANE_WL_ALL(X) TORVANE_WL_CONNECTED(X) TORVANE_WL_INSIDE(X) TORVANE_WL_FIRST(X)

#define TORVANE_CURSOR_AFTER_LOAD(X)                                                            \
    X(void, wl_cursor_theme_destroy, (wl_cursor_theme * a0), (a0))                              \
    X(wl_cursor*, wl_cursor_theme_get_cursor, (wl_cursor_theme * a0, const char* a1), (a0, a1)) \
    X(wl_buffer*, wl_cursor_image_get_buffer, (wl_cursor_image * a0), (a0))
#define TORVANE_CURSOR_ALL(X)    \
    TORVANE_CURSOR_AFTER_LOAD(X) \
    X(wl_cursor_theme*, wl_cursor_theme_load, (const char* a0, int a1, wl_shm* a2), (a0, a1, a2))

#define TORVANE_XKB_AFTER_CONTEXT(X)                                                                                  \
    X(void, xkb_context_unref, (xkb_context * a0), (a0))                                                              \
    X(int, xkb_keymap_key_get_syms_by_level,                                                                          \
      (xkb_keymap * a0, xkb_keycode_t a1, xkb_layout_index_t a2, xkb_level_index_t a3, const xkb_keysym_t** a4),      \
      (a0, a1, a2, a3, a4))                                                                                           \
    X(int, xkb_keymap_key_repeats, (xkb_keymap * a0, xkb_keycode_t a1), (a0, a1))                                     \
    X(xkb_keymap*, xkb_keymap_new_from_buffer,                                                                        \
      (xkb_context * a0, const char* a1, size_t a2, enum xkb_keymap_format a3, enum xkb_keymap_compile_flags a4),     \
      (a0, a1, a2, a3, a4))                                                                                           \
    X(void, xkb_keymap_unref, (xkb_keymap * a0), (a0))                                                                \
    X(xkb_layout_index_t, xkb_state_key_get_layout, (xkb_state * a0, xkb_keycode_t a1), (a0, a1))                     \
    X(int, xkb_state_mod_name_is_active, (xkb_state * a0, const char* a1, enum xkb_state_component a2), (a0, a1, a2)) \
    X(xkb_state*, xkb_state_new, (xkb_keymap * a0), (a0))                                                             \
    X(void, xkb_state_unref, (xkb_state * a0), (a0))                                                                  \
    X(enum xkb_state_component, xkb_state_update_mask,                                                                \
      (xkb_state * a0, xkb_mod_mask_t a1, xkb_mod_mask_t a2, xkb_mod_mask_t a3, xkb_layout_index_t a4,                \
       xkb_layout_index_t a5, xkb_layout_index_t a6),                                                                 \
      (a0, a1, a2, a3, a4, a5, a6))
#define TORVANE_XKB_ALL(X) \
    TORVANE_XKB_AFTER_CONTEXT(X) X(xkb_context*, xkb_context_new, (enum xkb_context_flags a0), (a0))

namespace client {
TORVANE_ON_DEMAND("libwayland-client.so.0", TORVANE_WL_ALL)
}
namespace cursor {
TORVANE_ON_DEMAND("libwayland-cursor.so.0", TORVANE_CURSOR_ALL)
}
namespace xkb {
TORVANE_ON_DEMAND("libxkbcommon.so.0", TORVANE_XKB_ALL)
}

namespace {

// The interfaces of every proxy the game makes, by name.
const wl_interface* const kInterfaces[] = {
    &wl_display_interface,
    &wl_registry_interface,
    &wl_callback_interface,
    &wl_compositor_interface,
    &wl_shm_pool_interface,
    &wl_shm_interface,
    &wl_buffer_interface,
    &wl_surface_interface,
    &wl_seat_interface,
    &wl_pointer_interface,
    &wl_keyboard_interface,
    &wl_touch_interface,
    &wl_output_interface,
    &wl_region_interface,
    &xdg_wm_base_interface,
    &xdg_positioner_interface,
    &xdg_surface_interface,
    &xdg_toplevel_interface,
    &xdg_popup_interface,
    &zxdg_decoration_manager_v1_interface,
    &zxdg_toplevel_decoration_v1_interface,
};

const wl_interface& InterfaceOf(wl_proxy* proxy) {
    const char* name = client::Started().wl_proxy_get_class(proxy);
    for (const wl_interface* interface : kInterfaces)
        if (std::strcmp(interface->name, name) == 0) return *interface;
    // A request on an object of an interface the game never made.
    std::fprintf(stderr, "torvane: a Wayland request on a %s, which the game has no table for\n", name);
    std::abort();
}

}  // namespace

extern "C" {

#define TORVANE_CLIENT_FORWARD(ret, name, params, args) \
    ret name params { return client::Started().name args; }
#define TORVANE_CURSOR_FORWARD(ret, name, params, args) \
    ret name params { return cursor::Started().name args; }
#define TORVANE_XKB_FORWARD(ret, name, params, args) \
    ret name params { return xkb::Started().name args; }
TORVANE_WL_CONNECTED(TORVANE_CLIENT_FORWARD)
TORVANE_CURSOR_AFTER_LOAD(TORVANE_CURSOR_FORWARD)
TORVANE_XKB_AFTER_CONTEXT(TORVANE_XKB_FORWARD)

wl_display* wl_display_connect(const char* name) {
    return client::library.Load() ? client::functions.wl_display_connect(name) : nullptr;
}
void wl_log_set_handler_client(wl_log_func_t handler) {
    if (client::library.Load()) client::functions.wl_log_set_handler_client(handler);
}
wl_cursor_theme* wl_cursor_theme_load(const char* name, int size, wl_shm* shm) {
    return cursor::library.Load() ? cursor::functions.wl_cursor_theme_load(name, size, shm) : nullptr;
}
xkb_context* xkb_context_new(enum xkb_context_flags flags) {
    return xkb::library.Load() ? xkb::functions.xkb_context_new(flags) : nullptr;
}

wl_proxy* wl_proxy_marshal_flags(wl_proxy* proxy, uint32_t opcode, const wl_interface* interface, uint32_t version,
                                 uint32_t flags, ...) {
    // The arguments as libwayland reads them off a va_list itself: a new
    // object's place ('n') is a null object.
    constexpr int kMaxArguments = 20;  // libwayland's own limit
    wl_argument args[kMaxArguments] = {};
    va_list ap;
    va_start(ap, flags);
    int count = 0;
    for (const char* c = InterfaceOf(proxy).methods[opcode].signature; *c && count < kMaxArguments; ++c) {
        switch (*c) {
        case 'i': args[count++].i = va_arg(ap, int32_t); break;
        case 'u': args[count++].u = va_arg(ap, uint32_t); break;
        case 'f': args[count++].f = va_arg(ap, wl_fixed_t); break;
        case 's': args[count++].s = va_arg(ap, const char*); break;
        case 'o':
        case 'n': args[count++].o = va_arg(ap, wl_object*); break;
        case 'a': args[count++].a = va_arg(ap, wl_array*); break;
        case 'h': args[count++].h = va_arg(ap, int32_t); break;
        default: break;  // '?' (may be null) and a version's digits
        }
    }
    va_end(ap);
    return client::Started().wl_proxy_marshal_array_flags(proxy, opcode, interface, version, flags, args);
}

}  // extern "C"

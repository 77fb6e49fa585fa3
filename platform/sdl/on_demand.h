// SPDX-License-Identifier: MIT
#pragma once
// A shared library loaded on the first call into it. The game's program is
// not linked to libSDL2 or libX11: sdl_loader.cpp and xlib_loader.cpp define
// each function of theirs the game calls, and each goes to the library's
// own, looked up once. So the game's own Wayland window, which has SDL read
// nothing but game controllers, starts without SDL's video and audio, Xlib
// and the fifty-odd libraries they bring, and loads them only once a pad is
// plugged in (pad_on_demand.h); on X11 the first call is the first thing
// the backend does. A function missing from a table is a link error, never
// a call into nothing.

#include <atomic>
#include <mutex>
#include <string>

namespace torvane {

class OnDemandLibrary {
public:
    // `look_up` finds every function in the opened library and gives the
    // name of one it could not find, or null.
    using LookUp = const char* (*)(void* library);
    OnDemandLibrary(const char* soname, LookUp look_up) : soname_(soname), look_up_(look_up) {}

    // Loads the library the first time; whether it is there. Throws
    // std::bad_alloc when memory ran out while loading it.
    bool Load();
    // Whether it has been loaded (loads nothing).
    bool loaded() const { return loaded_; }
    // Why it could not be loaded.
    const char* why() const { return why_.c_str(); }
    // For the calls that only come once the library's own start has
    // succeeded: a call with no library is the program's own mistake.
    void MustBeLoaded();

private:
    const char* soname_;
    LookUp look_up_;
    std::once_flag once_;
    std::atomic<bool> loaded_{false};
    std::string why_;
};

}  // namespace torvane

// The pieces of a loader, over a table of X(return type, name,
// (parameters), (arguments)) entries, `EACH(X)` naming every function:
// TORVANE_ON_DEMAND(soname, EACH) gives, in an unnamed namespace,
// `functions` (a pointer for each), `library` (the OnDemandLibrary that
// fills them in) and `Started()` (the pointers, once the library must be
// there); TORVANE_ON_DEMAND_FORWARD defines a function that goes to its
// pointer.
#define TORVANE_ON_DEMAND_POINTER(ret, name, params, args) decltype(&::name) name = nullptr;
#define TORVANE_ON_DEMAND_LOOK_UP(ret, name, params, args)                      \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (!functions.name) return #name;
#define TORVANE_ON_DEMAND(soname, EACH)               \
    namespace {                                       \
    struct Functions {                                \
        EACH(TORVANE_ON_DEMAND_POINTER)               \
    };                                                \
    Functions functions;                              \
    const char* LookUp(void* handle) {                \
        EACH(TORVANE_ON_DEMAND_LOOK_UP)               \
        return nullptr;                               \
    }                                                 \
    torvane::OnDemandLibrary library(soname, LookUp); \
    const Functions& Started() {                      \
        library.MustBeLoaded();                       \
        return functions;                             \
    }                                                 \
    }
#define TORVANE_ON_DEMAND_FORWARD(ret, name, params, args) \
    ret name params { return Started().name args; }

// SPDX-License-Identifier: MIT
#include "platform/sdl/on_demand.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace torvane {
namespace {

// What the system's loader says when the address space or the memory ran
// out while it mapped a library or allocated its tables.
bool OutOfMemory(const std::string& why) {
    for (const char* words : {"failed to map segment", "Cannot allocate memory", "cannot allocate", "out of memory"})
        if (why.find(words) != std::string::npos) return true;
    return false;
}

}  // namespace

bool OnDemandLibrary::Load() {
    std::call_once(once_, [this] {
        void* library = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            why_ = why ? why : std::string("cannot load ") + soname_;
            // As any allocation that fails in the start (the program's
            // one line), and tried again if asked again.
            if (OutOfMemory(why_)) throw std::bad_alloc();
            return;
        }
        // An older library than the one built against lacks some: say
        // which, as the system's loader would have at start.
        if (const char* missing = look_up_(library)) {
            why_ = std::string(soname_) + " has no " + missing + ": a newer one is needed";
            return;
        }
        loaded_ = true;
    });
    return loaded_;
}

void OnDemandLibrary::MustBeLoaded() {
    if (Load()) return;
    std::fprintf(stderr, "torvane: %s called before it was started\n", soname_);
    std::abort();
}

}  // namespace torvane

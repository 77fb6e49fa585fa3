// SPDX-License-Identifier: MIT
// A library loaded on the first call into it: what the game is told when
// the library is not there, or lacks a function it calls.

#include "platform/sdl/on_demand.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace torvane {
namespace {

int looked_up = 0;

const char* FindsCos(void* library) {
    ++looked_up;
    return dlsym(library, "cos") ? nullptr : "cos";
}

const char* LacksOne(void* library) {
    ++looked_up;
    return dlsym(library, "torvane_no_such_function") ? nullptr : "torvane_no_such_function";
}

TEST(OnDemandLibrary, LoadsOnceOnTheFirstCallAndSaysWhyWhenItCannot) {
    struct Case {
        const char* what;
        const char* soname;
        OnDemandLibrary::LookUp look_up;
        bool loads;
        const char* why;  // a part of what the game is told
    };
    const Case cases[] = {
        {"there, with every function", "libm.so.6", FindsCos, true, ""},
        {"not there", "libtorvane-missing.so.0", FindsCos, false, "libtorvane-missing.so.0"},
        {"there, but too old for a function", "libm.so.6", LacksOne, false,
         "libm.so.6 has no torvane_no_such_function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        looked_up = 0;
        OnDemandLibrary library(c.soname, c.look_up);
        EXPECT_FALSE(library.loaded()) << "nothing is loaded before the first call";
        EXPECT_EQ(library.Load(), c.loads);
        EXPECT_EQ(library.Load(), c.loads) << "asked again";
        EXPECT_EQ(library.loaded(), c.loads);
        EXPECT_LE(looked_up, 1) << "looked up more than once";
        EXPECT_NE(std::string(library.why()).find(c.why), std::string::npos) << library.why();
    }
}

}  // namespace
}  // namespace torvane

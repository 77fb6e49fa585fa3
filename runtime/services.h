// SPDX-License-Identifier: MIT
#pragma once
// The services the game's handlers take from the form runtime besides the
// form itself: random numbers, the message box and the end of the program.

#include <string>

#include "runtime/errors.h"

namespace torvane {

class Runtime {
public:
    virtual ~Runtime() = default;
    // The next number of the runtime's sequence: a single, at least 0 and below 1.
    virtual float Rnd() = 0;
    // A modal message box; returns once it has been dismissed.
    virtual void MsgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
    // Stops the program at once; never returns.
    [[noreturn]] void End() { throw ProgramEnd{}; }
};

}  // namespace torvane

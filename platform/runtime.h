#pragma once
// The services the game takes from the form runtime besides the form itself:
// random numbers, the message box and the end of the program.

#include <string>

#include "platform/errors.h"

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

// What a backend (a real window, or a script) gives the runtime.
class Host {
public:
    virtual ~Host() = default;
    // Show a modal message box over the window and wait until it is dismissed.
    virtual void ShowMessage(const std::string& prompt, int style, const std::string& title) = 0;
    // A runtime error ends the program; the host tells the player first.
    virtual void ReportError(const std::string& message) = 0;
};

}  // namespace torvane

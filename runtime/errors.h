// SPDX-License-Identifier: MIT
#pragma once
// What the form runtime raises when a call inside a handler fails. The game
// has no error handling of its own: the runtime reports the error and ends
// the program.

#include <stdexcept>
#include <string>

namespace torvane {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const std::string& message) : std::runtime_error(message), number_(number) {}
    // The runtime's error number (6 overflow, 11 division by zero, 340 no such
    // control array element).
    int number() const { return number_; }

private:
    int number_;
};

// Thrown by End: the program stops at once, the call never returns.
struct ProgramEnd {};

}  // namespace torvane

// SPDX-License-Identifier: MIT
#pragma once
// What the dispatcher needs from whoever runs it (the session, a test, a
// script): the message box and the report of a runtime error.

#include <string>

namespace torvane {

class Host {
public:
    virtual ~Host() = default;
    // Show a modal message box over the window and wait until it is dismissed.
    virtual void ShowMessage(const std::string& prompt, int style, const std::string& title) = 0;
    // A runtime error ends the program; the host tells the player first.
    virtual void ReportError(const std::string& message) = 0;
};

}  // namespace torvane

// SPDX-License-Identifier: MIT
#pragma once
// The desktop game's command line, and what it asks of the session, made
// ready before any window opens: a replay is read whole and a recording's
// file is opened, so that bad input never shows a window.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/geometry.h"
#include "host/script.h"
#include "host/session.h"

namespace torvane {

struct CommandLine {
    std::optional<std::string> record;  // --record FILE
    std::optional<std::string> replay;  // --replay FILE
    // --scale N: each game pixel an N x N block of the screen's pixels;
    // without it the backend follows the desktop's own scale.
    std::optional<int> scale;
    bool fullscreen = false;  // --fullscreen
};

// Exit status for a command line (or a file it names) that cannot be used.
inline constexpr int kUsageExit = 2;

struct ParsedCommandLine {
    // Set when the game should start; otherwise exit with `exit_status`,
    // having printed the usage, the version or what was wrong.
    std::optional<CommandLine> options;
    int exit_status = 0;
};

// The program's usage text.
std::string Usage(const std::string& program);

// --help prints the usage on `out` (exit 0), --version prints "torvane 1.00"
// (exit 0); an unknown option or a missing value prints the problem and the
// usage on `err` (exit 2). A --scale that is not a whole number from 1 to 8
// prints one line naming the option (exit 2).
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

struct GamePlan {
    std::unique_ptr<Recorder> recorder;
    std::optional<std::vector<ScriptEvent>> replay;

    // Hands both to the session.
    void ApplyTo(Session& session);
};

// Reads the replay and opens the recording. On a missing or unreadable file,
// a line the script reader rejects, or a recording that cannot be written,
// prints one line on `err` and returns nullopt (exit kUsageExit).
std::optional<GamePlan> PrepareGame(const CommandLine& options, std::ostream& err);

}  // namespace torvane

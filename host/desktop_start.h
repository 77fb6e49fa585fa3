// SPDX-License-Identifier: MIT
#pragma once
// How a desktop program starts, the same for every desktop backend:
//
//   1. read the command line (--help, --version and --scores end here, and
//      a bad line ends with exit 2);
//   2. prepare the game: read the replay, check the recording's file
//      (a bad file ends with one line and exit 2, before any window), read
//      the settings (whatever is in them, the game starts);
//   3. start the platform's display, then open the window and start the
//      game (a failure ends with one line and exit 1);
//   4. play until the game ends, then write back what the player changed
//      of the settings (host/player_files.h); each GAME OVER's score goes
//      into the best scores as its box shows.
//
// Nothing is written to disk until step 3 has opened the window: the
// recording's file is emptied or made in GamePlan::ApplyTo, which the
// backend calls as the last thing that can fail before the session starts,
// so a game that cannot start leaves every file as it was. A recording that
// could not be written whole turns an exit status of 0 into 1.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace torvane {

// A desktop backend's part in the start.
class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;
    // Starts the platform's display (SDL's video, ...). False with the
    // reason in `why`.
    virtual bool StartDisplay(std::string& why) = 0;
    // Opens the window the options ask for, creates the session on it,
    // calls plan.ApplyTo(session, why) as the last step that may fail, and
    // starts the session. False with the reason in `why`.
    virtual bool Open(const CommandLine& options, GamePlan& plan, std::string& why) = 0;
    // Plays until the game ends; the session's exit status.
    virtual int Run() = 0;
};

// The session of a desktop window, its pictures decoded now: each frame
// image names its own picture, decoded here once and held by its image.
// Null, with the reason in `why` ("cannot load the pictures: ..." or out of
// memory), when they cannot be.
std::unique_ptr<Session> CreateDesktopSession(Backend& backend, std::string& why);

// The settings a run plays with: the file's, with what the command line
// says over them (--scale gives its N x N blocks at start, whatever size
// the window was left at; --fullscreen).
Settings SettingsForRun(const Settings& saved, const CommandLine& options);

// The desktop program, from its arguments (program name first, UTF-8:
// Utf8Arguments) to its exit status. Every line it prints goes to `out`
// (--help, --version) or `err` ("torvane: ..."). Call EnsureStandardStreams
// first thing in main, before anything opens a file.
int RunDesktopGame(const std::vector<std::string>& args, DesktopBackend& game, std::ostream& out, std::ostream& err);

}  // namespace torvane

// SPDX-License-Identifier: MIT
#pragma once
// The desktop game's command line, and what it asks of the session, made
// ready before any window opens: a replay is read whole and a recording's
// file is checked, so that bad input never shows a window; the recording's
// file is written only once the game is sure to start.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/geometry.h"
#include "host/player_files.h"
#include "host/recorder.h"
#include "host/script.h"
#include "host/session.h"

namespace torvane {

struct CommandLine {
    std::optional<std::string> record;  // --record FILE
    std::optional<std::string> replay;  // --replay FILE
    // --scale N: each game pixel an N x N block of the screen's pixels;
    // without it the backend follows the desktop's own scale.
    std::optional<int> scale;
    bool fullscreen = false;              // --fullscreen
    std::optional<std::string> settings;  // --settings FILE: another settings file
    bool no_settings = false;             // --no-settings: no settings file, no best scores
    bool scores = false;                  // --scores: print the best scores and exit
};

// Exit status for a command line (or a file it names) that cannot be used.
inline constexpr int kUsageExit = 2;

struct ParsedCommandLine {
    // Set when the game should start; otherwise exit with `exit_status`,
    // having printed the usage, the version or what was wrong.
    std::optional<CommandLine> options;
    int exit_status = 0;
};

// --help prints the usage on `out` (exit 0), --version prints "torvane 1.00"
// (exit 0); an unknown option or a missing value prints the problem and the
// usage on `err` (exit 2). A value that begins with "--" is a missing value
// (a file named so is given as ./--name). A --scale that is not a whole
// number from 1 to 8 prints one line naming the option (exit 2).
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct GamePlan {
    // The settings for this run: the file's, under the command line's.
    Settings settings;
    // What the player changes while playing goes here, to be written back
    // at the end (never null once the game starts).
    PlayerSettings* player = nullptr;
    // Takes the score of each game that reaches GAME OVER (not a replay's).
    std::function<void(std::int64_t score)> on_game_over;
    std::optional<CompactReplay> replay;
    std::unique_ptr<RecordingFile> record_file;  // checked, not yet written
    std::unique_ptr<Recorder> recorder;          // once the recording has begun

    // The last step before the session starts: begins the recording (only
    // now is its file emptied or made) and hands it, the replay and the
    // best scores' keeper to the session. False with the reason in `why` when the file cannot be begun.
    bool ApplyTo(Session& session, std::string& why);
    // False when a recording was asked for and could not be written whole.
    bool RecordingWhole() const { return !recorder || recorder->ok(); }
};

// Reads the replay and checks the recording's file, changing nothing on
// disk. On a missing or unreadable replay, a line the script reader rejects
// (or one too long), a recording that cannot be written, or a replay and a
// recording that are the same file (by any name), prints one line on `err`
// and returns nullopt (exit kUsageExit).
std::optional<GamePlan> PrepareGame(const CommandLine& options, std::ostream& err);

}  // namespace torvane

// SPDX-License-Identifier: MIT
#pragma once
// What the desktop game keeps of a player between runs: the settings file
// and the best scores, where each system keeps such files.
//
//   Linux:   $XDG_CONFIG_HOME/torvane/settings (~/.config/torvane/settings)
//            $XDG_STATE_HOME/torvane/scores (~/.local/state/torvane/scores)
//   Windows: %APPDATA%\Torvane\settings and %APPDATA%\Torvane\scores, or
//            both beside torvane.exe when a file named settings is there
//            (a copy carried about on a stick)
//
// Nothing here can stop the game: a file that cannot be read or written is
// one line on the error stream and the game plays on its defaults. A file
// that could not be read is never written over.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "host/scores.h"
#include "host/settings.h"

namespace torvane {

struct PlayerFilePlaces {
    std::optional<std::string> settings;  // nullopt: none (no home to keep it in)
    std::optional<std::string> scores;
};

// The places for this user on this system, from the environment.
PlayerFilePlaces DefaultPlayerFilePlaces();

// The largest settings or scores file that is read; a larger one is not
// a file the game wrote, and is left alone.
inline constexpr std::size_t kMaxPlayerFile = 64 * 1024;

class PlayerSettings {
public:
    // No file: the defaults, and nothing is written.
    PlayerSettings() = default;

    // Reads the file at `path` (not there: the defaults), each problem one
    // line on `err`.
    void Load(const std::string& path, std::ostream& err);

    // The settings as the file gave them.
    const Settings& saved() const { return saved_; }
    // What the player changed while playing, to be written back; it starts
    // as the file's settings, and the command line never changes it.
    Settings& changed() { return changed_; }

    // Writes the file when something was changed and it could be read,
    // through ReplaceFileWhole. One line on `err` when it cannot be written.
    void Save(std::ostream& err);

private:
    std::optional<std::string> path_;
    bool readable_ = true;
    SettingsText text_;
    Settings saved_, changed_;
};

// The line about the best scores at `path`: "best scores FILE: WHY".
std::string BestScoresLine(const std::string& path, const std::string& why);

// Reads the table at `path`; a file that is not a table is one line on
// `err`, is renamed aside (to path.corrupt, or .corrupt-2 and on) and a new
// table starts; one that cannot be read is one line and the table is not
// written (false).
bool LoadBestScores(const std::string& path, BestScores& table, std::ostream& err);

// Adds a game's score to the table at `path` (reading it first) and writes
// it back when it is among the ten best.
void RecordBestScore(const std::string& path, std::int64_t score, const std::string& date, std::ostream& err);

}  // namespace torvane

// SPDX-License-Identifier: MIT
#pragma once
// A game's recording: the events it handled, written as a script (host/script.h)
// that --replay and torvane-sim play back to the same game.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/script.h"

namespace torvane {

// Writes the events a game handled, as a script that torvane-sim plays
// back to the same game. Each line is flushed as it is written, so a game
// that is killed leaves a valid start of a recording.
class Recorder {
public:
    // Takes the file (open for writing) and writes the format line.
    explicit Recorder(std::FILE* file);
    // Keeps the recording in memory instead (the page saves it from there).
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Write(const ScriptEvent& event);
    // False once a write has failed.
    bool ok() const { return ok_; }
    // The whole recording so far, as the file holds it (in memory only).
    const std::string& text() const { return text_; }

private:
    bool WriteLine(const std::string& line);

    std::FILE* file_ = nullptr;
    std::string text_;
    bool ok_ = true;
};

inline constexpr const char* kReplayFormatLine = "# torvane replay 1";

// Reads a recording from its bytes (a file's contents, or what the page was
// given): the events, or nullopt with the reason in `error` ("line N is not
// a script line ...").
std::optional<std::vector<ScriptEvent>> ReadRecording(std::string_view bytes, std::string& error);

}  // namespace torvane

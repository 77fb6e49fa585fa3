// SPDX-License-Identifier: MIT
#pragma once
// A game's recording: the events it handled, written as a script (host/script.h)
// that --replay and torvane-sim play back to the same game; and reading one
// back for a replay.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/script.h"

namespace torvane {

// The file a desktop game records into. It is looked at first and written
// only once the game is sure to start, so that a game that cannot start
// leaves the file as it was; and it is kept a sequence of whole lines, so
// that a disk that fills up cuts the recording short but never leaves half a
// line that would read as another event.
class RecordingFile {
public:
    // Whether the file can be written, without changing anything: an
    // existing file is opened for writing (not emptied) and must take a
    // write of nothing (a full device, a file of the kernel's refuse even
    // that), a new one's folder must be writable and its disk not full; an
    // empty name and, on Windows, a device's name (NUL, CON, COM1...) are no
    // files. Nullptr with the reason in `error` otherwise.
    static std::unique_ptr<RecordingFile> Check(const std::string& path, std::string& error);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Empties the file (or creates it) and writes the format line: from now
    // on it is the recording. A file it made and could not begin is removed
    // again.
    bool Begin(std::string& error);
    // Writes one line (with its line end) in one call. A write that fails or
    // falls short is cut back to the end of the last whole line; then false,
    // with errno set.
    bool Append(std::string_view line);
    // The name it was given, for messages.
    const std::string& path() const { return path_; }

private:
    RecordingFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::string path_;
    int fd_ = -1;
    std::uint64_t whole_ = 0;  // bytes of whole lines written
};

// Writes the events a game handled, as a script that torvane-sim plays
// back to the same game. Each line is out as soon as it is written, so a
// game that is killed leaves a valid start of a recording. A write that
// fails is said once on standard error, and the game goes on unrecorded.
class Recorder {
public:
    // Takes a begun recording file (its format line written).
    explicit Recorder(std::unique_ptr<RecordingFile> file);
    // Keeps the recording in memory instead (the page saves it from there).
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Write(const ScriptEvent& event);
    // False once a write has failed: the recording is not whole.
    bool ok() const { return ok_; }
    // The whole recording so far, as the file holds it (in memory only).
    const std::string& text() const { return text_; }

private:
    bool WriteLine(const std::string& line);

    std::unique_ptr<RecordingFile> file_;
    std::string text_;
    bool ok_ = true;
};

// Reads a recording for a replay, from its bytes (what the page was given)
// or from a descriptor as a stream (a --replay file), in its compact form. Nullopt with the reason in `error`: a line
// that is not a script line or is longer than kMaxScriptLine ("line N ...",
// quoting its start), or a read that failed ("cannot read it: ...").
std::optional<CompactReplay> ReadReplay(std::string_view bytes, std::string& error);
std::optional<CompactReplay> ReadReplayFrom(int fd, std::string& error);

}  // namespace torvane

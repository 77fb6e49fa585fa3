// SPDX-License-Identifier: MIT
#include "host/recorder.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/catalogue.h"
#include "host/files.h"
#include "host/warn.h"

namespace torvane {
namespace {

// A line of the file as the error quotes it, in double quotes. (Built
// piece by piece: GCC 12 warns falsely about "\"" + a string.)
std::string QuotedLine(std::string_view line) {
    std::string quoted(1, '"');
    quoted += QuoteLine(line);
    quoted += '"';
    return quoted;
}

std::string Reason(int error) { return Tr("cannot write it: {why}", {{"why", ErrnoText(error)}}); }

std::optional<CompactReplay> ReadReplayLines(LineReader& lines, std::string& error) {
    CompactReplay replay;
    for (;;) {
        switch (lines.Next()) {
        case LineReader::Status::kEnd: return replay;
        case LineReader::Status::kError:
            error = Tr("cannot read it: {why}", {{"why", ErrnoText(lines.error())}});
            return std::nullopt;
        case LineReader::Status::kTooLong:
            error = Tr("line {number} is longer than {max} bytes: {line}", {{"number", std::to_string(lines.number())},
                                                                            {"max", std::to_string(kMaxScriptLine)},
                                                                            {"line", QuotedLine(lines.line())}});
            return std::nullopt;
        case LineReader::Status::kLine: break;
        }
        std::string why;
        const auto event = ReadScriptLine(lines.line(), lines.number(), why);
        if (!event) {
            error = Tr("line {number} is {why}: {line}",
                       {{"number", std::to_string(lines.number())}, {"why", why}, {"line", QuotedLine(lines.line())}});
            return std::nullopt;
        }
        replay.Add(*event);
    }
}

}  // namespace

std::unique_ptr<RecordingFile> RecordingFile::Check(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = Tr("the name is empty: give the file to write the game to");
        return nullptr;
    }
    if (const auto device = DeviceName(path)) {
        error = DeviceNameRefused(*device);
        return nullptr;
    }
    const int fd = OpenForWriting(path, false);
    if (fd >= 0) {
        // A write of nothing changes nothing, and is refused already by what
        // would refuse every line (/dev/full, a file of /proc).
        if (WriteOnce(fd, {}) == 0) return std::unique_ptr<RecordingFile>(new RecordingFile(path, fd));
        error = Reason(errno);
        CloseFile(fd);
        return nullptr;
    }
    if (errno == ENOENT && FolderWritable(path) && FolderHasRoom(path))
        return std::unique_ptr<RecordingFile>(new RecordingFile(path, -1));
    error = Reason(errno);
    return nullptr;
}

RecordingFile::~RecordingFile() {
    if (fd_ >= 0) CloseFile(fd_);
}

bool RecordingFile::Begin(std::string& error) {
    const bool made = fd_ < 0;
    if (made) fd_ = OpenForWriting(path_, true);
    // A device or a pipe (/dev/null, /dev/stdout) is written as it is.
    if (fd_ >= 0 && (!IsRegularFile(fd_) || CutFile(fd_, 0))) {
        whole_ = 0;
        if (Append(std::string(kReplayFormatLine) + kTextLineEnd)) return true;
    }
    error = Reason(errno);
    if (made && fd_ >= 0) {
        // Not even the format line went in (the disk filled meanwhile): no
        // empty file is left behind.
        CloseFile(fd_);
        fd_ = -1;
        RemoveFile(path_);
    }
    return false;
}

bool RecordingFile::Append(std::string_view line) {
    const long n = WriteOnce(fd_, line);
    if (n == static_cast<long>(line.size())) {
        whole_ += line.size();
        return true;
    }
    // A short write is a full disk or a limit on the file's size: the rest
    // is written once more to learn which from the system, then the part of
    // the line that went in is taken out again.
    int error = errno;
    if (n >= 0) {
        const long rest = WriteOnce(fd_, line.substr(static_cast<std::size_t>(n)));
        if (n + rest == static_cast<long>(line.size())) {
            whole_ += line.size();
            return true;
        }
        error = rest < 0 ? errno : ENOSPC;
    }
    if (IsRegularFile(fd_)) CutFile(fd_, whole_);
    errno = error;
    return false;
}

Recorder::Recorder(std::unique_ptr<RecordingFile> file) : file_(std::move(file)) {}

Recorder::Recorder() { ok_ = WriteLine(kReplayFormatLine); }

Recorder::~Recorder() = default;

void Recorder::Write(const ScriptEvent& event) {
    if (!ok_) return;
    const std::string line = ScriptLine(event);
    if (line.empty()) return;
    ok_ = WriteLine(line);
    if (!ok_)
        Warn(Tr("cannot write the recording any further: {why}; the game goes on unrecorded",
                {{"why", ErrnoText(errno)}}));
}

bool Recorder::WriteLine(const std::string& line) {
    if (file_) return file_->Append(line + kTextLineEnd);
    text_ += line + '\n';
    return true;
}

std::optional<CompactReplay> ReadReplay(std::string_view bytes, std::string& error) {
    // Shares ReadReplayLines with the descriptor version, so both apply the same line limit and
    // give the same messages.
    LineReader lines(bytes, kMaxScriptLine);
    return ReadReplayLines(lines, error);
}

std::optional<CompactReplay> ReadReplayFrom(int fd, std::string& error) {
    LineReader lines(fd, kMaxScriptLine);
    return ReadReplayLines(lines, error);
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
// The file services every platform shares: quoting names for messages and
// reading lines in pieces. What each system does its own way is in
// files_posix.cpp and files_win32.cpp, one of which CMake builds.
#include "host/files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "host/catalogue.h"

namespace torvane {
namespace {

constexpr std::size_t kReadPiece = 64 * 1024;

#ifdef _WIN32
constexpr bool kBackslashEscapes = false;  // C:\rec\game.rec, as typed
#else
constexpr bool kBackslashEscapes = true;
#endif

// The length of the UTF-8 sequence at `s` that is a printable character
// (no C1 control, no overlong form, no surrogate), or 0.
std::size_t PrintableUtf8(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char c = byte(0);
    if (c >= 0xC2 && c <= 0xDF) return cont(1) && !(c == 0xC2 && byte(1) < 0xA0) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if ((c == 0xE0 && byte(1) < 0xA0) || (c == 0xED && byte(1) > 0x9F)) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if ((c == 0xF0 && byte(1) < 0x90) || (c == 0xF4 && byte(1) > 0x8F)) return 0;
        return 4;
    }
    return 0;
}

}  // namespace

bool LooksLikeText(std::string_view text) {
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        if (c >= 0x80) {
            const std::size_t n = PrintableUtf8(text);
            if (!n) return false;
            text.remove_prefix(n);
            continue;
        }
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
        text.remove_prefix(1);
    }
    return true;
}

SmallFile ReadSmallFile(const std::string& path, std::size_t max_bytes, std::string& text, std::string& why) {
    text.clear();
    const int fd = OpenForReading(path);
    if (fd < 0) {
        if (errno == ENOENT) return SmallFile::kMissing;
        why = Tr("cannot read it: {why}", {{"why", ErrnoText(errno)}});
        return SmallFile::kUnreadable;
    }
    if (!IsRegularFile(fd)) {
        CloseFile(fd);
        why = Tr("it is not a file");
        return SmallFile::kFailed;
    }
    char piece[4096];
    for (;;) {
        const long n = ReadOnce(fd, piece, sizeof piece);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = Tr("cannot read it: {why}", {{"why", ErrnoText(errno)}});
            CloseFile(fd);
            return SmallFile::kUnreadable;
        }
        text.append(piece, static_cast<std::size_t>(n));
        if (text.size() > max_bytes) {
            CloseFile(fd);
            why = Tr("it is larger than {size} bytes", {{"size", std::to_string(max_bytes)}});
            return SmallFile::kFailed;
        }
    }
    CloseFile(fd);
    if (!LooksLikeText(text)) {
        why = Tr("it is not text");
        return SmallFile::kFailed;
    }
    return SmallFile::kRead;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const long n = WriteOnce(fd, bytes);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string QuoteName(std::string_view name) {
    static const char* hex = "0123456789abcdef";
    std::string q;
    while (!name.empty()) {
        const auto c = static_cast<unsigned char>(name.front());
        if (c == '\\' && kBackslashEscapes) {
            q += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            q += name.front();
        } else if (const std::size_t n = c >= 0x80 ? PrintableUtf8(name) : 0) {
            q += name.substr(0, n);
            name.remove_prefix(n);
            continue;
        } else {
            q += std::string{'\\', 'x', hex[c >> 4], hex[c & 15]};
        }
        name.remove_prefix(1);
    }
    return q;
}

std::string DeviceNameRefused(std::string_view device) {
    return Tr("\"{device}\" is the name of a Windows device, not of a file: choose another name",
              {{"device", QuoteName(device)}});
}

LineReader::LineReader(int fd, std::size_t max_line) : fd_(fd), max_line_(max_line), buffer_(kReadPiece) {}

LineReader::LineReader(std::string_view text, std::size_t max_line)
    : fd_(-1), max_line_(max_line), buffer_(text.begin(), text.end()), end_(text.size()), at_end_(true) {}

bool LineReader::Fill() {
    begin_ = end_ = 0;
    for (;;) {
        const long n = ReadOnce(fd_, buffer_.data(), buffer_.size());
        if (n > 0) {
            end_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            at_end_ = true;
            return false;
        }
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
    }
}

LineReader::Status LineReader::Next() {
    line_.clear();
    if (error_) return Status::kError;
    for (;;) {
        if (begin_ == end_ && (at_end_ || !Fill())) {
            if (error_) return Status::kError;
            if (line_.empty()) return Status::kEnd;
            ++number_;  // a last line without its "\n"
            return Status::kLine;
        }
        const char* start = buffer_.data() + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const std::size_t piece = newline ? static_cast<std::size_t>(newline - start) : end_ - begin_;
        if (line_.size() + piece > max_line_) {
            ++number_;
            line_.append(start, max_line_ - line_.size());
            return Status::kTooLong;
        }
        line_.append(start, piece);
        begin_ += piece;
        if (newline) {
            ++begin_;
            ++number_;
            return Status::kLine;
        }
    }
}

}  // namespace torvane

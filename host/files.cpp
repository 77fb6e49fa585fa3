// SPDX-License-Identifier: MIT
#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
// After windows.h, which it needs first.
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace torvane {
namespace {

constexpr std::size_t kReadPiece = 64 * 1024;

#ifdef _WIN32
std::string Narrow(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string narrow(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), n, nullptr, nullptr);
    narrow.pop_back();  // the terminating NUL
    return narrow;
}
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

unsigned EnsureStandardStreams() {
    unsigned closed = 0;
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closed |= 1u << fd;
        // The lowest free descriptor: this one, as those below it are open.
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
#endif
    // Windows' C runtime keeps descriptors 0 to 2 for the standard streams
    // whether or not they have a handle, so a file never takes their place.
    return closed;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> args;
        for (int i = 0; i < count; ++i) args.push_back(Narrow(wide[i]));
        LocalFree(wide);
        return args;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}

#ifdef _WIN32
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}
#endif

int OpenForReading(const std::string& path) {
#ifdef _WIN32
    return _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY);
#else
    return open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
}

int OpenForWriting(const std::string& path, bool create) {
#ifdef _WIN32
    if (create) return _wopen(Wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
    return _wopen(Wide(path).c_str(), _O_WRONLY | _O_BINARY);
#else
    if (create) return open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_CREAT | O_TRUNC, 0666);
    return open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
#endif
}

bool FolderWritable(const std::string& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\");
#else
    const std::size_t slash = path.find_last_of('/');
#endif
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
#ifdef _WIN32
    return _waccess(Wide(folder).c_str(), 2) == 0;
#else
    return access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

long WriteOnce(int fd, std::string_view bytes) {
    for (;;) {
#ifdef _WIN32
        const long n = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
#else
        const long n = static_cast<long>(write(fd, bytes.data(), bytes.size()));
#endif
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool IsRegularFile(int fd) {
#ifdef _WIN32
    struct _stat64 st {};
    return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
#endif
}

bool CutFile(int fd, std::uint64_t size) {
#ifdef _WIN32
    return _chsize_s(fd, static_cast<long long>(size)) == 0;
#else
    return ftruncate(fd, static_cast<off_t>(size)) == 0;
#endif
}

void CloseFile(int fd) {
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
#ifdef _WIN32
    // Opened for no access at all, only to ask what it is; folders too.
    const HANDLE file = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#endif
}

std::string QuoteName(std::string_view name) {
    static const char* hex = "0123456789abcdef";
    std::string q;
    while (!name.empty()) {
        const auto c = static_cast<unsigned char>(name.front());
        if (c == '\\') {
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

LineReader::LineReader(int fd, std::size_t max_line) : fd_(fd), max_line_(max_line), buffer_(kReadPiece) {}

LineReader::LineReader(std::string_view text, std::size_t max_line)
    : fd_(-1), max_line_(max_line), buffer_(text.begin(), text.end()), end_(text.size()), at_end_(true) {}

bool LineReader::Fill() {
    begin_ = end_ = 0;
    for (;;) {
#ifdef _WIN32
        const int n = _read(fd_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
#else
        const ssize_t n = read(fd_, buffer_.data(), buffer_.size());
#endif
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

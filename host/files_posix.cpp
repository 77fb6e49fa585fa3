// SPDX-License-Identifier: MIT
// The file services on Linux and other POSIX systems: names are bytes, and
// UTF-8 goes to the system as it is.
#include "host/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/catalogue.h"

namespace torvane {

unsigned EnsureStandardStreams() {
    unsigned closed = 0;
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
    return closed;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

int OpenForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int OpenForWriting(const std::string& path, bool create) {
    if (create) return open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_CREAT | O_TRUNC, 0666);
    return open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
}

namespace {
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}
}  // namespace

bool FolderWritable(const std::string& path) { return access(FolderOf(path).c_str(), W_OK | X_OK) == 0; }

bool FolderHasRoom(const std::string& path) {
    struct statvfs fs {};
    // A file system that cannot say (or gives no figures) is taken at its word.
    if (statvfs(FolderOf(path).c_str(), &fs) != 0 || fs.f_blocks == 0 || fs.f_bavail > 0) return true;
    errno = ENOSPC;
    return false;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

std::optional<std::string> DeviceName(const std::string&) { return std::nullopt; }

void KeepGoingOnBrokenPipes() {
    signal(SIGPIPE, SIG_IGN);
    // A limit on a file's size is a failed write (EFBIG) too, not the end.
    signal(SIGXFSZ, SIG_IGN);
}

long WriteOnce(int fd, std::string_view bytes) {
    for (;;) {
        const long n = static_cast<long>(write(fd, bytes.data(), bytes.size()));
        if (n >= 0 || errno != EINTR) return n;
    }
}

long ReadOnce(int fd, char* into, std::size_t size) { return static_cast<long>(read(fd, into, size)); }

bool IsRegularFile(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool CutFile(int fd, std::uint64_t size) { return ftruncate(fd, static_cast<off_t>(size)) == 0; }

void CloseFile(int fd) { close(fd); }

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> ProgramFolder() { return std::nullopt; }

namespace {

// Makes the folder and those above it that are not there yet.
bool MakeFolders(const std::string& folder) {
    if (folder.empty()) return true;
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
    const std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
    return mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

bool ReplaceFileWhole(const std::string& path, std::string_view contents, std::string& why) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    if (!MakeFolders(folder)) {
        why = Tr("cannot make its folder: {why}", {{"why", ErrnoText(errno)}});
        return false;
    }
    const std::string temporary = path + ".new-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        why = Tr("cannot write in its folder: {why}", {{"why", ErrnoText(errno)}});
        return false;
    }
    bool ok = WriteAll(fd, contents);
    ok = ok && fsync(fd) == 0;
    const int saved = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
    why = Tr("cannot write it: {why}", {{"why", ErrnoText(ok ? errno : saved)}});
    unlink(temporary.c_str());
    return false;
}

bool RenameNew(const std::string& path, const std::string& to) {
    // link + unlink: never over a file that is there. A file system without
    // links: rename, once it is sure that nothing is there.
    if (link(path.c_str(), to.c_str()) == 0) return unlink(path.c_str()) == 0;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(path.c_str(), to.c_str()) == 0;
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
// The file services on Windows: names are UTF-8 in the program and UTF-16
// to the system, so that a name outside the ANSI code page opens that file
// and no look-alike.
#include "host/files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs first.
#include <shellapi.h>

#include <process.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/catalogue.h"

namespace torvane {
namespace {

std::string Narrow(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string narrow(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), n, nullptr, nullptr);
    narrow.pop_back();  // the terminating NUL
    return narrow;
}

}  // namespace

// Windows' C runtime keeps descriptors 0 to 2 for the standard streams
// whether or not they have a handle, so a file never takes their place.
unsigned EnsureStandardStreams() { return 0; }

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> args;
        for (int i = 0; i < count; ++i) args.push_back(Narrow(wide[i]));
        LocalFree(wide);
        return args;
    }
    return std::vector<std::string>(argv, argv + argc);
}

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

int OpenForReading(const std::string& path) { return _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY); }

int OpenForWriting(const std::string& path, bool create) {
    if (create) return _wopen(Wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
    return _wopen(Wide(path).c_str(), _O_WRONLY | _O_BINARY);
}

namespace {
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}
}  // namespace

bool FolderWritable(const std::string& path) { return _waccess(Wide(FolderOf(path)).c_str(), 2) == 0; }

bool FolderHasRoom(const std::string& path) {
    ULARGE_INTEGER free_bytes{};
    if (!GetDiskFreeSpaceExW(Wide(FolderOf(path)).c_str(), &free_bytes, nullptr, nullptr) || free_bytes.QuadPart > 0)
        return true;
    errno = ENOSPC;
    return false;
}

void RemoveFile(const std::string& path) { _wunlink(Wide(path).c_str()); }

std::optional<std::string> DeviceName(const std::string& path) {
    // The last part of the name ("C:con" is the device too), up to its
    // first dot, without the blanks before it: Windows reads "con.txt" and
    // "nul .rec" as the device as well.
    const std::size_t cut = path.find_last_of("/\\:");
    const std::string part = cut == std::string::npos ? path : path.substr(cut + 1);
    std::string stem = part.substr(0, part.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    std::string upper;
    for (const char c : stem) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    bool device = upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
                  upper == "CONOUT$";
    if (upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) && upper[3] >= '0' &&
        upper[3] <= '9')
        device = true;
    if (!device) return std::nullopt;
    return part;
}

// Windows has no SIGPIPE: a write into a pipe with no reader fails by itself.
void KeepGoingOnBrokenPipes() {}

long WriteOnce(int fd, std::string_view bytes) {
    for (;;) {
        const long n = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
        if (n >= 0 || errno != EINTR) return n;
    }
}

long ReadOnce(int fd, char* into, std::size_t size) { return _read(fd, into, static_cast<unsigned>(size)); }

bool IsRegularFile(int fd) {
    struct _stat64 st {};
    return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

bool CutFile(int fd, std::uint64_t size) { return _chsize_s(fd, static_cast<long long>(size)) == 0; }

void CloseFile(int fd) { _close(fd); }

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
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
}

std::optional<std::string> EnvironmentValue(const char* name) {
    const wchar_t* value = _wgetenv(Wide(name).c_str());
    if (!value || !*value) return std::nullopt;
    return Narrow(value);
}

std::optional<std::string> ProgramFolder() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) return std::nullopt;
    path.resize(n);
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::nullopt;
    path.resize(slash);
    return Narrow(path.c_str());
}

namespace {

// Makes the folder and those above it that are not there yet.
bool MakeFolders(const std::string& folder) {
    if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) return true;
    const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) || (errno = ENOTDIR, false);
    const std::size_t slash = folder.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
    if (_wmkdir(Wide(folder).c_str()) == 0 || errno == EEXIST) return true;
    return false;
}

}  // namespace

bool ReplaceFileWhole(const std::string& path, std::string_view contents, std::string& why) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    if (!MakeFolders(folder)) {
        why = Tr("cannot make its folder: {why}", {{"why", ErrnoText(errno)}});
        return false;
    }
    const std::string temporary = path + ".new-" + std::to_string(_getpid());
    const int fd = OpenForWriting(temporary, true);
    if (fd < 0) {
        why = Tr("cannot write in its folder: {why}", {{"why", ErrnoText(errno)}});
        return false;
    }
    bool ok = WriteAll(fd, contents);
    ok = ok && _commit(fd) == 0;
    const int saved = errno;
    ok = _close(fd) == 0 && ok;
    if (ok &&
        MoveFileExW(Wide(temporary).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (ok)
        why = Tr("cannot write it: error {code}", {{"code", std::to_string(GetLastError())}});
    else
        why = Tr("cannot write it: {why}", {{"why", ErrnoText(saved)}});
    _wunlink(Wide(temporary).c_str());
    return false;
}

bool RenameNew(const std::string& path, const std::string& to) {
    if (MoveFileExW(Wide(path).c_str(), Wide(to).c_str(), 0)) return true;
    errno = GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
    return false;
}

}  // namespace torvane

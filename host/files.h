// SPDX-License-Identifier: MIT
#pragma once
// The few things the desktop programs ask of the file system, the same on
// Linux and Windows: file names are UTF-8 strings everywhere (on Windows
// they are opened through wide names, so that a name outside the ANSI code
// page opens that file and no look-alike), a file is told apart from another
// by its identity rather than its name, and input is read in pieces with a
// bound on a line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// How a text file a user keeps ends its lines here: CRLF on Windows.
#ifdef _WIN32
inline constexpr const char* kTextLineEnd = "\r\n";
#else
inline constexpr const char* kTextLineEnd = "\n";
#endif

// Makes sure descriptors 0, 1 and 2 are open, on the null device where one
// is not, so that no file the program opens later takes the place of
// standard error and receives its messages. Called first thing in main.
// Returns which were closed: bit 0 for standard input, 1 and 2 for the others.
unsigned EnsureStandardStreams();

// The program's arguments as UTF-8. On Windows they are read again from the
// wide command line (argv there is in the ANSI code page, with look-alikes
// for what it cannot hold); elsewhere they are argv as given.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

#ifdef _WIN32
// UTF-8 as Windows' UTF-16, for the wide calls (file names, window titles,
// message boxes).
std::wstring Wide(const std::string& utf8);
#endif

// Opens a file named in UTF-8 for reading, as a descriptor; -1 with errno set
// on failure.
int OpenForReading(const std::string& path);

// Opens a file named in UTF-8 for writing, as a descriptor, without emptying
// it; with `create`, a file that is not there is made (and one that is, is
// emptied). -1 with errno set on failure.
int OpenForWriting(const std::string& path, bool create);
// Whether a new file named `path` could be made: its folder is there and
// writable. False with errno set.
bool FolderWritable(const std::string& path);
// Whether the disk that would hold a new file named `path` has room left
// for it. False with errno set (ENOSPC) when it is full.
bool FolderHasRoom(const std::string& path);
// Removes a file the program made itself.
void RemoveFile(const std::string& path);
// On Windows, the device a name stands for instead of a file (CON, PRN,
// AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$, with or without an
// extension, in any folder), as the name writes it; elsewhere, and for a
// name of a file, nullopt.
std::optional<std::string> DeviceName(const std::string& path);
// What a message says of a name that is a device's (DeviceName).
std::string DeviceNameRefused(std::string_view device);
// From now on a write into a pipe whose reader has gone fails with EPIPE
// instead of ending the program with SIGPIPE: a recording or the tick log
// sent into `head` stops there, and the game goes on. Likewise a write past
// a limit on the file's size fails with EFBIG instead of SIGXFSZ. (Windows
// has no such signals.)
void KeepGoingOnBrokenPipes();
// One write of `bytes` at the descriptor's position: the number written
// (which may be short), or -1 with errno set.
long WriteOnce(int fd, std::string_view bytes);
// Writes all of `bytes`, a write at a time; false with errno set when one
// fails or writes nothing.
bool WriteAll(int fd, std::string_view bytes);
// One read into `into` of at most `size` bytes: the number read (0 at the
// end), or -1 with errno set (EINTR included).
long ReadOnce(int fd, char* into, std::size_t size);
// Whether the descriptor is a regular file (which can be cut back).
bool IsRegularFile(int fd);
// Cuts the file back to `size` bytes.
bool CutFile(int fd, std::uint64_t size);
void CloseFile(int fd);

// The folder separator of the system's file names.
#ifdef _WIN32
inline constexpr char kFolderSeparator = '\\';
#else
inline constexpr char kFolderSeparator = '/';
#endif

// An environment variable's value as UTF-8 (wide on Windows); nullopt when it
// is not set or is empty.
std::optional<std::string> EnvironmentValue(const char* name);

// The folder the running program's file is in, where the system says
// (Windows); nullopt where it does not.
std::optional<std::string> ProgramFolder();

// Reads a small file whole. kMissing when there is none; kUnreadable, with
// the reason in `why` ("cannot read it: ..."), when the system will not
// read it; kFailed, with the reason ("it is larger than N bytes", "it is
// not text"), when it is not a file, is too large or is not text (UTF-8,
// no control characters but tabs and line ends).
enum class SmallFile { kRead, kMissing, kUnreadable, kFailed };
SmallFile ReadSmallFile(const std::string& path, std::size_t max_bytes, std::string& text, std::string& why);
// Whether `text` is text as ReadSmallFile takes it.
bool LooksLikeText(std::string_view text);

// Replaces the file at `path` with `contents` whole, or leaves it as it
// was: the contents go to a new file in the same folder, flushed to the
// disk, which is then renamed over the old one, so that whatever stops the
// program a reader finds the old file or the new one, never a part of
// either. The folder is made if it is not there (its parents too). False
// with the reason in `why`.
bool ReplaceFileWhole(const std::string& path, std::string_view contents, std::string& why);
// Renames `path` to `to`, which must not be there yet. False with errno set.
bool RenameNew(const std::string& path, const std::string& to);

// What a file is, whatever the name it is reached by (a symbolic or hard
// link included): its device and inode, or on Windows its volume and file
// index.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Nullopt when there is no such file (or it cannot be looked at).
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// A file name made safe to print on one line of a message: control
// characters and bytes that are not UTF-8 are written as escapes, and so is
// a backslash, which starts them, except on Windows, where it is the folder
// separator and is printed as typed (a Windows name holds no control
// characters); the rest of UTF-8 is kept as it is.
std::string QuoteName(std::string_view name);

// Reads lines from a descriptor in pieces, as they come (a terminal or a
// pipe gives what it has), never holding more than one line and one piece.
class LineReader {
public:
    enum class Status { kLine, kEnd, kError, kTooLong };

    // The reader does not close `fd`.
    LineReader(int fd, std::size_t max_line);
    // Reads the lines of a text held in memory instead.
    LineReader(std::string_view text, std::size_t max_line);

    // The next line, without its "\n" (kLine; the last line of a file need
    // not end in one), or kEnd, or kError with the errno in error(), or
    // kTooLong with the first bytes of the line in line(). After kError or
    // kTooLong there is nothing more to read.
    Status Next();
    const std::string& line() const { return line_; }
    int error() const { return error_; }
    // The number of the line last returned, from 1.
    long number() const { return number_; }

private:
    bool Fill();

    int fd_;
    std::size_t max_line_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    std::string line_;
    int error_ = 0;
    long number_ = 0;
    bool at_end_ = false;
};

}  // namespace torvane

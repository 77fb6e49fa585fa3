// SPDX-License-Identifier: MIT
#include "platform/win32/message_box.h"

#include <io.h>

#include <cstdio>

#include "host/files.h"

namespace torvane {
namespace {

constexpr int kErrorIcon = 16;  // MsgBox's vbCritical, MB_ICONERROR

UINT IconFlags(int style) { return static_cast<UINT>(style & 0x70); }

bool LeadsSomewhere(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The console behind a stream, or null when it leads to a file, a pipe or
// nowhere.
HANDLE ConsoleOf(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

// How many bytes at the start of `text` are whole UTF-8 characters: a line
// may come in pieces, and a character cut in two is kept for the next.
std::size_t WholeCharacters(const std::string& text) {
    std::size_t end = text.size(), back = 0;
    while (back < 4 && back < end && (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80) ++back;
    if (back == end) return end;
    const auto lead = static_cast<unsigned char>(text[end - 1 - back]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return back + 1 < length ? end - 1 - back : end;
}

}  // namespace

void WriteLines(std::FILE* stream, const std::string& utf8) {
    // A console shows the text in its own code page (932 on a Japanese
    // Windows, 65001 in a UTF-8 one): handed over as UTF-16, the characters
    // are right in any of them. A file or a pipe gets the UTF-8 bytes.
    if (HANDLE console = ConsoleOf(stream)) {
        std::fflush(stream);
        const std::wstring wide = Wide(utf8);
        DWORD written = 0;
        if (!wide.empty()) WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

void ShowMessageBox(HWND owner, const std::string& prompt, const std::string& title, int style) {
    MessageBoxW(owner, Wide(prompt).c_str(), Wide(title).c_str(), MB_OK | IconFlags(style));
}

void PressOk(HWND owner) {
    // The box is the window that owner's popups last made active.
    HWND box = GetLastActivePopup(owner);
    if (box && box != owner) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void AttachParentConsole() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool have = (out && out != INVALID_HANDLE_VALUE) || (err && err != INVALID_HANDLE_VALUE);
    if (have || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::FILE* ignored = nullptr;
    ignored = std::freopen("CONOUT$", "w", stdout);
    ignored = std::freopen("CONOUT$", "w", stderr);
    (void)ignored;
}

ToldLines::ToldLines(std::FILE* stream, bool errors)
    : stream_(stream), errors_(errors), seen_(LeadsSomewhere(stream)), console_(ConsoleOf(stream) != nullptr) {}

ToldLines::~ToldLines() { sync(); }

int ToldLines::overflow(int c) {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize ToldLines::xsputn(const char* s, std::streamsize n) {
    if (console_) {
        // To the console in whole characters, a line at a time.
        pending_.append(s, static_cast<std::size_t>(n));
        const std::size_t line_end = pending_.rfind('\n');
        if (line_end != std::string::npos) {
            WriteLines(stream_, pending_.substr(0, line_end + 1));
            pending_.erase(0, line_end + 1);
        }
    } else {
        std::fwrite(s, 1, static_cast<std::size_t>(n), stream_);
    }
    if (!seen_) kept_.append(s, static_cast<std::size_t>(n));
    return n;
}

int ToldLines::sync() {
    if (!pending_.empty()) {
        const std::size_t whole = WholeCharacters(pending_);
        WriteLines(stream_, pending_.substr(0, whole));
        pending_.erase(0, whole);
    }
    std::fflush(stream_);
    if (kept_.empty()) return 0;
    while (!kept_.empty() && kept_.back() == '\n') kept_.pop_back();
    ShowMessageBox(nullptr, kept_, kProgramTitle, errors_ ? kErrorIcon : 0);
    kept_.clear();
    return 0;
}

void TellError(HWND owner, const std::string& line) {
    WriteLines(stderr, "torvane: " + line + "\n");
    std::fflush(stderr);
    ShowMessageBox(owner, line, kProgramTitle, kErrorIcon);
}

}  // namespace torvane

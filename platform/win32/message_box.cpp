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

}  // namespace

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
    : stream_(stream), errors_(errors), seen_(LeadsSomewhere(stream)) {}

ToldLines::~ToldLines() { sync(); }

int ToldLines::overflow(int c) {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize ToldLines::xsputn(const char* s, std::streamsize n) {
    std::fwrite(s, 1, static_cast<std::size_t>(n), stream_);
    if (!seen_) kept_.append(s, static_cast<std::size_t>(n));
    return n;
}

int ToldLines::sync() {
    std::fflush(stream_);
    if (kept_.empty()) return 0;
    while (!kept_.empty() && kept_.back() == '\n') kept_.pop_back();
    ShowMessageBox(nullptr, kept_, kProgramTitle, errors_ ? kErrorIcon : 0);
    kept_.clear();
    return 0;
}

void TellError(HWND owner, const std::string& line) {
    std::fprintf(stderr, "torvane: %s\n", line.c_str());
    std::fflush(stderr);
    ShowMessageBox(owner, line, kProgramTitle, kErrorIcon);
}

}  // namespace torvane

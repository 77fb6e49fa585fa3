// SPDX-License-Identifier: MIT
#include "platform/win32/message_box.h"

#include <io.h>

#include <cstdio>

#include "platform/win32/wide_text.h"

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

void Tell(const std::string& text, bool error) {
    if (text.empty()) return;
    std::FILE* stream = error ? stderr : stdout;
    const bool seen = LeadsSomewhere(stream);
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
    if (seen) return;
    std::string shown = text;
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    ShowMessageBox(nullptr, shown, kProgramTitle, error ? kErrorIcon : 0);
}

void TellError(HWND owner, const std::string& line) {
    std::fprintf(stderr, "torvane: %s\n", line.c_str());
    std::fflush(stderr);
    ShowMessageBox(owner, line, kProgramTitle, kErrorIcon);
}

}  // namespace torvane

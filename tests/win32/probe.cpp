// SPDX-License-Identifier: MIT
// probe.exe: what Windows itself says about a top-level window, for the
// tests that run the game under Wine. Run in the same Wine as the game.
//
//   probe.exe TITLE
//   probe.exe --shortcut LINK   what a shortcut (.lnk) starts, read through the
//                               shell's own link object: "target PATH" and
//                               "directory PATH"
//   probe.exe --move TITLE X Y W H  moves and sizes the window (its outer
//                               rectangle), as the player dragging it does
//   probe.exe --take-focus MS   opens a window of its own and makes it the
//                               foreground one for MS milliseconds
//   probe.exe --texts TITLE     the text of each visible control of the window,
//                               "text CLASS TEXT" a line, the text's line ends
//                               written as \n
//
// Prints, one a line (exit 1 when there is no such window):
//   window X Y W H    the window's rectangle on the screen
//   client X Y W H    its client area on the screen
//   style HEX EXSTYLE_HEX
//   exe PATH          the program that owns it
//   owner TITLE       the window that owns it, if any

#include <windows.h>
// After windows.h, which the others need first.
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

int Shortcut(const wchar_t* path) {
    if (FAILED(CoInitialize(nullptr))) return 1;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return 1;
    IPersistFile* file = nullptr;
    int status = 1;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path, STGM_READ))) {
        wchar_t target[MAX_PATH] = L"", directory[MAX_PATH] = L"";
        if (SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link->GetWorkingDirectory(directory, MAX_PATH))) {
            std::printf("target %s\ndirectory %s\n", Utf8(target).c_str(), Utf8(directory).c_str());
            status = 0;
        }
    }
    if (file) file->Release();
    link->Release();
    CoUninitialize();
    return status;
}

BOOL CALLBACK PrintText(HWND control, LPARAM) {
    if (!IsWindowVisible(control)) return TRUE;
    wchar_t name[64] = L"";
    GetClassNameW(control, name, 64);
    // WM_GETTEXT, which Windows carries across to the control's program.
    const LRESULT length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
    std::string line = Utf8(text.c_str());
    std::string escaped;  // CRLF, or a rich edit's lone CR, as \n
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') continue;
        escaped += line[i] == '\r' || line[i] == '\n' ? std::string("\\n") : std::string(1, line[i]);
    }
    std::printf("text %s %s\n", Utf8(name).c_str(), escaped.c_str());
    return TRUE;
}

int Texts(const wchar_t* title) {
    HWND window = FindWindowW(nullptr, title);
    if (!window) return 1;
    EnumChildWindows(window, PrintText, 0);
    return 0;
}

int Move(const wchar_t* title, wchar_t** place) {
    HWND window = FindWindowW(nullptr, title);
    if (!window) return 1;
    int v[4];
    for (int i = 0; i < 4; ++i) v[i] = _wtoi(place[i]);
    return SetWindowPos(window, nullptr, v[0], v[1], v[2], v[3], SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
}

int TakeFocus(int ms) {
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"probe-focus";
    RegisterClassW(&c);
    HWND window = CreateWindowExW(0, c.lpszClassName, L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  c.hInstance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    while (GetTickCount() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    DestroyWindow(window);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--shortcut") return Shortcut(argv[2]);
    if (argc == 7 && std::wstring(argv[1]) == L"--move") return Move(argv[2], argv + 3);
    if (argc == 3 && std::wstring(argv[1]) == L"--take-focus") return TakeFocus(_wtoi(argv[2]));
    if (argc == 3 && std::wstring(argv[1]) == L"--texts") return Texts(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: probe.exe TITLE\n");
        return 2;
    }
    HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) {
        std::printf("none\n");
        return 1;
    }
    RECT r;
    GetWindowRect(window, &r);
    std::printf("window %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    RECT c;
    GetClientRect(window, &c);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, c.right, c.bottom);
    std::printf("style %08lx %08lx\n", static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)));
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
        wchar_t path[MAX_PATH];
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(process, 0, path, &size)) std::printf("exe %s\n", Utf8(path).c_str());
        CloseHandle(process);
    }
    if (HWND owner = GetWindow(window, GW_OWNER)) {
        wchar_t title[256] = L"";
        GetWindowTextW(owner, title, 256);
        std::printf("owner %s\n", Utf8(title).c_str());
    }
    return 0;
}

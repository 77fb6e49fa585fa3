// SPDX-License-Identifier: MIT
#include "platform/win32/window.h"

#include "host/catalogue.h"
#include "host/files.h"
#include "host/geometry.h"

namespace torvane {
namespace {

constexpr wchar_t kWindowClass[] = L"TorvaneForm1";
// The icon in the program's resources (cmake/windows_package.cmake).
constexpr int kIconResource = 1;

template <class F>
F Lookup(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    if (!module) module = LoadLibraryW(dll);  // kept for the program's life
    return module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

using SetDpiContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using SetDpiAwarenessFn = HRESULT(WINAPI*)(int);
using SetDpiAwareFn = BOOL(WINAPI*)();
using DpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

}  // namespace

void DeclareDpiAware() {
    if (auto set = Lookup<SetDpiContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        if (set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) || set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return;
    }
    constexpr int kPerMonitorDpiAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE
    if (auto set = Lookup<SetDpiAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
        if (SUCCEEDED(set(kPerMonitorDpiAware))) return;
    }
    if (auto set = Lookup<SetDpiAwareFn>(L"user32.dll", "SetProcessDPIAware")) set();
}

UINT MonitorDpi(HMONITOR monitor) {
    static const auto for_monitor = Lookup<DpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    UINT x = 0, y = 0;
    if (for_monitor && monitor && SUCCEEDED(for_monitor(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

SIZE OuterSize(int client_w, int client_h, UINT dpi) {
    static const auto adjust = Lookup<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT outer{0, 0, client_w, client_h};
    if (!adjust || !adjust(&outer, kWindowStyle, FALSE, kWindowExStyle, dpi))
        AdjustWindowRectEx(&outer, kWindowStyle, FALSE, kWindowExStyle);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

int FitScale(int scale, int frame_w, int frame_h, UINT dpi, HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return scale;
    // The title bar and border take the same room at every scale.
    const SIZE outer = OuterSize(frame_w, frame_h, dpi);
    const int border_w = outer.cx - frame_w, border_h = outer.cy - frame_h;
    const RECT& work = info.rcWork;
    return FitScaleToArea(scale, frame_w, frame_h, work.right - work.left - border_w,
                          work.bottom - work.top - border_h);
}

HWND CreateGameWindow(HINSTANCE instance, WNDPROC procedure, void* self, const std::string& title, SIZE outer,
                      std::string& why) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    wc.lpszClassName = kWindowClass;
    // No background brush: every pixel of the client area is the game's
    // (or the black around it when fullscreen).
    if (!RegisterClassExW(&wc)) {
        why = Tr("cannot open the game window: {why}",
                 {{"why", Tr("{call} failed, error {code}",
                             {{"call", "RegisterClassEx"}, {"code", std::to_string(GetLastError())}})}});
        return nullptr;
    }
    HWND window = CreateWindowExW(kWindowExStyle, kWindowClass, Wide(title).c_str(), kWindowStyle, CW_USEDEFAULT,
                                  CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, instance, self);
    if (!window) {
        why = Tr("cannot open the game window: {why}",
                 {{"why", Tr("{call} failed, error {code}",
                             {{"call", "CreateWindowEx"}, {"code", std::to_string(GetLastError())}})}});
        return nullptr;
    }
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(wc.hIcon));
    if (HANDLE small = LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                  GetSystemMetrics(SM_CYSMICON), 0))
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    return window;
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
#include "platform/win32/win32_game.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/geometry.h"
#include "host/session.h"
#include "host/tick_log.h"
#include "platform/win32/clock.h"
#include "runtime/key_codes.h"
#include "ui/form_description.h"
#include "ui/frame_pictures.h"

// Windows' headers come last: they define macros (RGB among them) that
// would clash with names in the game's own headers.
#include <windows.h>
// After windows.h, which the others need first.
#include <imm.h>

namespace torvane {
namespace {

constexpr wchar_t kWindowClass[] = L"TorvaneForm1";
// The icon in the program's resources (cmake/windows_package.cmake).
constexpr int kIconResource = 1;
// A title bar with the system menu and the minimise button; a thin border
// that cannot be dragged to resize the window.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = 0;

int ClientWidth() { return Form1Description().client_width / kTwipsPerPixel; }
int ClientHeight() { return Form1Description().client_height / kTwipsPerPixel; }

// --- The desktop's scale ------------------------------------------------------
// The program tells Windows it draws at each monitor's own DPI, so that
// Windows does not stretch a 476 x 261 picture into a blur on a high-DPI
// screen: the window is as many whole times larger as the monitor's DPI is
// over 96, and each game pixel a block of one colour. The functions for it
// came with later versions of Windows (8.1, 10), so they are looked up when
// the program starts and the best one there is is used; on Windows 7 the
// program is aware of the system's DPI alone.

constexpr UINT kBaseDpi = 96;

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

// Before any window opens. Per-monitor version 2 (Windows 10 1703) also
// scales the title bar and the message box at each monitor's DPI; the
// first per-monitor kind (Windows 8.1, or 10 before 1703) leaves them at
// the system's DPI; Windows 7 knows only the system's DPI.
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

// A monitor's DPI: its own where Windows tells it, else the system's.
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

// The window's outer size for a client area of the form at `scale`, with
// the title bar and border as Windows draws them at `dpi`.
SIZE OuterSize(int scale, UINT dpi) {
    static const auto adjust = Lookup<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT outer{0, 0, ClientWidth() * scale, ClientHeight() * scale};
    if (!adjust || !adjust(&outer, kStyle, FALSE, kExStyle, dpi)) AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

// The largest scale, at most `scale`, at which the window fits the
// monitor's work area (the screen less the task bar); 1 if none does.
int FitScale(int scale, UINT dpi, HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return scale;
    // The title bar and border take the same room at every scale.
    const SIZE outer = OuterSize(1, dpi);
    const int frame_w = outer.cx - ClientWidth(), frame_h = outer.cy - ClientHeight();
    const RECT& work = info.rcWork;
    return FitScaleToArea(scale, ClientWidth(), ClientHeight(), work.right - work.left - frame_w,
                          work.bottom - work.top - frame_h);
}

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The message box's icon for a MsgBox style: its icon bits are Windows' own
// (16 error, 32 question, 48 warning, 64 information). The game uses 0.
UINT IconFlags(int style) { return static_cast<UINT>(style & 0x70); }

// The Shift argument: 1 shift, 2 control, 4 alt, summed.
std::int16_t ShiftState() {
    return keys::PackShift(GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0);
}

class Win32Game final : public Backend, public EventWaiter {
public:
    explicit Win32Game(HINSTANCE instance) : instance_(instance) {}
    Win32Game(const Win32Game&) = delete;
    Win32Game& operator=(const Win32Game&) = delete;

    bool Open(GamePlan& plan, std::optional<int> scale, std::string& why);
    int Run() { return RunSession(*session_, *this); }

    // Backend
    void Present(const Frame& frame, std::span<const Rect> rects) override;
    void ShowMessage(const std::string& prompt, int style, const std::string& title) override;
    void ReportError(const std::string& message) override;

    // EventWaiter
    SchedTime Now() override { return PerformanceNow(); }
    void WaitAndDispatch(std::optional<SchedTime> deadline) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
    void Paint();
    // The scale for a monitor at `dpi`: the player's --scale, or the
    // monitor's own, lowered until the window fits.
    int ScaleFor(UINT dpi, HMONITOR monitor) const;
    void DpiChanged(UINT dpi, const RECT& suggested);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    std::optional<int> asked_scale_;  // --scale
    int scale_ = 1;                   // each game pixel a scale_ x scale_ block
    UINT dpi_ = kBaseDpi;             // the DPI the window is drawn at
    std::unique_ptr<Session> session_;
    DeadlineWait wait_;
    TickLog log_;
    bool in_message_box_ = false;
};

bool Win32Game::Open(GamePlan& plan, std::optional<int> scale, std::string& why) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance_;
    wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    wc.lpszClassName = kWindowClass;
    // No background brush: every pixel of the client area is the game's.
    if (!RegisterClassExW(&wc)) {
        why = "cannot open the game window: RegisterClassEx failed, error " + std::to_string(GetLastError());
        return false;
    }
    try {
        // The form and its controls. Each frame image names its own picture,
        // so each picture is decoded here, once, and held by its image.
        session_ = std::make_unique<Session>(*this, DecodeFramePicture);
    } catch (const std::exception& e) {
        why = std::string("cannot load the pictures: ") + e.what();
        return false;
    }
    // The window's outer size for a client area of exactly the form's size
    // at the scale: first for the main monitor, where a new window goes.
    asked_scale_ = scale;
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    dpi_ = MonitorDpi(monitor);
    scale_ = ScaleFor(dpi_, monitor);
    SIZE outer = OuterSize(scale_, dpi_);
    const std::wstring caption = Wide(std::string(Form1Description().caption));
    // Placed where Windows puts a new window.
    window_ = CreateWindowExW(kExStyle, kWindowClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, outer.cx,
                              outer.cy, nullptr, nullptr, instance_, this);
    if (!window_) {
        why = "cannot open the game window: CreateWindowEx failed, error " + std::to_string(GetLastError());
        return false;
    }
    // Windows may have put it on another monitor: sized for that one.
    monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY);
    if (const UINT dpi = MonitorDpi(monitor); dpi != dpi_) {
        dpi_ = dpi;
        scale_ = ScaleFor(dpi_, monitor);
        outer = OuterSize(scale_, dpi_);
        SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The bull in the title bar and the task bar.
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(wc.hIcon));
    if (HANDLE small = LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                  GetSystemMetrics(SM_CYSMICON), 0))
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // Keys only: the input method is detached, so Z reaches the game as a
    // key whatever the layout or IME, and no text is composed.
    ImmAssociateContext(window_, nullptr);

    session_->SetTickLog(&log_);
    if (!plan.ApplyTo(*session_, why)) return false;
    ShowWindow(window_, SW_SHOWNORMAL);
    session_->Start(Now());
    log_.FirstPresent(Now());
    return true;
}

int Win32Game::ScaleFor(UINT dpi, HMONITOR monitor) const {
    if (asked_scale_) return *asked_scale_;
    return FitScale(ScaleForDpi(dpi), dpi, monitor);
}

void Win32Game::DpiChanged(UINT dpi, const RECT& suggested) {
    // Moved to a monitor of another DPI (or its DPI was changed): the
    // window takes that monitor's scale, where Windows suggests it goes.
    dpi_ = dpi;
    scale_ = ScaleFor(dpi, MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
    const SIZE outer = OuterSize(scale_, dpi_);
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, FALSE);
}

void Win32Game::Present(const Frame&, std::span<const Rect> rects) {
    // Only what changed is repainted, as its blocks of the window's pixels;
    // the paint copies from the session's frame, which already holds the
    // new picture.
    const int f = scale_;
    for (const Rect& r : rects) {
        const RECT area{r.x * f, r.y * f, (r.x + r.w) * f, (r.y + r.h) * f};
        InvalidateRect(window_, &area, FALSE);
    }
    UpdateWindow(window_);
}

void Win32Game::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    if (session_) {
        const Frame& frame = session_->frame();
        const int f = scale_;
        // The frame pixels whose blocks the paint covers, a part block
        // counting whole.
        const RECT asked{ps.rcPaint.left / f, ps.rcPaint.top / f, (ps.rcPaint.right + f - 1) / f,
                         (ps.rcPaint.bottom + f - 1) / f};
        const RECT whole{0, 0, frame.width(), frame.height()};
        RECT area;
        if (IntersectRect(&area, &asked, &whole)) {
            const int w = area.right - area.left, h = area.bottom - area.top;
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = frame.pitch() / 4;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            // The rows of the area, as a top-down bitmap as wide as the
            // frame and exactly as high as the area: its first row is the
            // area's top either way the source rectangle is read.
            info.bmiHeader.biHeight = -h;
            const std::uint32_t* rows = frame.data() + static_cast<std::size_t>(area.top) * (frame.pitch() / 4);
            if (f == 1) {
                SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(w), static_cast<DWORD>(h), area.left, 0,
                                  0, static_cast<UINT>(h), rows, &info, DIB_RGB_COLORS);
            } else {
                // Stretched by a whole factor: each pixel repeated, never blended.
                SetStretchBltMode(dc, COLORONCOLOR);
                StretchDIBits(dc, area.left * f, area.top * f, w * f, h * f, area.left, 0, w, h, rows, &info,
                              DIB_RGB_COLORS, SRCCOPY);
            }
        }
    }
    EndPaint(window_, &ps);
}

void Win32Game::WaitAndDispatch(std::optional<SchedTime> deadline) {
    if (wait_.Wait(deadline)) return;
    MSG msg;
    // Messages straight to the window, untranslated: the game reads keys,
    // never characters.
    while (!session_->ended() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void Win32Game::ShowMessage(const std::string& prompt, int style, const std::string& title) {
    // Windows' own box, modal over the game window; meanwhile the window
    // goes on painting itself from the frame as the handler left it.
    in_message_box_ = true;
    MessageBoxW(window_, Wide(prompt).c_str(), Wide(title).c_str(), MB_OK | IconFlags(style));
    in_message_box_ = false;
}

void Win32Game::ReportError(const std::string& message) {
    std::fprintf(stderr, "torvane: %s\n", message.c_str());
    const std::wstring caption = Wide(std::string(Form1Description().caption));
    in_message_box_ = true;
    MessageBoxW(window_, Wide(message).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    in_message_box_ = false;
}

LRESULT CALLBACK Win32Game::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* game = static_cast<Win32Game*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(game));
        game->window_ = window;
    }
    auto* game = reinterpret_cast<Win32Game*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (game) return game->Handle(message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Game::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers the whole client area
    case WM_DPICHANGED: DpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam)); return 0;
    case WM_KEYDOWN:
        // Every key-down, auto-repeats too, with its virtual-key code as it
        // stands (Z is 0x5A).
        session_->Key(static_cast<std::int16_t>(wparam & 0xFFFF), ShiftState(), Now());
        return 0;
    case WM_SYSKEYDOWN:
        // Alt and F10, and keys pressed with Alt, are key-downs to the game
        // too; Windows still gets them, for Alt+F4 and Alt+Space.
        session_->Key(static_cast<std::int16_t>(wparam & 0xFFFF), ShiftState(), Now());
        break;
    case WM_SYSCOMMAND:
        // Alt or F10 pressed alone would put the window into menu mode, and
        // the game would stand still until it was left; the window has no
        // menu bar, so that mode is not entered. Alt+Space still opens the
        // system menu.
        if ((wparam & 0xFFF0) == SC_KEYMENU && lparam == 0) return 0;
        break;
    case WM_CLOSE:
        // Closing ends the game, whatever the phase. The window is not
        // destroyed: it goes with the program. While the message box is up
        // the window is disabled and the handler is still running.
        if (!in_message_box_) session_->Close();
        return 0;
    default: break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

// A program of the Windows subsystem starts with no console. Started from a
// command prompt, it writes its usage and its errors there.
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

}  // namespace

int RunGame(int argc, char** argv) {
    AttachParentConsole();
    const ParsedCommandLine command_line = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (!command_line.options) return command_line.exit_status;
    std::optional<GamePlan> plan = PrepareGame(*command_line.options, std::cerr);
    if (!plan) return kUsageExit;

    Win32Game game(GetModuleHandleW(nullptr));
    std::string why;
    DeclareDpiAware();
    if (!game.Open(*plan, command_line.options->scale, why)) {
        std::fprintf(stderr, "torvane: %s\n", why.c_str());
        const std::wstring text = Wide(why);
        MessageBoxW(nullptr, text.c_str(), L"Torvane", MB_OK | MB_ICONERROR);
        return 1;
    }
    return game.Run();
}

}  // namespace torvane

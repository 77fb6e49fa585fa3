// SPDX-License-Identifier: MIT
#include "platform/win32/win32_backend.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include "host/catalogue.h"
#include "host/files.h"
#include "host/geometry.h"
#include "host/warn.h"
#include "platform/win32/keys.h"
#include "platform/win32/language.h"
#include "platform/win32/message_box.h"
#include "platform/win32/present.h"
#include "platform/win32/window.h"

// After windows.h, which it needs first.
#include <imm.h>

namespace torvane {
namespace {

std::string Utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string narrow(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), n, nullptr, nullptr);
    narrow.pop_back();
    return narrow;
}

}  // namespace

Win32Backend::Win32Backend(HINSTANCE instance) : instance_(instance) { DeclareDpiAware(); }

// A box shown after the game (a line told with no console) still runs a
// message loop: the window's messages go to Windows' own handling then.
Win32Backend::~Win32Backend() {
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

bool Win32Backend::OpenWindow(const CommandLine& options, std::string& why) {
    // The window's outer size for a client area of exactly the frame's size
    // at the scale: first for the main monitor, where a new window goes.
    asked_scale_ = options.scale;
    // The monitors there are now, for the place the player left the window at.
    std::vector<MonitorArea> monitors;
    std::vector<HMONITOR> handles;
    struct Found {
        std::vector<MonitorArea>& monitors;
        std::vector<HMONITOR>& handles;
    } found{monitors, handles};
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR handle, HDC, LPRECT, LPARAM data) -> BOOL {
            auto& f = *reinterpret_cast<Found*>(data);
            MONITORINFOEXW info{};
            info.cbSize = sizeof info;
            if (!GetMonitorInfoW(handle, &info)) return TRUE;
            const RECT& r = info.rcWork;
            f.monitors.push_back({Utf8(info.szDevice), static_cast<int>(r.left), static_cast<int>(r.top),
                                  static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top),
                                  (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
            f.handles.push_back(handle);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    dpi_ = MonitorDpi(monitor);
    scale_ = ScaleFor(dpi_, monitor);
    if (asked_scale_) {
        if (const std::string line = ScaleLoweredLine(*asked_scale_, scale_); !line.empty())
            WriteLines(stderr, line + "\n");
    }
    const Canvas& canvas = session_->canvas();
    const WindowStart start = ChooseWindowStart(*settings_, monitors, canvas.width(), canvas.height(), scale_);
    if (start.monitor >= 0) {
        monitor = handles[static_cast<std::size_t>(start.monitor)];
        dpi_ = MonitorDpi(monitor);
        scale_ = ScaleFor(dpi_, monitor);
    }
    const auto outer = [&] { return settings_->window ? OuterSize(start.width, start.height, dpi_) : WindowSize(); };
    window_ = CreateGameWindow(instance_, WindowProc, this, session_->WindowTitle(), outer(), why);
    if (!window_) return false;
    if (start.x && start.y) {
        SetWindowPos(window_, nullptr, *start.x, *start.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // Windows may have put it on another monitor: sized for that one.
        monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY);
        if (const UINT dpi = MonitorDpi(monitor); dpi != dpi_) {
            dpi_ = dpi;
            scale_ = ScaleFor(dpi_, monitor);
            const SIZE size = outer();
            SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // Keys only: the input method is detached, so Z reaches the game as a
    // key whatever the layout or IME, and no text is composed.
    ImmAssociateContext(window_, nullptr);
    if (options.fullscreen) fullscreen_.Enter(window_);
    return true;
}

void Win32Backend::Show() {
    pads_.Start(window_, kPadMessage);
    ShowWindow(window_, SW_SHOWNORMAL);
    Relayout();
    at_start_ = windowed_ = fullscreen_.on() ? at_start_ : Seen();
}

WindowSeen Win32Backend::Seen() const {
    WindowSeen seen;
    RECT outer{}, client{};
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    seen.place = WindowPlace{static_cast<int>(client.right), static_cast<int>(client.bottom),
                             static_cast<int>(outer.left), static_cast<int>(outer.top)};
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info))
        seen.monitor = Utf8(info.szDevice);
    return seen;
}

void Win32Backend::GameEnded() { KeepWindow(*player_, at_start_, fullscreen_.on() ? windowed_ : Seen()); }

void Win32Backend::KeyMessage(WPARAM key, LPARAM flags) {
    // Its virtual-key code (Z is 0x5A; GameKeyCode), and its place for the
    // punch keys.
    KeyDown(KeyPlaceFromFlags(flags), GameKeyCode(key), ShiftState());
}

bool Win32Backend::HasFocus() const {
    // The window in front is the game's or its message box: both are this
    // thread's.
    const HWND front = GetForegroundWindow();
    return front && GetWindowThreadProcessId(front, nullptr) == GetCurrentThreadId();
}

int Win32Backend::ScaleFor(UINT dpi, HMONITOR monitor) const {
    const Canvas& canvas = session_->canvas();
    return FitScale(asked_scale_ ? *asked_scale_ : ScaleForDpi(dpi), canvas.width(), canvas.height(), dpi, monitor);
}

SIZE Win32Backend::WindowSize() const {
    const Canvas& canvas = session_->canvas();
    return OuterSize(canvas.width() * scale_, canvas.height() * scale_, dpi_);
}

void Win32Backend::DpiChanged(UINT dpi, const RECT& suggested) {
    // Moved to a monitor of another DPI (or its DPI was changed): the
    // window takes that monitor's scale, where Windows suggests it goes. A
    // fullscreen window covers its monitor whatever the DPI, and takes the
    // new scale when it goes back to a window.
    dpi_ = dpi;
    scale_ = ScaleFor(dpi, MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
    if (fullscreen_.on()) {
        fullscreen_.Cover(window_);
    } else {
        const SIZE outer = WindowSize();
        SetWindowPos(window_, nullptr, suggested.left, suggested.top, outer.cx, outer.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(window_, nullptr, FALSE);
}

void Win32Backend::ToggleFullscreen() {
    if (!fullscreen_.on()) {
        windowed_ = Seen();
        dpi_windowed_ = dpi_;
    }
    fullscreen_.Toggle(window_);
    FullscreenSwitched(fullscreen_.on());
    if (fullscreen_.on()) return;
    // Back where it was and as large; at the scale of the monitor it is on
    // now when that has another DPI.
    if (dpi_ == dpi_windowed_) return;
    const SIZE outer = WindowSize();
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Backend::Relayout() {
    RECT client{};
    GetClientRect(window_, &client);
    if (client.right <= 0 || client.bottom <= 0) return;  // minimised
    const Canvas& canvas = session_->canvas();
    const FrameScale placed = FitFrame(canvas.width(), canvas.height(), client.right, client.bottom);
    if (placed == placed_) return;
    placed_ = placed;
    InvalidateRect(window_, nullptr, FALSE);
}

void Win32Backend::Present(const Canvas&, std::span<const Rect> rects) {
    InvalidateFrameRects(window_, rects, placed_);
}

void Win32Backend::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    if (session_) PaintFrame(dc, ps.rcPaint, session_->canvas(), placed_);
    EndPaint(window_, &ps);
}

void Win32Backend::ShowTitle(const std::string& title) { SetWindowTextW(window_, Wide(title).c_str()); }

bool Win32Backend::ShowBox(const std::string& title, const std::string& prompt, int style, std::string&) {
    in_message_box_ = true;
    ShowMessageBox(window_, prompt, title, style);
    in_message_box_ = false;
    return true;
}

void Win32Backend::WaitAndDispatch(std::optional<SchedTime> deadline) {
    if (wait_.Wait(deadline)) return;
    MSG msg;
    // Messages straight to the window, untranslated: the game reads keys,
    // never characters.
    while (!session_->ended() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

LRESULT CALLBACK Win32Backend::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* game = static_cast<Win32Backend*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(game));
        game->window_ = window;
    }
    auto* game = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (game) return game->Handle(message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Backend::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers the whole client area
    case WM_SIZE: Relayout(); break;
    case WM_DPICHANGED: DpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam)); return 0;
    case WM_DISPLAYCHANGE: fullscreen_.Cover(window_); break;
    case WM_GETMINMAXINFO:
        // Never smaller than the frame at scale 1.
        if (session_) {
            const SIZE least = OuterSize(session_->canvas().width(), session_->canvas().height(), dpi_);
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize = POINT{least.cx, least.cy};
        }
        return 0;
    case WM_KILLFOCUS:
        // A reflex game left running behind another window is a lost game.
        if (session_ && !in_message_box_) FocusLost();
        break;
    case WM_KEYDOWN:
        // Every key-down, auto-repeats too.
        KeyMessage(wparam, lparam);
        return 0;
    case WM_SYSKEYDOWN:
        if (IsFullscreenChord(wparam, lparam)) {
            if (!IsRepeat(lparam)) ToggleFullscreen();
            return 0;
        }
        // Alt and F10, and keys pressed with Alt, are key-downs to the game
        // too; Windows still gets them, for Alt+F4 and Alt+Space.
        KeyMessage(wparam, lparam);
        break;
    case WM_SYSCOMMAND:
        // Alt or F10 pressed alone would put the window into menu mode, and
        // the game would stand still until it was left; the window has no
        // menu bar, so that mode is not entered. Alt+Space still opens the
        // system menu.
        if ((wparam & 0xFFF0) == SC_KEYMENU && lparam == 0) return 0;
        break;
    case kPadMessage:
        // A pad's buttons changed (XInputPads' thread says so). While a
        // message box is up (its own loop hands the message here), a face
        // button is its OK. The pad plays only the game the player is at:
        // while another program's window has the focus, its presses do
        // nothing (as on X11), though they are still followed, so that a
        // button held as the game comes back is no press.
        pads_.Changed(wparam, lparam, [this](PadAction action) {
            if (!HasFocus()) return;
            if (!in_message_box_)
                ApplyPadAction(*session_, action, Now());
            else if (action == PadAction::kPunch)
                PressOk(window_);
        });
        return 0;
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

int RunGame(int argc, char** argv) {
    EnsureStandardStreams();
    AttachParentConsole();
    // The texts around the game in the user's UI language, and the lines
    // said while it plays to the console as UTF-16.
    SetLanguage(UserUiLanguage());
    SetWarningWriter([](const std::string& line) {
        WriteLines(stderr, line);
        std::fflush(stderr);
    });
    // What the program has to say goes to the console, and to a box as well
    // when there is none to see it (started from Explorer or a shortcut).
    ToldLines out_lines(stdout, false), err_lines(stderr, true);
    std::ostream out(&out_lines), err(&err_lines);
    const int status = RunDesktopGame(
        Utf8Arguments(argc, argv),
        [](std::string&) -> std::unique_ptr<DesktopBackend> {
            return std::make_unique<Win32Backend>(GetModuleHandleW(nullptr));
        },
        out, err);
    out.flush();
    err.flush();
    return status;
}

}  // namespace torvane

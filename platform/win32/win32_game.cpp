#include "platform/win32/win32_game.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/session.h"
#include "host/tick_log.h"
#include "platform/win32/clock.h"
#include "ui/form_description.h"
#include "ui/frame_pictures.h"

// Windows' headers come last: they define macros (RGB among them) that
// would clash with names in the game's own headers.
#include <windows.h>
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
    std::int16_t shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
    if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
    if (GetKeyState(VK_MENU) < 0) shift |= 4;
    return shift;
}

class Win32Game final : public Backend, public EventWaiter {
public:
    explicit Win32Game(HINSTANCE instance) : instance_(instance) {}
    Win32Game(const Win32Game&) = delete;
    Win32Game& operator=(const Win32Game&) = delete;

    bool Open(GamePlan& plan, std::string& why);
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

    HINSTANCE instance_;
    HWND window_ = nullptr;
    std::unique_ptr<Session> session_;
    DeadlineWait wait_;
    TickLog log_;
    bool in_message_box_ = false;
};

bool Win32Game::Open(GamePlan& plan, std::string& why) {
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
    // The window's outer size for a client area of exactly the form's size.
    RECT outer{0, 0, ClientWidth(), ClientHeight()};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    const std::wstring caption = Wide(std::string(Form1Description().caption));
    // Placed where Windows puts a new window.
    window_ = CreateWindowExW(kExStyle, kWindowClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance_, this);
    if (!window_) {
        why = "cannot open the game window: CreateWindowEx failed, error " + std::to_string(GetLastError());
        return false;
    }
    // The bull in the title bar and the task bar.
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(wc.hIcon));
    if (HANDLE small = LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0))
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // Keys only: the input method is detached, so Z reaches the game as a
    // key whatever the layout or IME, and no text is composed.
    ImmAssociateContext(window_, nullptr);

    session_->SetTickLog(&log_);
    plan.ApplyTo(*session_);
    ShowWindow(window_, SW_SHOWNORMAL);
    session_->Start(Now());
    return true;
}

void Win32Game::Present(const Frame&, std::span<const Rect> rects) {
    // Only what changed is repainted; the paint copies from the session's
    // frame, which already holds the new picture.
    for (const Rect& r : rects) {
        const RECT area{r.x, r.y, r.x + r.w, r.y + r.h};
        InvalidateRect(window_, &area, FALSE);
    }
    UpdateWindow(window_);
}

void Win32Game::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    if (session_) {
        const Frame& frame = session_->frame();
        const RECT whole{0, 0, frame.width(), frame.height()};
        RECT area;
        if (IntersectRect(&area, &ps.rcPaint, &whole)) {
            // The rows of the area, as a top-down bitmap as wide as the frame.
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = frame.pitch() / 4;
            info.bmiHeader.biHeight = -(area.bottom - area.top);
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            const std::uint32_t* rows = frame.data() + static_cast<std::size_t>(area.top) * (frame.pitch() / 4);
            SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(area.right - area.left),
                              static_cast<DWORD>(area.bottom - area.top), area.left, 0, 0,
                              static_cast<UINT>(area.bottom - area.top), rows, &info, DIB_RGB_COLORS);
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
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers the whole client area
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
    default:
        break;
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
    if (!game.Open(*plan, why)) {
        std::fprintf(stderr, "torvane: %s\n", why.c_str());
        const std::wstring text = Wide(why);
        MessageBoxW(nullptr, text.c_str(), L"Torvane", MB_OK | MB_ICONERROR);
        return 1;
    }
    return game.Run();
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
// bench-minimal-win32.exe: the least a Win32 program can do to show this
// game, as a yardstick for the Windows game's own cost. One window with a
// 476 x 261 client area, one timer on the game's schedule (one PC clock
// tick) waited for with the same high-resolution timer and message wait as
// the game, and on each tick the whole 476 x 261 buffer presented with
// SetDIBitsToDevice. Writes the same TORVANE_TICK_LOG as the game. Runs
// until its window is closed.

#include <cstdint>

#include "host/tick_log.h"
#include "host/timer_schedule.h"
#include "platform/win32/clock.h"
#include "walking_bar.h"

#include <windows.h>

using namespace torvane;

namespace {

constexpr int kW = WalkingBar::kW, kH = WalkingBar::kH;
WalkingBar frame;
bool running = true;

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kW;
    info.bmiHeader.biHeight = -kH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, kW, kH, 0, 0, 0, kH, frame.data(), &info, DIB_RGB_COLORS);
    EndPaint(window, &ps);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: Paint(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE: running = false; return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

int main() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"TorvaneMinimal";
    RegisterClassExW(&wc);
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{0, 0, kW, kH};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"minimal", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance,
                                  nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);

    TickLog log;
    DeadlineWait wait;
    const SchedTime created = PerformanceNow();
    TimerSchedule schedule({1, 0, 0}, {true, false, false}, created);
    log.Create(created);
    log.Start(1, created);
    auto present = [&] {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        log.FirstPresent(PerformanceNow());
    };
    present();

    while (running) {
        const auto deadline = schedule.NextDeadline();
        if (deadline && *deadline <= PerformanceNow()) {
            const SchedTime now = PerformanceNow();
            if (schedule.TakeDue(now)) {
                log.Tick(1, now, *deadline);
                frame.Step();
                present();
            }
            continue;
        }
        if (wait.Wait(deadline)) continue;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return 0;
}

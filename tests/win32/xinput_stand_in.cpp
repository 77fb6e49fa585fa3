// SPDX-License-Identifier: MIT
// A stand-in for XInput's DLL, for the tests: no pad hardware here, so the
// test builds this, puts it beside a copy of the game as xinput1_4.dll or
// xinput9_1_0.dll, and has Wine load it instead of its own
// (WINEDLLOVERRIDES=xinput1_4,xinput9_1_0=n).
//
// The pads are whatever the file "xinput-pads" beside the DLL says at each
// call: four lines, one a slot, each XInput's wButtons as four hex digits,
// or "----" for no pad in that slot; the test rewrites it in place. No
// file: no pads.
// When the program ends, "xinput-calls" beside the DLL gets how many times
// each slot was asked, "SLOT COUNT" a line, so the test can see how often
// the game polls.

#include <windows.h>
// After windows.h, which it needs first.
#include <xinput.h>

namespace {

constexpr int kSlots = 4;
constexpr int kLine = 5;  // four hex digits or "----", and the line end

HMODULE self = nullptr;
long calls[kSlots] = {};

// A file beside this DLL.
void Beside(const wchar_t* name, wchar_t* path, DWORD size) {
    const DWORD n = GetModuleFileNameW(self, path, size);
    DWORD cut = n;
    while (cut > 0 && path[cut - 1] != L'\\' && path[cut - 1] != L'/') --cut;
    for (DWORD i = 0; name[i] && cut + 1 < size; ++i) path[cut++] = name[i];
    path[cut] = L'\0';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The file, mapped into memory: Wine maps it straight from the Linux file,
// so a change the test writes is seen at once, and each look costs no call
// to the system (which would weigh on the benchmark's figures).
const char* MapPads() {
    static const char* view = nullptr;
    if (view) return view;
    wchar_t path[MAX_PATH];
    Beside(L"xinput-pads", path, MAX_PATH);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    if (GetFileSize(file, nullptr) >= kSlots * kLine) {
        if (HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, kSlots * kLine, nullptr)) {
            view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kSlots * kLine));
            CloseHandle(mapping);
        }
    }
    CloseHandle(file);
    return view;
}

// The slot's buttons, or -1 when no pad is in it.
long ReadSlot(DWORD slot) {
    const char* text = MapPads();
    if (!text) return -1;
    long buttons = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = HexDigit(text[slot * kLine + i]);
        if (d < 0) return -1;
        buttons = buttons * 16 + d;
    }
    return buttons;
}

void WriteCalls() {
    wchar_t path[MAX_PATH];
    Beside(L"xinput-calls", path, MAX_PATH);
    HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
    for (int slot = 0; slot < kSlots; ++slot) {
        char line[32];
        const int n = wsprintfA(line, "%d %ld\n", slot, calls[slot]);
        DWORD written = 0;
        WriteFile(out, line, static_cast<DWORD>(n), &written, nullptr);
    }
    CloseHandle(out);
}

}  // namespace

extern "C" {

__declspec(dllexport) DWORD WINAPI XInputGetState(DWORD slot, XINPUT_STATE* state) {
    if (slot >= kSlots || !state) return ERROR_BAD_ARGUMENTS;
    ++calls[slot];
    const long buttons = ReadSlot(slot);
    if (buttons < 0) return ERROR_DEVICE_NOT_CONNECTED;
    ZeroMemory(state, sizeof *state);
    state->dwPacketNumber = static_cast<DWORD>(calls[slot]);
    state->Gamepad.wButtons = static_cast<WORD>(buttons);
    return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI XInputSetState(DWORD slot, XINPUT_VIBRATION*) {
    return slot < kSlots && ReadSlot(slot) >= 0 ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

__declspec(dllexport) void WINAPI XInputEnable(BOOL) {}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    if (reason == DLL_PROCESS_DETACH) WriteCalls();
    return TRUE;
}

}  // extern "C"

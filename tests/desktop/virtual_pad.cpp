// SPDX-License-Identifier: MIT
// libvirtual-pad: game controllers for the tests, inside the real game. The
// test preloads this library into the game (LD_PRELOAD) with
// TORVANE_VIRTUAL_PAD naming a folder that holds a named pipe "in"; a thread
// of the library reads commands from it, one a line, and plugs in SDL
// virtual controllers (SDL_JoystickAttachVirtualEx) and sets their buttons,
// as a player with a pad would. It answers each command with a line in the
// file "out" of the same folder once it is done:
//
//   attach P          plug in pad P (0-7); done once the game has opened it
//   detach P          pull pad P out; done once the game has closed it
//   press P BUTTON    BUTTON (SDL's name: a, b, x, y, start, back, dpup, ...)
//   release P BUTTON  goes down or up
//   raw P N 0|1       the pad's own button N goes up or down (for a pad
//                     mapped by SDL_GAMECONTROLLERCONFIG)
//
// Pads carry the vendor 0x1209 and product 0x7A00 + P. SDL makes a mapping
// for a virtual controller itself, its button N being SDL's button N.

#include <SDL.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kPads = 8;

struct Pad {
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
};

std::array<Pad, kPads> pads;

// Waits up to five seconds for `done`.
template <typename F>
bool WaitFor(F done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        SDL_Delay(10);
    }
    return false;
}

int DeviceIndex(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
}

std::string Attach(int p) {
    if (pads[p].joystick) return "already attached";
    const std::string name = "Torvane test pad " + std::to_string(p);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x1209;
    desc.product_id = static_cast<Uint16>(0x7A00 + p);
    desc.name = name.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return std::string("cannot attach: ") + SDL_GetError();
    pads[p].joystick = SDL_JoystickOpen(index);
    if (!pads[p].joystick) return std::string("cannot open: ") + SDL_GetError();
    pads[p].id = SDL_JoystickInstanceID(pads[p].joystick);
    const SDL_JoystickID id = pads[p].id;
    if (!WaitFor([id] { return SDL_GameControllerFromInstanceID(id) != nullptr; }))
        return "the game did not open the pad";
    return "";
}

std::string Detach(int p) {
    if (!pads[p].joystick) return "not attached";
    const SDL_JoystickID id = pads[p].id;
    SDL_JoystickClose(pads[p].joystick);
    pads[p] = Pad{};
    const int index = DeviceIndex(id);
    if (index < 0 || SDL_JoystickDetachVirtual(index) != 0) return std::string("cannot detach: ") + SDL_GetError();
    if (!WaitFor([id] { return SDL_GameControllerFromInstanceID(id) == nullptr; }))
        return "the game did not close the pad";
    return "";
}

std::string SetButton(int p, int button, bool down) {
    if (!pads[p].joystick) return "not attached";
    if (SDL_JoystickSetVirtualButton(pads[p].joystick, button, down ? 1 : 0) != 0)
        return std::string("cannot set the button: ") + SDL_GetError();
    return "";
}

std::string Run(const std::string& line) {
    std::istringstream words(line);
    std::string command, button;
    int p = -1;
    words >> command >> p;
    if (p < 0 || p >= kPads) return "no such pad";
    if (command == "attach") return Attach(p);
    if (command == "detach") return Detach(p);
    if (command == "press" || command == "release") {
        words >> button;
        const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(button.c_str());
        if (b == SDL_CONTROLLER_BUTTON_INVALID) return "no such button";
        return SetButton(p, b, command == "press");
    }
    if (command == "raw") {
        int n = -1, down = -1;
        words >> n >> down;
        if (n < 0 || (down != 0 && down != 1)) return "usage: raw P N 0|1";
        return SetButton(p, n, down == 1);
    }
    return "unknown command";
}

void Serve(std::string folder) {
    // The game starts its controllers once its window is open.
    while (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_Delay(5);
    std::ifstream in(folder + "/in");
    std::FILE* out = std::fopen((folder + "/out").c_str(), "a");
    if (!out) return;
    std::string line;
    while (std::getline(in, line)) {
        const std::string why = Run(line);
        std::fprintf(out, "%s%s%s\n", why.empty() ? "ok " : "failed ", line.c_str(),
                     why.empty() ? "" : (": " + why).c_str());
        std::fflush(out);
    }
}

__attribute__((constructor)) void StartServing() {
    const char* folder = std::getenv("TORVANE_VIRTUAL_PAD");
    if (!folder || !*folder) return;
    std::thread(Serve, std::string(folder)).detach();
}

}  // namespace

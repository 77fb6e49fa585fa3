// SPDX-License-Identifier: MIT
#pragma once
// Game controllers started only once there is one. The game's own Wayland
// window reads its pads through SDL, and starting SDL's game controllers
// loads SDL and the libraries it brings (sdl_loader.cpp): some 5 ms of the
// start and 4-5 MB of memory that a player on the keyboard would pay for
// nothing. So until a pad turns up this watches the device folders for one
// of the files SDL reads pads from: a kernel joystick (input/js*), an event
// device with a joystick's or a gamepad's buttons (input/event*), or a raw
// HID device the player may open (hidraw*, which desktops give the player
// only for game controllers), and starts the pads then; they come as if
// plugged in that moment. Started at once where nothing is saved by
// waiting: SDL is in the process already (a preloaded library brought it),
// or the folders cannot be watched (a pad there would never be seen).

#include <functional>
#include <memory>
#include <string>

#include "host/pad_source.h"

namespace torvane {

// Whether an event device is a joystick or a gamepad by the buttons it
// says it has (the kernel's key bits, EVIOCGBIT).
bool HasPadButtons(int fd);

// Whether the device folder `dev` holds a pad: input/js*, an input/event*
// that opens and has a pad's buttons, or a hidraw* that opens.
bool DevicesHavePad(const std::string& dev);

class PadsOnDemand final : public PadSource {
public:
    // `make` builds the real source when the first pad is seen;
    // `in_process` says whether the library it needs is loaded already.
    PadsOnDemand(std::function<std::unique_ptr<PadSource>()> make, std::function<bool()> in_process,
                 std::string dev = "/dev");
    ~PadsOnDemand() override;
    PadsOnDemand(const PadsOnDemand&) = delete;
    PadsOnDemand& operator=(const PadsOnDemand&) = delete;

    // A descriptor that stays the same whether or not the pads have started
    // yet (an epoll set over the folders' notices and the started pads').
    int Start() override;
    void HandleQueued(Session& session, SchedTime now) override;
    bool HandleQueuedInBox() override;

    bool started() const { return pads_ != nullptr; }

private:
    // Reads the folders' notices; starts the pads once one is there.
    void Look();
    // Starts the real source and waits on its descriptor too. False when
    // it cannot start (the game is played from the keyboard).
    bool StartPads();
    void WatchInput();
    void StopWatching();

    std::function<std::unique_ptr<PadSource>()> make_;
    std::function<bool()> in_process_;
    std::string dev_;
    std::unique_ptr<PadSource> pads_;
    int set_fd_ = -1;     // epoll: what the game's wait watches
    int notify_fd_ = -1;  // inotify on the folders, until the pads start
    bool input_watched_ = false;
};

}  // namespace torvane

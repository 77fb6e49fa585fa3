// SPDX-License-Identifier: MIT
#include "platform/sdl/pad_on_demand.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace torvane {
namespace {

bool StartsWith(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

bool Watch(int set, int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return epoll_ctl(set, EPOLL_CTL_ADD, fd, &event) == 0;
}

// A device file comes, or becomes readable once udev has given it to the
// player.
constexpr std::uint32_t kNotices = IN_CREATE | IN_ATTRIB | IN_MOVED_TO;

void Drain(int fd) {
    alignas(inotify_event) char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

bool HasPadButtons(int fd) {
    constexpr int kBits = sizeof(unsigned long) * CHAR_BIT;
    std::array<unsigned long, (KEY_MAX + kBits) / kBits> keys{};
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys.data()) < 0) return false;
    const auto has = [&](int code) { return (keys[code / kBits] >> (code % kBits)) & 1UL; };
    // A joystick's trigger and buttons, a gamepad's face and shoulder
    // buttons (BTN_JOYSTICK up to the tablets' BTN_DIGI), or the extra
    // buttons of an arcade stick. Keyboards, mice and touchpads have none.
    for (int code = BTN_JOYSTICK; code < BTN_DIGI; ++code)
        if (has(code)) return true;
    for (int code = BTN_TRIGGER_HAPPY1; code <= BTN_TRIGGER_HAPPY40; ++code)
        if (has(code)) return true;
    return false;
}

bool DevicesHavePad(const std::string& dev) {
    // A device the player may not read is one SDL could not read either.
    const auto opens = [](const std::string& path, bool buttons) {
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        const bool pad = !buttons || HasPadButtons(fd);
        close(fd);
        return pad;
    };
    const auto any = [](const std::string& folder, auto is_pad) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) return false;
        bool found = false;
        for (const dirent* entry; !found && (entry = readdir(dir)) != nullptr;)
            found = is_pad(entry->d_name, folder + "/" + entry->d_name);
        closedir(dir);
        return found;
    };
    return any(dev + "/input",
               [&](const char* name, const std::string& path) {
                   return StartsWith(name, "js") || (StartsWith(name, "event") && opens(path, true));
               }) ||
           any(dev, [&](const char* name, const std::string& path) {
               return StartsWith(name, "hidraw") && opens(path, false);
           });
}

PadsOnDemand::PadsOnDemand(std::function<std::unique_ptr<PadSource>()> make, std::function<bool()> in_process,
                           std::string dev)
    : make_(std::move(make)), in_process_(std::move(in_process)), dev_(std::move(dev)) {}

PadsOnDemand::~PadsOnDemand() {
    pads_.reset();
    StopWatching();
    if (set_fd_ >= 0) close(set_fd_);
}

int PadsOnDemand::Start() {
    set_fd_ = epoll_create1(EPOLL_CLOEXEC);
    if (set_fd_ < 0) return -1;
    if (!in_process_()) {
        notify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_fd_ >= 0 && inotify_add_watch(notify_fd_, dev_.c_str(), kNotices) >= 0 &&
            Watch(set_fd_, notify_fd_)) {
            // Watched before looking, so a pad plugged in between is seen.
            WatchInput();
            if (!DevicesHavePad(dev_)) return set_fd_;
        }
        StopWatching();
    }
    if (!StartPads()) {
        close(set_fd_);
        set_fd_ = -1;
    }
    return set_fd_;
}

bool PadsOnDemand::StartPads() {
    auto pads = make_();
    const int fd = pads ? pads->Start() : -1;
    if (fd < 0 || !Watch(set_fd_, fd)) return false;
    pads_ = std::move(pads);
    StopWatching();
    return true;
}

void PadsOnDemand::StopWatching() {
    if (notify_fd_ < 0) return;
    if (set_fd_ >= 0) epoll_ctl(set_fd_, EPOLL_CTL_DEL, notify_fd_, nullptr);
    close(notify_fd_);
    notify_fd_ = -1;
}

void PadsOnDemand::WatchInput() {
    // The input folder may come only with the first input device.
    if (!input_watched_) input_watched_ = inotify_add_watch(notify_fd_, (dev_ + "/input").c_str(), kNotices) >= 0;
}

void PadsOnDemand::Look() {
    if (pads_ || notify_fd_ < 0) return;
    Drain(notify_fd_);
    WatchInput();
    // Once the pads cannot start, the folders are watched no more: the game
    // is played from the keyboard, as where SDL is missing.
    if (DevicesHavePad(dev_) && !StartPads()) StopWatching();
}

void PadsOnDemand::HandleQueued(Session& session, SchedTime now) {
    Look();
    if (pads_) pads_->HandleQueued(session, now);
}

bool PadsOnDemand::HandleQueuedInBox() {
    Look();
    return pads_ && pads_->HandleQueuedInBox();
}

}  // namespace torvane

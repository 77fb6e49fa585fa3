// SPDX-License-Identifier: MIT
#include "platform/sdl/pad_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

namespace torvane {
namespace {

using Clock = std::chrono::steady_clock;

// Whether a name in a device folder is a file a controller is read from.
bool IsPadFile(const char* name) {
    for (const char* prefix : {"event", "js", "hidraw"})
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

// Reads a descriptor empty. False when the device is gone (or the file has
// nothing more to give: a closed pipe, an error).
bool Drain(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Reads the folders' notices; true when a controller's file came, went or
// changed its permissions.
bool DrainNotices(int fd) {
    alignas(inotify_event) char buffer[4096];
    bool pads = false;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return pads;
        for (ssize_t at = 0; at < n;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
            if (notice->len > 0 && IsPadFile(notice->name)) pads = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
        }
    }
}

}  // namespace

PadWatch::PadWatch(std::function<void()> read_pads, std::vector<std::string> folders)
    : read_pads_(std::move(read_pads)), folders_(std::move(folders)) {}

PadWatch::~PadWatch() {
    if (thread_.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(changes_mutex_);
            stop_ = true;
        }
        Kick();
        thread_.join();
    }
    for (const Pad& pad : pads_)
        if (pad.fd >= 0) close(pad.fd);
    if (notify_fd_ >= 0) close(notify_fd_);
    if (wake_fd_ >= 0) close(wake_fd_);
}

bool PadWatch::Start() {
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) return false;
    // Without the folders (a container with no /dev/input) controllers
    // still come and go as SDL finds them; only the prompt wake-up is lost.
    notify_fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (notify_fd_ >= 0) {
        bool any = false;
        for (const std::string& folder : folders_)
            any |= inotify_add_watch(notify_fd_, folder.c_str(), IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO) >= 0;
        if (!any) {
            close(notify_fd_);
            notify_fd_ = -1;
        }
    }
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PadWatch::Add(int id, const char* path) {
    {
        const std::lock_guard<std::mutex> lock(changes_mutex_);
        changes_.push_back(Change{id, path ? path : "", path != nullptr, true});
    }
    Kick();
}

void PadWatch::Remove(int id) {
    {
        const std::lock_guard<std::mutex> lock(changes_mutex_);
        changes_.push_back(Change{id, "", false, false});
    }
    Kick();
}

void PadWatch::Kick() {
    if (wake_fd_ < 0) return;
    const std::uint64_t one = 1;
    // A full counter already wakes the thread.
    [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
}

void PadWatch::ApplyChanges() {
    std::vector<Change> changes;
    {
        const std::lock_guard<std::mutex> lock(changes_mutex_);
        changes.swap(changes_);
    }
    for (const Change& change : changes) {
        const auto same = [&](const Pad& pad) { return pad.id == change.id; };
        for (const Pad& pad : pads_)
            if (same(pad) && pad.fd >= 0) close(pad.fd);
        pads_.erase(std::remove_if(pads_.begin(), pads_.end(), same), pads_.end());
        if (!change.add) continue;
        const int fd = change.has_path ? open(change.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        pads_.push_back(Pad{change.id, fd});
    }
}

void PadWatch::Run() {
    Clock::time_point settle_until{};
    std::vector<pollfd> fds;
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(changes_mutex_);
            if (stop_) return;
        }
        ApplyChanges();

        // What to wait on: changes, the folders, every controller's file.
        fds.clear();
        fds.push_back(pollfd{wake_fd_, POLLIN, 0});
        if (notify_fd_ >= 0) fds.push_back(pollfd{notify_fd_, POLLIN, 0});
        const std::size_t first_pad = fds.size();
        bool unwatched = false;
        for (const Pad& pad : pads_) {
            if (pad.gone) continue;
            if (pad.fd >= 0)
                fds.push_back(pollfd{pad.fd, POLLIN, 0});
            else
                unwatched = true;
        }
        // How long: for ever, unless a controller has nothing to wait on or
        // a device has just come or gone.
        int timeout = -1;
        if (unwatched) timeout = static_cast<int>(kUnwatchedPeriod.count());
        const Clock::time_point now = Clock::now();
        if (now < settle_until) {
            const int settle = static_cast<int>(kSettlePeriod.count());
            timeout = timeout < 0 ? settle : std::min(timeout, settle);
        }

        const int ready = poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) return;  // cannot wait: the keyboard goes on alone
        bool read = ready == 0;                   // a period came round
        if (ready > 0) {
            if (fds[0].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = ::read(wake_fd_, &count, sizeof count);
            }
            if (notify_fd_ >= 0 && (fds[1].revents & POLLIN) && DrainNotices(notify_fd_)) {
                settle_until = Clock::now() + kSettleTime;
                read = true;
            }
            std::size_t at = first_pad;
            for (Pad& pad : pads_) {
                if (pad.gone || pad.fd < 0) continue;
                const short revents = fds[at++].revents;
                if (!revents) continue;
                read = true;
                // A controller pulled out: SDL finds it gone when it reads;
                // its file would wake this thread for ever.
                if ((revents & (POLLHUP | POLLERR | POLLNVAL)) || !Drain(pad.fd)) {
                    close(pad.fd);
                    pad.fd = -1;
                    pad.gone = true;
                }
            }
        }
        if (read) {
            const std::lock_guard<std::mutex> lock(read_mutex_);
            read_pads_();
        }
    }
}

}  // namespace torvane

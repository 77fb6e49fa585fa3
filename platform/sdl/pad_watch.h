// SPDX-License-Identifier: MIT
#pragma once
// Waking up for a game controller without polling for it. SDL reads its
// controllers only when asked to (SDL_GameControllerUpdate); left to itself
// it asks every millisecond while one is plugged in, and the wait between
// ticks becomes a busy loop. Instead a thread of its own sleeps in poll() on
// the controllers' device files (a descriptor of its own on each: the kernel
// gives every reader its own copy of the input) and on the device folders
// (a controller plugged in or pulled out), and has SDL read the controllers
// only when there is something to read. What SDL reads comes to the game as
// events in SDL's queue, and an event there wakes the game's wait.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace torvane {

class PadWatch {
public:
    // A controller with no device file to wait on (SDL's virtual ones), or
    // one that cannot be opened, is read this often while it is plugged in
    // (some sixty times a second: more than three times a tick).
    static constexpr std::chrono::milliseconds kUnwatchedPeriod{16};
    // A device coming or going in the folders is announced to SDL by udev
    // once its rules have run, a little after the file appears: the
    // controllers are read this often for kSettleTime after each change.
    static constexpr std::chrono::milliseconds kSettlePeriod{100};
    static constexpr std::chrono::milliseconds kSettleTime{2000};

    // `read_pads` has SDL read its controllers; `folders` are watched for
    // device files (event*, js*, hidraw*) coming and going, those that
    // exist. Nothing runs until Start.
    PadWatch(std::function<void()> read_pads, std::vector<std::string> folders);
    // Stops the thread.
    ~PadWatch();
    PadWatch(const PadWatch&) = delete;
    PadWatch& operator=(const PadWatch&) = delete;

    // Starts the thread. False when it cannot wait (no eventfd, no thread).
    bool Start();

    // A controller to listen to, by the device file SDL reads it from (null
    // when it has none).
    void Add(int id, const char* path);
    void Remove(int id);

    // Keeps the thread from having SDL read the controllers while the
    // caller opens or closes one on the game's thread.
    std::unique_lock<std::mutex> Hold() { return std::unique_lock<std::mutex>(read_mutex_); }

private:
    struct Pad {
        int id;
        int fd;             // -1: nothing to wait on, read every kUnwatchedPeriod
        bool gone = false;  // the device went away: neither waited on nor read
    };
    struct Change {
        int id;
        std::string path;
        bool has_path;
        bool add;
    };

    void Run();
    void ApplyChanges();
    void Kick();

    std::function<void()> read_pads_;
    std::vector<std::string> folders_;
    std::mutex read_mutex_;

    std::mutex changes_mutex_;
    std::vector<Change> changes_;
    bool stop_ = false;

    int wake_fd_ = -1;       // eventfd: changes or stop
    int notify_fd_ = -1;     // inotify on the folders, -1 when none could be watched
    std::vector<Pad> pads_;  // the thread's own
    std::thread thread_;
};

}  // namespace torvane

// SPDX-License-Identifier: MIT
#pragma once
// How a desktop program starts, the same for every desktop backend:
//
//   1. read the command line (--help, --version and --scores end here, and
//      a bad line ends with exit 2);
//   2. prepare the game: read the replay, check the recording's file
//      (a bad file ends with one line and exit 2, before any window), read
//      the player's settings (whatever is in them, the game starts);
//   3. start the platform's display (which also picks the backend), create
//      the session, open its window, then make the recording's file (a
//      failure ends with one line and exit 1);
//   4. show the window, start the game and present its first frame;
//   5. play until the game ends, then write back what the player changed
//      of the settings (host/player_files.h); each GAME OVER's score goes
//      into the best scores as its box shows.
//
// Nothing is written to disk until step 3 has opened the window: the
// recording's file is emptied or made in GamePlan::ApplyTo, the last thing
// that can fail before the session starts, so a game that cannot start
// leaves every file as it was. A recording that could not be written whole
// turns an exit status of 0 into 1.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/punch_keys.h"
#include "host/session.h"
#include "host/settings.h"
#include "ui/picture.h"

namespace torvane {

// A desktop backend: a window, a clock and a wait, keys, presenting pixels
// and a message box. RunDesktopGame drives it.
class DesktopBackend : public Backend, public EventWaiter {
public:
    // Opens the game window for session_'s canvas (its title
    // session_->WindowTitle()) at the scale and fullscreen the options ask
    // for (the settings' under the command line's), at the size, place and
    // monitor settings_ gives, not yet shown. False with the reason in `why`.
    virtual bool OpenWindow(const CommandLine& options, std::string& why) = 0;
    // Shows the window, and hands the player's input to session_ from now
    // on; the first frame is presented right after.
    virtual void Show() = 0;
    // Once the first frame is on its way to the screen: what may take a
    // while (looking through the devices for game controllers).
    virtual void AfterFirstFrame() {}
    // The platform's message box over the game window, until the player
    // dismisses it (`style` is MsgBox's). False with the reason in `why`
    // when it cannot be shown.
    virtual bool ShowBox(const std::string& title, const std::string& prompt, int style, std::string& why) = 0;
    // The game has ended: what the player changed of the window (its size,
    // place, monitor) goes to player_ (KeepWindow, host/window_place.h).
    virtual void GameEnded() {}

    // Backend, the same on every desktop: the box, or when it cannot be
    // shown, one line saying so; a runtime error's line on standard error,
    // then a box titled "<caption>: error".
    void ShowMessage(const std::string& prompt, int style, const std::string& title) final;
    void ReportError(const std::string& message) final;

protected:
    // A key-down from the keyboard: the key's place (its USB usage) and the
    // code the backend worked out for it by its label; the punch keys make
    // it the game's 90 or nothing (PunchKeys::Translate).
    void KeyDown(KeyPlace place, std::optional<std::int16_t> code, std::int16_t shift);
    // The window lost the keyboard: the player's Pause, unless the settings
    // say otherwise; the player lifts it (focus coming back does not).
    void FocusLost();
    // The player switched fullscreen (Alt+Enter): kept for the next run.
    void FullscreenSwitched(bool on);

    // The game this backend plays: set before OpenWindow, there until the
    // backend goes.
    Session* session_ = nullptr;
    // This run's settings, and what is written back of them; set before
    // OpenWindow.
    const Settings* settings_ = nullptr;
    PlayerSettings* player_ = nullptr;

private:
    friend int RunDesktopGame(const std::vector<std::string>& args,
                              const std::function<std::unique_ptr<DesktopBackend>(std::string& why)>& start,
                              std::ostream& out, std::ostream& err);
};

// Starts the platform's display and gives the backend that plays there;
// null, with the reason in `why`, when there is none.
using DesktopStarter = std::function<std::unique_ptr<DesktopBackend>(std::string& why)>;

// The session of a desktop window: each frame image names its own picture,
// which `load` gives (sized now and decoded once the first frame is out,
// host/deferred_pictures.h) and its image holds. Null, with the reason in
// `why` ("cannot load the pictures: ..." or out of memory), when they
// cannot be.
std::unique_ptr<Session> CreateDesktopSession(Backend& backend, std::string& why, const PictureLoader& load);

// The window's icon (ui/frame_pictures.h), for a backend's OpenWindow:
// false, with the reason in `why` as for the pictures, when it cannot be
// decoded.
bool DecodeWindowIcon(PictureRef& icon, std::string& why);

// The settings a run plays with: the file's, with what the command line
// says over them (--scale gives its N x N blocks at start, whatever size
// the window was left at; --fullscreen).
Settings SettingsForRun(const Settings& saved, const CommandLine& options);

// The desktop program, from its arguments (program name first, UTF-8:
// Utf8Arguments) to its exit status. Every line it prints goes to `out`
// (--help, --version) or `err` ("torvane: ..."). Call EnsureStandardStreams
// first thing in main, before anything opens a file.
int RunDesktopGame(const std::vector<std::string>& args, const DesktopStarter& start, std::ostream& out,
                   std::ostream& err);

}  // namespace torvane

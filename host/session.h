// SPDX-License-Identifier: MIT
#pragma once
// One game from start-up to its end, for any backend. The session owns the
// form runtime (whose form holds what Print drew), the timer schedule and the
// frame buffer, and knows which rectangles of the frame a handler changed. It is driven, never
// driving: the backend tells it the time and the events and asks when the
// next tick is due; the session answers with rectangles to present and calls
// the backend for the message box and runtime errors. Nothing here blocks, so
// a browser can drive it from its callbacks as well as a desktop loop can.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/form_runtime.h"
#include "host/recorder.h"
#include "host/script.h"
#include "host/tick_log.h"
#include "host/timer_schedule.h"
#include "ui/render.h"

namespace torvane {

// What a backend does for the session.
class Backend {
public:
    virtual ~Backend() = default;
    // Shows these rectangles of `frame` (already drawn, inside the frame).
    virtual void Present(const Canvas& canvas, std::span<const Rect> rects) = 0;
    // The modal message box. A desktop backend returns once it has been
    // dismissed; one that cannot wait (a browser) opens it and returns, and
    // the game's handler then ends the program as it would have anyway.
    virtual void ShowMessage(const std::string& prompt, int style, const std::string& title) = 0;
    // A runtime error has ended the program: tell the player.
    virtual void ReportError(const std::string& message) = 0;
    // The window's title changed (Session::WindowTitle): the player paused
    // or resumed. A backend without a title shows it its own way.
    virtual void ShowTitle(const std::string& /*title*/) {}
};

class Session final : private FormRuntime::Owner {
public:
    Session(Backend& backend, const PictureLoader& load);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Optional parts, set before Start.
    void SetTickLog(TickLog* log) { log_ = log; }
    void SetRecorder(Recorder* recorder) { recorder_ = recorder; }
    // Plays this replay instead of the keyboard: each key is raised after
    // as many ticks as come before it, a close ends the game. Keys from the
    // backend are ignored from now on. (A list of script events converts.)
    void SetReplay(CompactReplay replay);
    // Called with the game's score when its GAME OVER box is about to show,
    // unless a replay is playing (a replayed game is not the player's).
    void SetOnGameOver(std::function<void(std::int64_t score)> on_game_over) {
        on_game_over_ = std::move(on_game_over);
    }

    // Start-up: raises Form_Load, starts the timers it left enabled at `now`
    // and presents the first frame whole. (The backend stamps the tick log's
    // first present itself, on its clock once Start has returned: drawing
    // and presenting the frame take time of their own.)
    void Start(SchedTime now);

    // When the next tick is due; nullopt once the game has ended (or while
    // paused).
    std::optional<SchedTime> NextDeadline() const;
    // The time is `now`: raises the tick that is due, if one is. True when a
    // handler was raised.
    bool Due(SchedTime now);
    // A key-down on the window, auto-repeats included; none reaches the
    // game while it is paused. The Pause key is the player's Pause
    // (TogglePause): the game never sees it and it is not recorded.
    void Key(std::int16_t code, std::int16_t shift, SchedTime now);
    // A key the game handles as a script names it (torvane-sim plays its
    // keys so): every code goes to the game, the Pause key's too, as it does
    // in a replay, where a recording made before the player's Pause may
    // hold one.
    void GameKey(std::int16_t code, std::int16_t shift, SchedTime now);
    // The player closed the window: the game ends, whatever the phase.
    void Close();
    // The window was uncovered or lost its contents: presents it whole again.
    void Expose();
    // The page went out of sight: no tick comes until Resume, and the timers
    // then carry on where they were, as if the time between had not passed.
    void Pause(SchedTime now);
    void Resume(SchedTime now);
    // The player's Pause (the Pause key, a controller's Start): the same
    // stop of the clock as above, on or off at each call. It does nothing
    // while a message box is up or once the game has ended. In a replay it
    // pauses the replay.
    void TogglePause(SchedTime now);
    // No tick comes, for either reason.
    bool paused() const { return paused_at_.has_value(); }
    // Paused by the player: the window's title says so (WindowTitle).
    bool player_paused() const { return player_paused_; }
    // The title a window shows for the form's caption: "Torvane", or
    // "Torvane (paused)" while the player has paused it.
    std::string WindowTitle() const;

    bool ended() const { return runtime_.ended(); }
    // 0 after End or a close; 1 after a runtime error.
    int exit_status() const { return runtime_.exit_status(); }

    const Canvas& canvas() const { return canvas_; }
    const FormRuntime& runtime() const { return runtime_; }

private:
    // What the player can see; a handler that changes it gets it repainted.
    struct SceneState {
        std::uint32_t back_color;
        std::uint64_t prints;
        const Picture* usi;
        Rect usi_rect;
        const Picture* hito;
        Rect hito_rect;
        bool operator==(const SceneState&) const = default;
    };
    SceneState Scene() const;

    void ShowMessage(const std::string& prompt, int style, const std::string& title) override;
    void ReportError(const std::string& message) override;

    // After each handler: the timers it switched on start now, and what it
    // changed is drawn and presented.
    void AfterHandler(SchedTime now);
    void RepaintChanges();
    void RenderAndPresentAll();
    // The clock's stop, for either reason to pause, and its start again.
    void StopClock(SchedTime now);
    void RestartClock(SchedTime now);
    void Record(const ScriptEvent& event);
    // A replay's keys (and close) that come before its next tick.
    void PlayReplayUntilTick(SchedTime now);

    Backend& backend_;
    FormRuntime runtime_;
    Canvas canvas_;
    const Rect whole_;
    std::optional<SceneState> shown_;
    std::optional<TimerSchedule> schedule_;
    TimerSchedule::Flags enabled_{};
    std::optional<SchedTime> paused_at_;
    bool hidden_ = false;         // Pause/Resume
    bool player_paused_ = false;  // TogglePause
    TickLog* log_ = nullptr;
    Recorder* recorder_ = nullptr;
    std::optional<CompactReplay> replay_;
    std::function<void(std::int64_t)> on_game_over_;
    std::size_t replay_next_ = 0;     // the step that comes next
    std::uint64_t replay_ticks_ = 0;  // ticks still to come before it
};

// The desktop backends' main loop, beside the session: ticks on their
// deadlines and, between them, the backend's own wait for input.
class EventWaiter {
public:
    virtual ~EventWaiter() = default;
    virtual SchedTime Now() = 0;
    // Waits for input until `deadline` (for ever without one), handing
    // whatever comes to the session; returns when the deadline has come or
    // after an event was handled.
    virtual void WaitAndDispatch(std::optional<SchedTime> deadline) = 0;
};

// Runs the session until the game ends; returns its exit status.
int RunSession(Session& session, EventWaiter& waiter);

}  // namespace torvane

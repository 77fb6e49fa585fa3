// SPDX-License-Identifier: MIT
#include "host/session.h"

#include <utility>

#include "host/catalogue.h"
#include "runtime/key_codes.h"
#include "ui/form_description.h"

namespace torvane {

Session::Session(Backend& backend, const PictureLoader& load)
    : backend_(backend),
      runtime_(*this, load),
      canvas_(Form1Description().ScaleWidth(), Form1Description().ScaleHeight()),
      whole_{0, 0, canvas_.width(), canvas_.height()} {}

void Session::SetReplay(CompactReplay replay) {
    replay_ = std::move(replay);
    replay_next_ = 0;
    replay_ticks_ = replay_->steps.empty() ? 0 : replay_->steps.front().ticks_before;
}

void Session::Start(SchedTime now) {
    // Start-up runs to its end before any tick or key is handled, and the
    // timers (created enabled) start counting only once it has finished:
    // those it left enabled start then.
    runtime_.Load();
    const Form& form = runtime_.form();
    enabled_ = runtime_.TimersEnabled();
    schedule_.emplace(TimerSchedule::Intervals{form.Timer1.Interval(), form.Timer2.Interval(), form.Timer3.Interval()},
                      enabled_, now);
    if (log_) {
        log_->Create(now);
        for (int t = 1; t <= TimerSchedule::kTimers; ++t)
            if (enabled_[static_cast<std::size_t>(t - 1)]) log_->Start(t, now);
    }
    if (ended()) return;
    RenderAndPresentAll();
    PlayReplayUntilTick(now);
}

std::optional<SchedTime> Session::NextDeadline() const {
    if (!schedule_ || ended() || paused_at_) return std::nullopt;
    return schedule_->NextDeadline();
}

bool Session::Due(SchedTime now) {
    const std::optional<SchedTime> due = NextDeadline();
    if (!due || *due > now) return false;
    const std::optional<int> which = schedule_->TakeDue(now);
    if (!which) return false;
    if (log_) log_->Tick(*which, now, *due);
    if (!runtime_.accepting()) return false;
    // Recorded before it runs: the tick that shows the final message is in
    // the recording while the message is up.
    Record(TickEvent{});
    runtime_.Tick(*which);
    AfterHandler(now);
    if (replay_) {
        // This tick was one of the recording's: its keys follow it.
        if (replay_ticks_ > 0) --replay_ticks_;
        PlayReplayUntilTick(now);
    }
    return true;
}

void Session::Key(std::int16_t code, std::int16_t shift, SchedTime now) {
    if (code == keys::kPause) {
        TogglePause(now);
        return;
    }
    // A paused game is frozen: a punch thrown into the pause would land at
    // an instant no tick could have given it.
    if (!paused_at_) GameKey(code, shift, now);
}

void Session::GameKey(std::int16_t code, std::int16_t shift, SchedTime now) {
    if (replay_ || !schedule_ || !runtime_.accepting()) return;  // a replay plays its own keys
    Record(KeyEvent{code, shift});
    runtime_.KeyDown(code, shift);
    AfterHandler(now);
}

void Session::Close() {
    if (ended()) return;
    runtime_.Close();
    Record(CloseEvent{});
}

void Session::Expose() {
    if (schedule_) backend_.Present(canvas_, std::span<const Rect>(&whole_, 1));
}

void Session::Pause(SchedTime now) {
    hidden_ = true;
    StopClock(now);
}

void Session::Resume(SchedTime now) {
    hidden_ = false;
    if (!player_paused_) RestartClock(now);
}

void Session::TogglePause(SchedTime now) {
    if (!schedule_ || !runtime_.accepting()) return;
    player_paused_ = !player_paused_;
    if (player_paused_)
        StopClock(now);
    else if (!hidden_)
        RestartClock(now);
    backend_.ShowTitle(WindowTitle());
}

std::string Session::WindowTitle() const {
    // The caption is the game's own, in every language; "(paused)" is the
    // player's language.
    const std::string& caption = runtime_.form().Caption();
    return player_paused_ ? Tr("{title} (paused)", {{"title", caption}}) : caption;
}

void Session::StopClock(SchedTime now) {
    if (!paused_at_) paused_at_ = now;
}

void Session::RestartClock(SchedTime now) {
    if (!paused_at_) return;
    if (schedule_ && now > *paused_at_) schedule_->Shift(now - *paused_at_);
    paused_at_.reset();
}

void Session::PlayReplayUntilTick(SchedTime now) {
    while (replay_ && !ended() && replay_next_ < replay_->steps.size() && replay_ticks_ == 0) {
        const ScriptEvent& event = replay_->steps[replay_next_].event;
        ++replay_next_;
        if (replay_next_ < replay_->steps.size()) replay_ticks_ = replay_->steps[replay_next_].ticks_before;
        if (const auto* key = std::get_if<KeyEvent>(&event)) {
            if (runtime_.accepting()) {
                Record(*key);
                runtime_.KeyDown(key->code, key->shift);
                AfterHandler(now);
            }
        } else if (std::holds_alternative<CloseEvent>(event)) {
            Close();
        }
    }
}

void Session::Record(const ScriptEvent& event) {
    if (recorder_) recorder_->Write(event);
}

Session::SceneState Session::Scene() const {
    const Form& form = runtime_.form();
    return SceneState{form.BackColor,
                      form.text().prints(),
                      form.usi.Item(0).Picture().get(),
                      ActorRect(form.usi),
                      form.hito.Item(0).Picture().get(),
                      ActorRect(form.hito)};
}

void Session::AfterHandler(SchedTime now) {
    // A timer switched on by the handler starts its period now, at its end.
    const TimerSchedule::Flags enabled = runtime_.TimersEnabled();
    schedule_->Update(enabled, now);
    if (log_)
        for (std::size_t i = 0; i < enabled.size(); ++i)
            if (enabled[i] && !enabled_[i]) log_->Start(static_cast<int>(i) + 1, now);
    enabled_ = enabled;
    if (ended()) return;
    RepaintChanges();
}

void Session::RepaintChanges() {
    const SceneState now = Scene();
    if (shown_ == now) return;
    if (!shown_ || shown_->back_color != now.back_color) {
        RenderAndPresentAll();
        return;
    }
    // Only where something changed: an actor's old and new place, the text.
    std::vector<Rect> dirty;
    if (shown_->usi != now.usi || shown_->usi_rect != now.usi_rect)
        dirty.insert(dirty.end(), {shown_->usi_rect, now.usi_rect});
    if (shown_->hito != now.hito || shown_->hito_rect != now.hito_rect)
        dirty.insert(dirty.end(), {shown_->hito_rect, now.hito_rect});
    if (shown_->prints != now.prints) dirty.push_back(TextRect(runtime_.form().text()));
    std::vector<Rect> rects;
    for (const Rect& d : dirty) {
        const Rect r = Intersect(d, whole_);
        if (r.empty()) continue;
        RenderScene(runtime_.form(), canvas_, r);
        rects.push_back(r);
    }
    shown_ = now;
    if (!rects.empty()) backend_.Present(canvas_, rects);
}

void Session::RenderAndPresentAll() {
    RenderScene(runtime_.form(), canvas_);
    shown_ = Scene();
    backend_.Present(canvas_, std::span<const Rect>(&whole_, 1));
}

void Session::ShowMessage(const std::string& prompt, int style, const std::string& title) {
    // The player sees the scene as the handler left it before the box opens.
    RepaintChanges();
    // The game's only box is its GAME OVER.
    if (on_game_over_ && !replay_) on_game_over_(static_cast<std::int64_t>(runtime_.code().score.number()));
    backend_.ShowMessage(prompt, style, title);
}

void Session::ReportError(const std::string& message) { backend_.ReportError(message); }

int RunSession(Session& session, EventWaiter& waiter) {
    while (!session.ended()) {
        const std::optional<SchedTime> deadline = session.NextDeadline();
        if (deadline && *deadline <= waiter.Now()) {
            session.Due(waiter.Now());
            continue;
        }
        waiter.WaitAndDispatch(deadline);
    }
    return session.exit_status();
}

}  // namespace torvane

// SPDX-License-Identifier: MIT
#pragma once
// The game in a web page: a 476x261 canvas for Form1, the page's clock and
// one timeout for the next tick, the keyboard, taps and game controllers, a
// <dialog> for the message box, and a pause while the page is out of sight.
// A game can also be watched from a recording (a link or a file), and the
// recording of each game is kept for the page to save. Everything else is
// the session's. The page's own side is page.js, reached through page.h.

#include <emscripten/html5.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/controller.h"
#include "host/deferred_pictures.h"
#include "host/recorder.h"
#include "host/session.h"
#include "host/settings.h"

namespace torvane {

class WebBackend final : public Backend {
public:
    // The page's input, game controllers too. Listened to from after the
    // first frame: nothing can come in before it, as that frame is drawn in
    // the task that starts the page, and putting it up first is what
    // start-up is about.
    void Listen();

    // A fresh game from start-up, played from the keyboard, taps and pads.
    void NewGame() { Begin(std::nullopt, false); }
    // The first frame of a game, held there while the page decodes the
    // recording it is to play (a long #replay= link): no tick comes and no
    // input plays until Watch, or Stop for bytes that are none.
    void Hold() { Begin(std::nullopt, true); }

    // A game played from a recording's bytes, as --replay plays a file; the
    // player's input does not play. Bytes that are not a recording end the
    // game there was and say why, on one line.
    void Watch(std::string_view bytes);

    // Where the page puts a recording's bytes before WatchBuffer; nullptr
    // for a size no recording has.
    char* RecordingBuffer(int size);
    void WatchBuffer() { Watch(pending_); }

    // Pad `pad` (the Gamepad API's index) now holds these buttons of the
    // standard layout down (bit N for button N). While the game is paused
    // only Start does anything (the session takes no punch then).
    void Pad(int pad, std::uint32_t buttons);
    void PadRemoved(int pad) { controllers_.Removed(pad); }

    // The page's Pause button: the player's Pause, on or off.
    void TogglePause();
    // The Keys control: the next key pressed becomes the punch key, kept in
    // the browser (Escape leaves it as it was).
    void ChoosePunch();
    // The player's settings (and best scores), in localStorage under the
    // names torvane-settings and torvane-scores and in the same words as
    // the desktop's files.
    void LoadSettings();

    // No game: the one there was ends where it is.
    void Stop();

    // Backend
    void Present(const Canvas& canvas, std::span<const Rect> rects) override;
    // The page cannot wait for the box: it opens and this returns, and the
    // handler goes on (the game's ends the program next).
    void ShowMessage(const std::string& prompt, int style, const std::string& title) override;
    void ReportError(const std::string& message) override;
    // The player paused or went on: the page says so under the game and in
    // its title; the game's own picture stays as it is.
    void ShowTitle(const std::string& title) override;

private:
    // A game from start-up: the first frame is shown at once and the first
    // tick is armed, unless `held`. With `replay` it plays that recording.
    void Begin(std::optional<CompactReplay> replay, bool held);
    // A game the player's input and the clock reach.
    bool Running() const { return session_ && !session_->ended() && !held_; }
    // After every handler: the next tick is armed again, or the page learns
    // that the game has ended.
    void AfterHandler();
    // The events handled since the last call, to the page's event list.
    void PublishEvents();
    // What the game printed last, to the page when it changed.
    void PublishPrinted();
    void Disarm();
    void RecordScore(std::int64_t score);
    // A key pressed while the Keys control waits for one.
    void ChoseKey(const EmscriptenKeyboardEvent& e);
    // Before any handler runs: the pictures it may show are decoded (they
    // normally are by the first tick). False when they cannot be, which
    // ends the game.
    bool PicturesReady();
    // A tap or a click on the game: a press of Z.
    bool Tap();

    static EM_BOOL OnFramePainting(double, void* self);
    static void OnDecodePictures(void* self);
    static void OnTimeout(void* self);
    static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL OnTouchStart(int, const EmscriptenTouchEvent*, void* self);
    static EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void* self);
    static EM_BOOL OnPlayAgain(int, const EmscriptenMouseEvent*, void* self);

    DeferredPictures pictures_;
    std::unique_ptr<Recorder> recorder_;  // the game's recording, in memory
    std::size_t published_ = 0;           // how much of it the page's event list has
    std::string printed_;                 // what the page was last told the game printed
    std::unique_ptr<Session> session_;
    Settings settings_;
    SettingsText settings_text_;
    bool choosing_ = false;  // the Keys control waits for a key
    bool held_ = false;      // Hold: on the first frame until the recording comes
    Controllers controllers_;
    std::string pending_;  // a recording the page handed over, before Watch
    long timeout_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace torvane

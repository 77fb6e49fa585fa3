// SPDX-License-Identifier: MIT
#pragma once
// The page around the game, as the backend calls it: each function here
// hands something to page.js (torvanePage), which owns the canvas, the
// <dialog>, the lines under the game and the recordings. Also the page's
// clock and whether it is in sight.

#include <cstdint>
#include <string>

#include "host/catalogue.h"
#include "host/clock.h"

namespace torvane::page {

// Puts a w x h block of RGBA pixels on the canvas at (x, y).
void Put(const std::uint8_t* rgba, int x, int y, int w, int h);
// Opens the message box; it closes on its own OK, Enter or Escape.
void Message(const std::string& title, const std::string& prompt);
// Event lines of the game's recording, each ended by a newline.
void Events(const char* lines);
// A tick due at `due_ms` was handled at `at_ms`.
void Tick(double due_ms, double at_ms);
// A game starts at `at_ms`: played, or watched from a recording.
void NewGame(double at_ms, bool watching);
// The game has ended; its recording as a file holds it ("" for none).
void GameEnded(const std::string& recording);
// The page went out of sight (hidden) or came back, pausing the game.
void Visibility(bool hidden, double at_ms);
// The window's title, and whether the player has paused the game.
void Title(const std::string& title, bool paused, double at_ms);
// What the game printed last (its score), for the page to say it in words.
void Printed(const std::string& text);
void ToggleFullscreen();
// The first frame is out: the page listens for its own input from now on.
void Listen();
// No game, and one line that says why.
void NoGame(const std::string& line);

// What the page keeps of its player, in the browser's localStorage: the
// text under `name`, or "" when there is none (or no storage at all).
std::string Stored(const char* name);
// Keeps `text` under `name`; false when the browser keeps nothing (private
// windows may refuse, a full storage does).
bool Store(const char* name, const std::string& text);
// One line on the browser's console.
void Warn(const std::string& line);
// The player's best score, shown under the game once it has ended.
void Best(long long score);
// The punch keys' control: the keys, or that it waits for the key to choose.
void PunchKeys(const std::string& keys, bool choosing);
// A line in the bar under the game ("" clears it).
void Status(const std::string& line);

// What the page had to watch when the game's code started.
enum class Start {
    kPlay,         // nothing: a game of the player's own
    kWatching,     // a recording it has already handed over (a file dropped while it loaded)
    kLinkPending,  // its address's #replay=, which it decodes once the first frame is out
};
Start AtStart();

// The language the page chose for its texts from the browser's languages
// (navigator.languages), for the game's texts around it too.
Language ReadersLanguage();

// The page's clock: performance.now(), milliseconds since the page started
// to load, with fractions; and the same on the session's clock.
double NowMs();
SchedTime ToSched(double ms);
double ToMs(SchedTime t);

// The page is out of sight (another tab in front, a minimised window).
bool Hidden();

}  // namespace torvane::page

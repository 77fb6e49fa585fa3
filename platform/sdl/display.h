// SPDX-License-Identifier: MIT
#pragma once
// The display the game draws on: whether it can draw there at all, and what
// happens when it goes away.

#include <SDL.h>

#include <string>

namespace torvane {

// From now on, if a connection to the X server is lost (the server ended,
// the network went, no memory for the connection), the program prints one
// line, "torvane: lost the display ...", and ends with status 1, in whatever
// phase. Called before SDL's video starts, so its connections are watched
// from their first request.
void WatchForLostDisplay();

// On Wayland SDL turns a broken connection to the compositor into a quit
// event. Called on each quit: when the window's connection is in error, the
// program prints one line, "torvane: lost the display ...", and ends with
// status 1, as on X11; otherwise it returns and the quit is the player's.
void EndIfDisplayLost(SDL_Window* window);

// Whether there is room to start the display at all. Xlib does not survive
// every failed allocation while it opens a display (it can crash in its
// locale set-up), so before SDL starts the game makes sure that a generous
// margin of memory can still be had, and otherwise ends with one line.
bool RoomToStartDisplay();

// Before SDL's video starts: leaves out two things SDL's start would do for
// nothing. The game reads keys, never text (no input method, no compose
// sequences), so Xlib's input method, which SDL opens, is given an empty
// table of compose sequences instead of reading the locale's own, some
// thousands of lines, at every start (XCOMPOSEFILE, unless the player set
// it). And where there is no session bus, D-Bus is told so
// (DBUS_SESSION_BUS_ADDRESS) rather than left to start one: SDL would ask it
// for the screensaver and the input method, and D-Bus would fork the
// process to look for a bus of its own.
void LightenDisplayStart();

// libwayland prints its own complaints while it connects ("error:
// XDG_RUNTIME_DIR is invalid ..."), a line before the game's. From
// KeepWaylandComplaints until TakeWaylandComplaint they are kept instead, for
// the game's one line to give as the reason; after it they go to standard
// error as before.
void KeepWaylandComplaints();
std::string TakeWaylandComplaint();

// Whether the window's surface takes the game's pixels: true colour of 15
// bits or more. A palette display (8-bit) would show the game black. False
// with the reason in `why`.
bool CanDrawOn(SDL_Window* window, std::string& why);

}  // namespace torvane

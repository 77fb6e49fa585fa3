// SPDX-License-Identifier: MIT
#pragma once
// Ending on a stop request: SIGTERM (a logout, `timeout`, a window manager's
// "End Process"), SIGINT (Ctrl+C) and SIGHUP (the terminal went away).

namespace torvane {

// From now on each of these signals ends the program at once, in whatever
// phase (start-up, a tick, the wait between ticks, the message box), with
// exit status 128 + the signal's number, as shells report a stopped program.
// The windows go with the process: the X server takes them away when the
// connection closes. Every line the program keeps (the tick log, a
// recording) is flushed as written, so nothing is lost.
void EndOnStopSignals();

}  // namespace torvane

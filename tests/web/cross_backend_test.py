#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A recording made on one backend plays the same game on another:

  cross_backend_test.py desktop-to-page | page-to-desktop

desktop-to-page: a game played in the desktop window under Xvfb with
--record, its Z pressed with xdotool, is watched in the page from a
#replay= link: the page handles the same events, its GAME OVER box says
the same score and its last picture is the renderer's.

page-to-desktop: a game played in the page and saved with its Save
recording button plays to the same end in torvane-sim and in the desktop
window's --replay, which records the same events and shows the renderer's
picture of them.

Environment: as page_test.py (TORVANE_WEB_PAGE, RENDER_STATE, TORVANE_SIM)
and the window tests (TORVANE, X11_HELPER, DUMP_PICTURE, RENDER_BOX).
"""

import os
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "desktop"))
from e2e import Game, XServer, reach_tick  # noqa: E402
from page_test import Page, base64url, play_to_end, save_recording, script_events, sim_trace, watch_to_end  # noqa: E402
from replay import end_with_box  # noqa: E402
from testkit import check, main  # noqa: E402


def case_desktop_to_page():
    m = reach_tick()
    x = XServer()
    game = None
    try:
        with tempfile.TemporaryDirectory() as d:
            record = os.path.join(d, "desktop.replay")
            game = Game(x, args=["--record", record])
            wid = x.wait_window("Torvane", 10, game)
            x.focus(wid)
            game.wait_ticks(1, m - 3, 10)
            x.keys("z")
            game.wait_ticks(2, 1, 3)  # the punch landed: the flight began
            desktop = end_with_box(x, game, wid, record)
            with open(record, "rb") as f:
                recording = f.read()
    finally:
        if game:
            game.close()
        x.close()
    check("key 90 0" in desktop, "the desktop game's recording has no Z in it")
    page = Page(fragment="#replay=" + base64url(recording))
    try:
        watched = watch_to_end(page, recording.decode().split("\n"), "the desktop's recording")
    finally:
        page.close()
    check(watched == desktop, "the page played %d events of the desktop's %d" % (len(watched), len(desktop)))


def case_page_to_desktop():
    page = Page()
    try:
        with tempfile.TemporaryDirectory() as d:
            played, prompt = play_to_end(page)
            saved = save_recording(page, d)
    finally:
        page.close()
    events = script_events(saved.split("\n"))
    check(events == played, "the saved recording is not the page's game")
    final = sim_trace(events)[-1]
    check(final["ended"] and final["msgbox"]["prompt"] == prompt,
          "torvane-sim ends the page's game with %r, the page with %r" % (final["msgbox"], prompt))
    x = XServer()
    game = None
    try:
        with tempfile.TemporaryDirectory() as d:
            replay, record = os.path.join(d, "page.replay"), os.path.join(d, "again.replay")
            with open(replay, "w") as f:
                f.write(saved)
            game = Game(x, args=["--replay", replay, "--record", record])
            wid = x.wait_window("Torvane", 10, game)
            again = end_with_box(x, game, wid, record)
    finally:
        if game:
            game.close()
        x.close()
    check(again == events, "the desktop's --replay handled %d events of the page's %d" % (len(again), len(events)))


CASES = {
    "desktop-to-page": case_desktop_to_page,
    "page-to-desktop": case_page_to_desktop,
}


if __name__ == "__main__":
    main(CASES)

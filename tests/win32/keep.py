#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What the Windows program keeps of its player, under Wine in a real X
server: the settings in %APPDATA%\\Torvane\\settings (or beside torvane.exe
when a settings file is there), the best scores beside them. Each case has
a Wine prefix of its own, so its own APPDATA.

    keep.py CASE     (see CASES at the end)

Paths come from the environment as for e2e.py, and TORVANE_LINUX_SIM (a
Linux torvane-sim, which replays a recording made here).
"""

import glob
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import CLIENT, Game, check, grab, probe, reach_tick, rect, render, sim, tool, wait_window  # noqa: E402
from play import SCREEN, alt_enter, check_fullscreen, close_window, keys_recorded, run_case, wait_for  # noqa: E402
from wine import Failure  # noqa: E402,F401


def appdata_file(wine, name):
    """Where %APPDATA%\\Torvane\\NAME is on the Linux side (the user's folder has the user's name)."""
    found = glob.glob(os.path.join(wine.prefix, "drive_c", "users", "*", "AppData", "Roaming"))
    check(len(found) == 1, f"no one AppData folder in the prefix: {found}")
    return os.path.join(found[0], "Torvane", name)


def read(path):
    try:
        with open(path, newline="") as f:
            return f.read()
    except FileNotFoundError:
        return None


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(text)


def started(wine, *args, **kw):
    game = Game(wine, *args, **kw)
    wait_window(wine, "Torvane", 20, game)
    game.wait_ticks(1, 2, 10)
    return game


def window_picture(frame, scale, size):
    """A client area of `size` as it should be: black, the frame at `scale` in the middle."""
    w, h = CLIENT[0] * scale, CLIENT[1] * scale
    x, y = (size[0] - w) // 2, (size[1] - h) // 2
    black = bytes(size[0] * 3)
    side_l, side_r = bytes(x * 3), bytes((size[0] - w - x) * 3)
    rows = [black] * y + [side_l + frame[r * w * 3:(r + 1) * w * 3] + side_r for r in range(h)]
    return b"".join(rows + [black] * (size[1] - y - h))


def check_shows(wine, game, client, scale):
    """The client area, caught between two events, against the renderer's picture at `scale`, centred."""
    for _ in range(40):
        before = game.recording()
        time.sleep(0.005)
        shot = grab(wine, client)
        if game.recording() == before:
            expected = window_picture(render(wine, before, scale), scale, client[2:])
            if shot != expected:
                bad = next(i for i in range(0, len(shot), 3) if shot[i:i + 3] != expected[i:i + 3]) // 3
                raise Failure(f"client pixel {bad % client[2]},{bad // client[2]} is "
                              f"{tuple(shot[bad * 3:bad * 3 + 3])}, not the renderer's "
                              f"{tuple(expected[bad * 3:bad * 3 + 3])} at scale {scale}")
            return
    raise Failure("the game never stood still long enough for a screenshot")


# The cases.

def case_survives_restart():
    """Alt+Enter is kept in %APPDATA%: the next start is fullscreen; --scale is for its run only."""
    def body(wine):
        settings = appdata_file(wine, "settings")
        game = started(wine)
        try:
            alt_enter(wine)
            check_fullscreen(wine, game)
            close_window(wine, game)
        finally:
            game.close()
        text = read(settings)
        check(text and "fullscreen = yes\r\n" in text, f"Alt+Enter was not kept: {text!r}")
        game = started(wine)
        try:
            check_fullscreen(wine, game)
            alt_enter(wine)
            wait_for("the window back", lambda: rect(probe(wine, "Torvane")["client"])[2:] == CLIENT, 5, game)
            close_window(wine, game)
        finally:
            game.close()
        before = read(settings)
        check("fullscreen = no\r\n" in before, f"the window was not kept: {before!r}")
        game = started(wine, "--scale", "2")
        try:
            check(rect(probe(wine, "Torvane")["client"])[2:] == (CLIENT[0] * 2, CLIENT[1] * 2), "--scale 2 not used")
            close_window(wine, game)
        finally:
            game.close()
        check(read(settings) == before, f"--scale was written back: {read(settings)!r}")
    run_case(body)


def case_resized():
    """The window dragged larger: the frame at the largest whole scale, centred; its size and place kept."""
    def body(wine):
        settings = appdata_file(wine, "settings")
        game = started(wine)
        try:
            outer = rect(probe(wine, "Torvane")["window"])
            client = rect(probe(wine, "Torvane")["client"])
            frame_w, frame_h = outer[2] - client[2], outer[3] - client[3]
            r = wine.run(tool("PROBE_EXE"), "--move", "Torvane", "20", "30", str(1000 + frame_w), str(600 + frame_h),
                         capture_output=True)
            check(r.returncode == 0, "the window could not be moved")
            wait_for("the new size", lambda: rect(probe(wine, "Torvane")["client"])[2:] == (1000, 600), 5, game)
            game.wait_ticks(3, 1, 15)  # the fall: a still scene
            check_shows(wine, game, rect(probe(wine, "Torvane")["client"]), 2)
            close_window(wine, game)
        finally:
            game.close()
        text = read(settings) or ""
        check("window = 1000x600 at 20,30\r\n" in text, f"the window was not kept: {text!r}")
        game = started(wine)
        try:
            p = probe(wine, "Torvane")
            check(rect(p["client"])[2:] == (1000, 600) and rect(p["window"])[:2] == (20, 30),
                  f"the next start is {p['window']} with a client area {p['client']}")
            close_window(wine, game)
        finally:
            game.close()
        # Off every screen: centred on it.
        write(settings, "window = 600x400 at 5000,5000\r\n")
        game = started(wine)
        try:
            p = probe(wine, "Torvane")
            x, y, w, h = rect(p["window"])
            check(rect(p["client"])[2:] == (600, 400), f"client area {p['client']}")
            # Its client area centred; the frame's border to one side.
            check(abs(x + w // 2 - SCREEN[0] // 2) <= w - 600, f"a window off the screen opened at {p['window']}")
            close_window(wine, game)
        finally:
            game.close()
    run_case(body)


def case_punch_key():
    """punch = Space: Space lands the punch as key 90, Z throws none; Linux's torvane-sim replays it the same."""
    def body(wine):
        write(appdata_file(wine, "settings"), "punch = Space\r\n")
        m = reach_tick(sim(wine, ["tick"] * 400))
        game = started(wine)
        try:
            wine.x_run("xdotool", "search", "--name", "^Torvane$", "windowfocus", "--sync")
            wine.x_run("xdotool", "key", "z")
            time.sleep(0.3)
            check(keys_recorded(game) == [], f"Z reached the game: {keys_recorded(game)}")
            game.wait_ticks(1, m - 3, 10)
            wine.x_run("xdotool", "key", "space")
            game.wait_ticks(2, 1, 3)
            check(keys_recorded(game) == ["key 90 0"], f"the recording holds {keys_recorded(game)}")
            close_window(wine, game)
        finally:
            game.close()
        linux_sim = os.environ.get("TORVANE_LINUX_SIM")
        if linux_sim:
            out = subprocess.run([linux_sim], input=game.recording().encode(), capture_output=True, timeout=60)
            check(out.returncode == 0, f"torvane-sim: {out.stderr.decode()}")
            flight = [json.loads(line)["timers"] == [False, True, False] for line in out.stdout.decode().splitlines()]
            check(any(flight), "Linux's torvane-sim never reached the flight in this recording")
    run_case(body)


def case_focus():
    """Another window takes the keyboard: the player's Pause; it comes back still paused; Pause goes on."""
    def body(wine):
        game = started(wine)
        try:
            other = wine.start(tool("PROBE_EXE"), "--take-focus", "1500")
            wait_window(wine, "Torvane (paused)", 10, game)
            ticks = len(game.ticks())
            other.wait(30)
            time.sleep(0.5)
            check(len(game.ticks()) == ticks, "the game went on while another window had the keyboard")
            wine.x_run("xdotool", "search", "--name", "^Torvane \\(paused\\)$", "windowfocus", "--sync")
            wine.x_run("xdotool", "key", "Pause")
            wait_window(wine, "Torvane", 10, game)
            game.wait_ticks(1, ticks + 2, 5)
            close_window(wine, game)
        finally:
            game.close()
    run_case(body)


def case_scores():
    """A GAME OVER's score is kept with its day in %APPDATA%; a replayed game does not enter the table."""
    def body(wine):
        scores = appdata_file(wine, "scores")
        game = started(wine)
        try:
            game.wait_ticks(3, 5, 20)
            wait_window(wine, "GAME OVER", 10, game)
            wine.x_run("xdotool", "search", "--name", "^GAME OVER$", "windowfocus", "--sync")
            wine.x_run("xdotool", "key", "Return")
            check(game.wait(10) == 0, f"the game did not end well: {game.stderr()!r}")
        finally:
            game.close()
        table = read(scores) or ""
        check(table.splitlines()[1:] == [f"0 {time.strftime('%Y-%m-%d')}"], f"the table is {table!r}")
        replay = os.path.join(wine.dir, "game.rec")
        with open(replay, "w", newline="") as f:
            f.write(game.recording())
        again = Game(wine, "--replay", replay, record=False)
        try:
            again.wait_ticks(3, 5, 20)
            wait_window(wine, "GAME OVER", 10, again)
            wine.x_run("xdotool", "search", "--name", "^GAME OVER$", "windowfocus", "--sync")
            wine.x_run("xdotool", "key", "Return")
            check(again.wait(10) == 0, f"the replay did not end well: {again.stderr()!r}")
        finally:
            again.close()
        check(read(scores) == table, "a replayed game entered the table")
    run_case(body)


def case_portable():
    """A settings file beside torvane.exe: that one is read and kept, and %APPDATA% is left alone."""
    def body(wine):
        folder = os.path.join(wine.dir, "stick")
        os.makedirs(folder)
        program = os.path.join(folder, "torvane.exe")
        shutil.copy(tool("TORVANE_EXE"), program)
        write(os.path.join(folder, "settings"), "# carried about\r\n")
        game = started(wine, program=program)
        try:
            alt_enter(wine)
            check_fullscreen(wine, game)
            close_window(wine, game)
        finally:
            game.close()
        check(read(os.path.join(folder, "settings")) == "# carried about\r\nfullscreen = yes\r\n",
              f"the file beside the program is {read(os.path.join(folder, 'settings'))!r}")
        check(read(appdata_file(wine, "settings")) is None, "%APPDATA% was written")
    run_case(body)


CASES = {
    "survives-restart": case_survives_restart,
    "resized": case_resized,
    "punch-key": case_punch_key,
    "focus": case_focus,
    "scores": case_scores,
    "portable": case_portable,
}

if __name__ == "__main__":
    import testkit  # noqa: E402
    testkit.main(CASES)

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What the game keeps of its player between runs, on X11: the settings file
and the best scores, played in a real X server.

Each case has the settings and scores of its own (testkit.SETTINGS and
SCORES, in a folder of the test process's own), starts the game, plays as a
player would (Alt+Enter, a resized window, keys, another window taking the
keyboard), ends it and starts it again.

    settings.py CASE   (see CASES at the end)

Paths come from the environment as for e2e.py, and KILL_ON_RENAME (a
library that ends the program with SIGKILL when it renames a file over
another: what the game does last when it writes a file).
"""

import json
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from displays import Play, client_window, compare, in_display, still_shot, wait_geometry  # noqa: E402
from endings import grab  # noqa: E402
from testkit import (CLIENT, SCORES, SETTINGS, Failure, Game, Skip, XServer, check, main,  # noqa: E402,F401
                     put_settings, reach_tick, settings_text, tool)


def close(x, wid, game, status=0):
    """Closes the window as the player does, and waits for the game to end."""
    r = subprocess.run([tool("X11_HELPER"), "close", wid], env=x.env, capture_output=True, timeout=10)
    check(r.returncode == 0, f"the close request was not sent: {r.stderr.decode()}")
    got = game.wait(10)
    check(got == status, f"exit status {got}, not {status}; it printed {game.stderr()!r}")


def start(x, *args, record=True, **kw):
    game = Game(x, args=args, record=record, **kw)
    wid = client_window(x, "Torvane", 10, game)
    game.wait_ticks(1, 1, 5)
    return game, wid


# The cases.

def case_survives_restart():
    """Alt+Enter is kept: the next start is fullscreen; --scale is not kept; Alt+Enter again puts it back."""
    def body(x):
        game, wid = start(x)
        x.focus(wid)
        x.keys("alt+Return")
        wait_geometry(x, wid, (1024, 768), 10, "after Alt+Enter")
        close(x, wid, game)
        check("fullscreen = yes" in (settings_text() or ""), f"fullscreen was not kept: {settings_text()!r}")
        check(settings_text().startswith("# Torvane's settings"), "the new file does not say what it is")

        game, wid = start(x)
        wait_geometry(x, wid, (1024, 768), 10, "the start after Alt+Enter")
        x.focus(wid)
        x.keys("alt+Return")
        wait_geometry(x, wid, CLIENT, 10, "after Alt+Enter back")
        close(x, wid, game)
        check("fullscreen = no" in settings_text(), f"the window was not kept: {settings_text()!r}")

        # An option on the command line is for its run only.
        before = settings_text()
        game, wid = start(x, "--scale", "2", "--fullscreen")
        wait_geometry(x, wid, (1024, 768), 10, "--fullscreen")
        close(x, wid, game)
        check(settings_text() == before, f"the command line was written back: {settings_text()!r}")
        game, wid = start(x)
        wait_geometry(x, wid, CLIENT, 10, "the start after --scale 2 --fullscreen")
        close(x, wid, game)
    in_display(body, window_manager=True)


def case_resized():
    """A window dragged larger shows the frame at the largest whole scale, centred; its size and place are kept."""
    def body(x):
        play = Play(x)
        wid = x.wait_window("Torvane", 10, play.game)
        play.game.wait_ticks(1, 1, 5)
        x.run("xdotool", "windowsize", "--sync", wid, "1000", "700")
        x.run("xdotool", "windowmove", "--sync", wid, "10", "20")
        wait_geometry(x, wid, (1000, 700), 10, "after the resize")
        play.game.wait_ticks(3, 1, 15)  # the fall: a still scene
        script, shot = still_shot(play.recording, lambda: grab(x, wid))
        check(compare(shot, script, "resized") == (2, 24, 89), "not at scale 2 in the middle")
        close(x, wid, play.game)
        check("window = 1000x700 at 10,20" in (settings_text() or ""), f"not kept: {settings_text()!r}")

        play = Play(x)
        wid = x.wait_window("Torvane", 10, play.game)
        g = wait_geometry(x, wid, (1000, 700), 10, "the start after the resize")
        check(g[:2] == (10, 20), f"the window opened at {g[:2]}, not where it was left")
        play.game.wait_ticks(3, 1, 15)
        script, shot = still_shot(play.recording, lambda: grab(x, wid))
        compare(shot, script, "reopened")
        close(x, wid, play.game)

        # Off every screen: centred on it.
        put_settings("window = 600x400 at 5000,5000\n")
        game, wid = start(x)
        g = wait_geometry(x, wid, (600, 400), 10, "off the screen")
        check(g[:2] == ((1024 - 600) // 2, (768 - 400) // 2), f"a window off the screen opened at {g[:2]}")
        close(x, wid, game)
    in_display(body)


def case_bad_file():
    """A bad line: one line naming the file, the line and the value, and the default; the rest is kept."""
    def body(x):
        put_settings("# my notes\nscale = 0\nfrom-a-newer-version = 7\nfullscreen = maybe\n")
        game, wid = start(x)
        check(x.geometry(wid)[2:] == CLIENT, f"the bad scale did not fall back: {x.geometry(wid)}")
        lines = game.stderr().splitlines()
        check(len(lines) == 2 and lines[0].startswith(f"torvane: {SETTINGS}:2: scale = 0: ") and
              "default" in lines[0] and lines[1].startswith(f"torvane: {SETTINGS}:4: fullscreen = maybe: "),
              f"not one line a bad line, with the file, the line and the value: {lines}")
        x.focus(wid)
        x.keys("alt+Return")
        wait_geometry(x, wid, (1024, 768), 10, "after Alt+Enter")
        close(x, wid, game)
        check(settings_text() == "# my notes\nscale = 0\nfrom-a-newer-version = 7\nfullscreen = yes\n",
              f"the file was not kept as it was but for the change: {settings_text()!r}")

        # Not text: one line, the defaults, and it is never written over.
        binary = b"scale = 2\n\x00\x01\x02\xff"
        with open(SETTINGS, "wb") as f:
            f.write(binary)
        game, wid = start(x)
        lines = game.stderr().splitlines()
        check(len(lines) == 1 and "it is not text; playing on the defaults" in lines[0], f"said {lines}")
        check(x.geometry(wid)[2:] == CLIENT, "a file that is not text gave a setting")
        x.focus(wid)
        x.keys("alt+Return")
        wait_geometry(x, wid, (1024, 768), 10, "after Alt+Enter")
        close(x, wid, game)
        with open(SETTINGS, "rb") as f:
            check(f.read() == binary, "a file that could not be read was written over")
    in_display(body, window_manager=True)


def case_huge_window():
    """A saved window larger than the screen (the file may say up to 32767): the window fills the screen and the
    game plays in it, scaled and centred; the file is left as it was."""
    def body(x):
        put_settings("window = 30000x30000 at 0,0\n")
        play = Play(x)
        wid = x.wait_window("Torvane", 10, play.game)
        wait_geometry(x, wid, (1024, 768), 10, "a window of 30000x30000")
        play.game.wait_ticks(3, 1, 15)  # the fall: a still scene
        script, shot = still_shot(play.recording, lambda: grab(x, wid))
        check(compare(shot, script, "the screen-sized window") == (2, 36, 123), "not at scale 2 in the middle")
        close(x, wid, play.game)
        check(settings_text() == "window = 30000x30000 at 0,0\n", f"the file changed: {settings_text()!r}")
    in_display(body)


def case_killed_while_writing():
    """The program killed as it writes the file (the new one whole, not yet in place): the old file is whole."""
    def body(x):
        old = "# kept\nscale = 1\n" + "".join(f"note-{i} = {'x' * 60}\n" for i in range(200))
        put_settings(old)
        def launch(argv, env, **kw):
            env = dict(env, LD_PRELOAD=tool("KILL_ON_RENAME"))
            if os.environ.get("TORVANE_SANITIZED") == "1":
                # The preloaded library comes before the sanitizer's runtime.
                env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
            return subprocess.Popen(argv, env=env, **kw)
        game, wid = start(x, launch=launch)
        x.focus(wid)
        x.keys("alt+Return")
        wait_geometry(x, wid, (1024, 768), 10, "after Alt+Enter")
        close(x, wid, game, status=-9)
        check(settings_text() == old, "the old file is not whole")
        left = [n for n in os.listdir(os.path.dirname(SETTINGS)) if n != "settings"]
        check(len(left) == 1 and left[0].startswith("settings.new-"), f"no new file beside it: {left}")
        with open(os.path.join(os.path.dirname(SETTINGS), left[0])) as f:
            check(f.read() == old.replace("scale = 1\n", "scale = 1\n") + "fullscreen = yes\n",
                  "the new file was not written whole before its rename")
        # The next start reads the old file and plays.
        game, wid = start(x)
        check(game.stderr() == "", f"the next start said {game.stderr()!r}")
        close(x, wid, game)
    in_display(body, window_manager=True)


def case_read_only():
    """A folder that cannot be written: one line when the game ends, and the game played on."""
    folder = tempfile.mkdtemp(prefix="torvane-ro.")
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", folder], capture_output=True)
    if r.returncode != 0:
        raise Skip(f"cannot mount a read-only folder: {r.stderr.decode().strip()}")

    def body(x):
        os.environ["XDG_CONFIG_HOME"] = folder
        os.environ["XDG_STATE_HOME"] = folder
        x.env.update(XDG_CONFIG_HOME=folder, XDG_STATE_HOME=folder)
        game, wid = start(x)
        x.focus(wid)
        x.keys("alt+Return")
        wait_geometry(x, wid, (1024, 768), 10, "after Alt+Enter")
        game.wait_ticks(3, 5, 20)  # played on to GAME OVER: the score could not be kept either
        time.sleep(0.5)
        x.keys("Return")
        check(game.wait(10) == 0, f"the game did not end well: {game.stderr()!r}")
        lines = game.stderr().splitlines()
        check(len(lines) == 2 and all("cannot make its folder" in line for line in lines) and
              "best scores" in lines[0] and "settings" in lines[1], f"not one line each: {lines}")
    try:
        in_display(body, window_manager=True)
    finally:
        subprocess.run(["umount", folder])
        os.rmdir(folder)


def case_scores():
    """A GAME OVER's score is kept with its day, --scores shows it; a replayed game does not enter the table."""
    def body(x):
        game, wid = start(x)
        game.wait_ticks(3, 5, 20)
        time.sleep(0.5)
        x.focus(wid)
        x.keys("Return")
        check(game.wait(10) == 0, f"the game did not end well: {game.stderr()!r}")
        today = time.strftime("%Y-%m-%d")
        with open(SCORES) as f:
            table = f.read()
        check(table.splitlines()[1:] == [f"0 {today}"], f"the table is {table!r}")
        listing = subprocess.run([tool("TORVANE"), "--scores"], capture_output=True, text=True, timeout=10)
        check(listing.returncode == 0 and f"1.       0  {today}" in listing.stdout,
              f"--scores printed {listing.stdout!r} {listing.stderr!r}")

        # The same game again, replayed: the table stays.
        replay = game.record_path + ".replay"
        with open(replay, "w") as f:
            f.write(game.record())
        again = Game(x, args=("--replay", replay))
        again.wait_ticks(3, 5, 20)
        time.sleep(0.5)
        x.focus(x.wait_window("Torvane", 5, again))
        x.keys("Return")
        check(again.wait(10) == 0, f"the replay did not end well: {again.stderr()!r}")
        with open(SCORES) as f:
            check(f.read() == table, "a replayed game entered the table")

        # A table that is not one: put aside, one line, and a new table.
        with open(SCORES, "w") as f:
            f.write("not a table\n")
        game, wid = start(x)
        game.wait_ticks(3, 5, 20)
        time.sleep(0.5)
        x.focus(wid)
        x.keys("Return")
        check(game.wait(10) == 0, f"the game did not end well: {game.stderr()!r}")
        lines = game.stderr().splitlines()
        check(len(lines) == 1 and "kept as" in lines[0] and "a new table starts" in lines[0], f"said {lines}")
        with open(SCORES + ".corrupt") as f:
            check(f.read() == "not a table\n", "the old table was not kept aside whole")
        with open(SCORES) as f:
            check(f.read().splitlines()[1:] == [f"0 {today}"], "no new table")
    in_display(body)


def case_punch_key():
    """punch = Space: Space lands the punch as the game's key 90, Z throws none; torvane-sim replays it the same."""
    m = reach_tick()

    def body(x):
        put_settings("punch = Space\n")
        play = Play(x)
        wid = x.wait_window("Torvane", 10, play.game)
        play.game.wait_ticks(1, 3, 5)
        x.focus(wid)
        x.keys("z")
        time.sleep(0.3)
        check(play.recording.keys() == [], f"Z reached the game: {play.recording.keys()}")
        play.game.wait_ticks(1, m - 3, 10)
        x.keys("space")
        play.game.wait_ticks(2, 1, 3)  # the bull was struck: its flight began
        check(play.recording.keys() == [["90", "0"]], f"the recording holds {play.recording.keys()}")
        close(x, wid, play.game)
        # The recording replays in torvane-sim to the same flight: the punch landed there too.
        sim = subprocess.run([tool("TORVANE_SIM"), play.recording.path], capture_output=True, text=True, timeout=30)
        check(sim.returncode == 0, f"torvane-sim: {sim.stderr}")
        states = [json.loads(line) for line in sim.stdout.splitlines()]
        check(any(s["timers"] == [False, True, False] for s in states), "torvane-sim's replay never reached the flight")
    in_display(body)


def unfocus(x):
    r = subprocess.run([tool("X11_HELPER"), "unfocus"], env=x.env, capture_output=True, timeout=10)
    check(r.returncode == 0, f"x11-helper unfocus: {r.stderr.decode()}")


def case_focus():
    """The window loses the keyboard: the player's Pause; the keyboard back, still paused; Pause goes on."""
    def body(x):
        game, wid = start(x)
        x.focus(wid)
        unfocus(x)
        x.wait_window("Torvane (paused)", 5, game)
        ticks = len(game.ticks())
        time.sleep(0.5)
        check(len(game.ticks()) == ticks, "the game went on without the keyboard")
        x.focus(wid)
        time.sleep(0.5)
        check(len(game.ticks()) == ticks and "Torvane (paused)" in x.windows(), "the keyboard back resumed it")
        x.keys("Pause")
        x.wait_window("Torvane", 5, game)
        game.wait_ticks(1, ticks + 2, 5)
        close(x, wid, game)

        # Turned off: it plays on.
        put_settings("pause-when-unfocused = no\n")
        game, wid = start(x)
        x.focus(wid)
        unfocus(x)
        ticks = len(game.ticks())
        game.wait_ticks(1, ticks + 3, 5)
        check("Torvane" in x.windows(), "the window's title changed")
        close(x, wid, game)
    in_display(body)


CASES = {
    "survives-restart": case_survives_restart,
    "resized": case_resized,
    "bad-file": case_bad_file,
    "huge-window": case_huge_window,
    "killed-while-writing": case_killed_while_writing,
    "read-only": case_read_only,
    "scores": case_scores,
    "punch-key": case_punch_key,
    "focus": case_focus,
}

if __name__ == "__main__":
    main(CASES)

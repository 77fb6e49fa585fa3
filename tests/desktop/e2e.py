#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The real game in a real X server, driven like a player.

Each case starts its own Xvfb (on a display number the server picks itself,
so cases run in parallel), starts build/torvane in it, presses keys with
xdotool and reads the window from outside: xwininfo for the window tree and
sizes, xprop for its hints, ImageMagick's import for its pixels.

    e2e.py CASE [ARG]   (see CASES at the end)

Paths come from the environment: TORVANE (the game), TORVANE_SIM,
DUMP_PICTURE, X11_HELPER (helpers built beside the tests) and RENDER_STATE
(the renderer's picture of the state a recording reaches).
"""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testkit import (BACKGROUND, CLIENT, FALL_PERIOD, FALL_TICKS, SKIP, TICK, Failure, Game, Skip,  # noqa: E402,F401
                     XServer, approach_ticks, check, differences, main, reach_tick, rendered_state, tool)
from endings import grab, steady_shot  # noqa: E402


def picture(name):
    out = subprocess.run([tool("DUMP_PICTURE"), name], capture_output=True, check=True).stdout
    header, _, data = out.partition(b"\n")
    w, h = map(int, header.split())
    return w, h, data


def shows_picture(shot, pic, left, top):
    """Whether the visible part of `pic` is on `shot` at (left, top), exactly; also how much was visible."""
    sw, sh, s = shot
    pw, ph, p = pic
    seen = 0
    for y in range(ph):
        for x in range(pw):
            sx, sy = left + x, top + y
            if 0 <= sx < sw and 0 <= sy < sh:
                seen += 1
                i, j = (sy * sw + sx) * 3, (y * pw + x) * 4
                if s[i:i + 3] != p[j:j + 3]:
                    return False
    return seen > 0


# The ways the game can draw on X11, each case played in one: its own
# client through MIT-SHM images (every case but those run "on" another
# way), its own client on a server without MIT-SHM (the pixels in the
# requests, as over a network), and SDL's X11 driver, which it goes through
# on screens of other pixels and when SDL_VIDEODRIVER asks for it. Each is
# the Xvfb's arguments and the game's environment.
WAYS = {
    "own": ((), {}),
    "no-shm": (("-extension", "MIT-SHM"), {}),
    "sdl": ((), {"SDL_VIDEODRIVER": "x11"}),
}
way = "own"


def check_way(game):
    """That the game draws the way the case is played in, from what its process maps once it plays (the first
    frame goes in its request, and the shared image comes after it)."""
    game.wait_ticks(1, 2, 5)
    with open(f"/proc/{game.proc.pid}/maps") as f:
        maps = f.read()
    sdl, shared = "libSDL2" in maps, "/SYSV" in maps
    want = {"own": (False, True), "no-shm": (False, False), "sdl": (True, True)}[way]
    check((sdl, shared) == want, f"drawing {way}: SDL {'is' if sdl else 'is not'} loaded and "
          f"{'an' if shared else 'no'} MIT-SHM image is mapped")


def with_game(body, tick_log=True):
    args, env = WAYS[way]
    x = XServer(args=args)
    x.env.update(env)
    game = None
    try:
        game = Game(x, tick_log, record=True)  # the record says which state the window shows
        x.wait_window("Torvane", 10, game)
        check_way(game)
        body(x, game)
    finally:
        if game:
            game.close()
        x.close()


# The cases.

def case_window():
    def body(x, game):
        wid = x.wait_window("Torvane", 10, game)
        check(x.geometry(wid)[2:] == CLIENT, f"client area is {x.geometry(wid)[2:]}, not {CLIENT}")
        hints = x.run("xprop", "-id", wid, "WM_NORMAL_HINTS").stdout.decode()
        # The player may resize it, down to the frame at scale 1.
        check("minimum size: 476 by 261" in hints and "maximum size" not in hints,
              f"the window cannot be resized down to the frame, or has a largest size: {hints}")
        icon = x.run("xprop", "-id", wid, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON").stdout.decode()
        values = [int(v) for v in re.findall(r"\d+", icon.partition("=")[2])]
        iw, ih, ipx = picture("icon")
        check(values[:2] == [32, 32] and len(values) >= 2 + 32 * 32, f"no 32x32 window icon: {icon[:80]}")
        want = [ipx[i + 3] << 24 | ipx[i] << 16 | ipx[i + 1] << 8 | ipx[i + 2] for i in range(0, len(ipx), 4)]
        check(values[2:2 + 32 * 32] == want, "the window icon is not the bull icon")

        game.wait_ticks(1, 2, 5)
        # The score, the bull and the karateka on the orange, as the renderer draws them.
        record, shot = steady_shot(x, game, wid)
        check(record.count("tick") >= 2, f"the record holds only {record.count('tick')} ticks")
        wrong = differences(shot, rendered_state(record))
        check(not wrong, f"{len(wrong)} pixels differ from the renderer's picture, first at {wrong[:5]}")
    with_game(body)


def case_punch(keys):
    m = reach_tick()

    def body(x, game):
        wid = x.wait_window("Torvane", 10, game)
        game.wait_ticks(1, 1, 5)
        x.focus(wid)
        hito1, hito2 = picture("hito1"), picture("hito2")
        # Other keys throw no punch.
        x.keys("x", "Return", "space", "a")
        time.sleep(0.3)
        check(shows_picture(x.grab(wid), hito1, 100, 150), "a key other than Z changed the karateka")
        # A punch thrown before one of the four ticks up to tick m lands. Then
        # the karateka holds the punch while the bull flies off (some 2 s).
        game.wait_ticks(1, m - 3, 10)
        x.keys(keys)
        pressed_by = sum(1 for t, _ in game.log()[1] if t == 1)
        check(pressed_by < m, f"the key went out after tick {pressed_by}, too late for the bull at tick {m}")
        game.wait_ticks(2, 1, 2)  # the bull was struck: its flight began
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            if shows_picture(x.grab(wid), hito2, 100, 150):
                return
        raise Failure(f"{keys} did not show the punch (hito2) at the karateka's place")
    with_game(body)


def case_game_over(dismiss):
    n = approach_ticks()

    def body(x, game):
        game_wid = x.wait_window("Torvane", 10, game)
        box = x.wait_window("GAME OVER", 30, game)
        seen = time.monotonic()
        create, ticks = game.log()
        check(create is not None, "the tick log has no creation time")
        counts = {t: sum(1 for tt, _ in ticks if tt == t) for t in (1, 2, 3)}
        check(counts == {1: n, 2: 0, 3: FALL_TICKS},
              f"ticks per timer {counts}, expected {n} approach and {FALL_TICKS} fall ticks")
        # Timer1's period is one clock tick: the first tick is due one tick
        # after start-up, and the ticks follow each other a tick apart.
        first = ticks[0][1] - create
        check(first > TICK - 0.001, f"the first tick came {first * 1000:.1f} ms after start-up, before one clock tick")
        gaps = sorted(b - a for (_, a), (_, b) in zip(ticks[:n - 1], ticks[1:n]))
        median_gap = gaps[len(gaps) // 2]
        check(abs(median_gap - TICK) < 0.002, f"approach ticks {median_gap * 1000:.2f} ms apart, not one clock tick")
        expected = n * TICK + FALL_TICKS * FALL_PERIOD
        took = seen - create
        check(expected - 0.05 < took < expected + 0.6,
              f"GAME OVER after {took:.3f} s, expected {expected:.3f} s ({n} approach ticks + the fall)")

        # The final scene is on screen while the message is up: the last fall
        # frame at (0, -20), and the score. Under the box the server holds
        # none of the game window's pixels.
        shot = grab(x, game_wid)
        check(shows_picture(shot, picture("hito8"), 0, -20), "the last fall frame is not at 0, -20")
        gx, gy, _, _ = x.geometry(game_wid)
        bx, by, bw, bh = x.geometry(box)
        wrong = differences(shot, rendered_state(game.record()), (bx - gx, by - gy, bw, bh))
        check(not wrong, f"{len(wrong)} pixels differ from the renderer's picture of the final state, first {wrong[:3]}")
        time.sleep(0.3)
        check(game.poll() is None, "the game ended before the message was dismissed")
        check(len(game.log()[1]) == len(ticks), "a tick ran while the message was up")

        if dismiss == "click":
            bx, by, bw, bh = x.geometry(box)
            # The OK button sits centred below the prompt.
            x.run("xdotool", "mousemove", str(bx + bw // 2), str(by + int(bh * 0.73)), "click", "1")
        else:
            x.focus(box)
            x.keys(dismiss)
        status = game.wait(5)
        check(status == 0, f"exit status {status} after the message, not 0")
        check(len(game.log()[1]) == len(ticks), "a tick ran after the message")
    with_game(body)


def case_close(phase):
    def body(x, game):
        wid = x.wait_window("Torvane", 10, game)
        if phase == "approach":
            game.wait_ticks(1, 5, 5)
        else:
            game.wait_ticks(3, 1, 10)
        r = subprocess.run([tool("X11_HELPER"), "close", wid], env=x.env, capture_output=True, timeout=10)
        check(r.returncode == 0, f"the close request was not sent: {r.stderr.decode()}")
        asked = time.monotonic()
        status = game.wait(5)
        took = time.monotonic() - asked
        check(status == 0, f"exit status {status} after closing the window, not 0; it printed {game.stderr()!r}")
        check(took < 1.0, f"the game took {took:.2f} s to end after the close")
        check(game.stderr() == "", f"closing printed: {game.stderr()!r}")
    with_game(body)


def case_cover(phase):
    """Another window lies over the game and goes away: the game looks as before."""
    def body(x, game):
        wid = x.wait_window("Torvane", 10, game)
        if phase == "game-over":
            x.wait_window("GAME OVER", 30, game)
        for attempt in range(1, FALL_TICKS):
            if phase == "fall":
                # Right after a fall step: the next is 500 ms away, and until
                # then nothing is drawn but the repaint the uncovering asks for.
                # The score was printed long before.
                game.wait_ticks(3, attempt, 10)
            ticks = len(game.log()[1])
            before = x.grab(wid)
            r = subprocess.run([tool("X11_HELPER"), "cover", wid, "100"], env=x.env, capture_output=True, timeout=10)
            check(r.returncode == 0, f"could not cover the window: {r.stderr.decode()}")
            time.sleep(0.03)
            after = x.grab(wid)
            if len(game.log()[1]) == ticks:
                break  # else a fall step came in between: try after the next
        else:
            raise Failure("a fall step came between the grabs each time")
        pixels = range(0, len(after[2]), 3)
        blue = sum(1 for i in pixels if after[2][i:i + 3] == b"\x00\x00\xff")
        changed = sum(1 for i in pixels if after[2][i:i + 3] != before[2][i:i + 3])
        check(blue == 0, f"{blue} pixels still show the window that covered the game")
        check(changed == 0, f"{changed} pixels differ from before the window was covered")
    with_game(body)


def case_no_display(display):
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("SDL_VIDEODRIVER", None)
    if display == "unset":
        env.pop("DISPLAY", None)
    else:
        env["DISPLAY"] = display
    r = subprocess.run([tool("TORVANE")], env=env, capture_output=True, timeout=20)
    err = r.stderr.decode(errors="replace")
    check(r.returncode == 1, f"exit status {r.returncode}, not 1")
    lines = err.splitlines()
    check(len(lines) == 1 and lines[0].startswith("torvane: cannot open the game window: ") and
          len(lines[0]) > len("torvane: cannot open the game window: "),
          f"not one clear line on standard error: {err!r}")


def case_on(name, case, *args):
    """A case played another way (WAYS)."""
    global way
    check(name in WAYS, f"no way {name!r}: {sorted(WAYS)}")
    way = name
    CASES[case](*args)


CASES = {
    "on": case_on,                  # ARG: a way (WAYS), then a case and its ARG
    "window": case_window,
    "punch": case_punch,            # ARG: the xdotool key names, e.g. z or shift+z
    "game-over": case_game_over,    # ARG: Return, Escape or click
    "close": case_close,            # ARG: approach or fall
    "cover": case_cover,            # ARG: fall, or game-over (while the message is up)
    "no-display": case_no_display,  # ARG: an unreachable DISPLAY, or unset
}


if __name__ == "__main__":
    main(CASES)

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game's window on X11 at every scale, and fullscreen, driven like a player.

Each case starts its own Xvfb (and, where it needs one, its own openbox) and
compares what the window shows with the renderer's picture of the same game
state: the game records the events it handled (--record), the recording is
read just before and just after a screenshot, and when it did not change in
between, render-state plays it and draws what the player saw, each game
pixel an N x N block.

    displays.py CASE [ARG]   (see CASES at the end)

Paths come from the environment as for e2e.py, and RENDER_STATE.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testkit import (CLIENT, SKIP, Failure, Game, Skip, XServer, check, main, note_picture, start_openbox,  # noqa: E402,F401
                     rendered_state, tool)

BLACK = b"\x00\x00\x00"


def need(*programs):
    missing = [p for p in programs if not shutil.which(p)]
    if missing:
        raise Skip(f"not installed: {' '.join(missing)} (bash tools/deps.sh displays)")


def fit(window_w, window_h):
    """Where the frame goes in a window: (factor, x, y), the largest whole scale that fits, centred."""
    f = max(1, min(window_w // CLIENT[0], window_h // CLIENT[1]))
    return f, max(0, (window_w - CLIENT[0] * f) // 2), max(0, (window_h - CLIENT[1] * f) // 2)


def expected_window(script, window_w, window_h):
    """The window as the player sees it after `script`: the frame at the scale that fits, black around it."""
    factor, left, top = fit(window_w, window_h)
    fw, fh, frame = rendered_state(script, factor)
    rows = []
    for y in range(window_h):
        fy = y - top
        if 0 <= fy < fh:
            row = BLACK * left + frame[fy * fw * 3:(fy + 1) * fw * 3]
            row += BLACK * (window_w - left - fw)
            rows.append(row[:window_w * 3])
        else:
            rows.append(BLACK * window_w)
    return b"".join(rows), factor, left, top


class Recording:
    """The game's --record file."""

    def __init__(self, game):
        self.game = game
        self.path = game.record_path

    def text(self):
        return self.game.record()

    def keys(self):
        return [line.split()[1:] for line in self.text().splitlines() if line.startswith("key ")]


def still_shot(recording, grab, tries=8, settle=0.1):
    """A screenshot and the recording it shows: one that no event came in the middle of.

    An event is recorded before its frame is presented, and a compositor
    shows a frame some time after that: the screenshot waits `settle`
    seconds after the first read of the recording."""
    for _ in range(tries):
        before = recording.text()
        time.sleep(settle)
        shot = grab()
        if recording.text() == before:
            return before, shot
    raise Failure(f"an event came during each of {tries} screenshots")


def compare(shot, script, what):
    """The screenshot (w, h, RGB) against the renderer's picture of `script` in a window of that size."""
    w, h, got = shot
    want, factor, left, top = expected_window(script, w, h)
    note_picture("shot", shot)
    note_picture("expected", (w, h, want))
    if got == want:
        return factor, left, top
    bad = [i // 3 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3]]
    x, y = bad[0] % w, bad[0] // w
    where = f"game pixel {(x - left) // factor},{(y - top) // factor}" if left <= x < left + CLIENT[0] * factor and \
        top <= y < top + CLIENT[1] * factor else "the black around the frame"
    raise Failure(f"{what}: {len(bad)} of {w}x{h} pixels differ from the renderer's picture at scale {factor}; "
                  f"the first at {x},{y} ({where}) is {tuple(got[bad[0] * 3:bad[0] * 3 + 3])}, "
                  f"not {tuple(want[bad[0] * 3:bad[0] * 3 + 3])}")


class Play:
    """A game with its recording, in display `x`."""

    def __init__(self, x, *args):
        self.game = Game(x, args=args, record=True)
        self.recording = Recording(self.game)

    def close(self):
        self.game.close()


def client_window(x, name, timeout, game):
    """The game's own window (under a window manager, inside the manager's frame)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = x.run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$").stdout.decode().split()
        if out:
            return hex(int(out[0]))
        check(game.poll() is None,
              f"the game ended (status {game.proc.returncode}) before its window showed: {game.stderr()!r}")
        time.sleep(0.02)
    raise Failure(f"no window named {name!r} within {timeout} s")


def wait_geometry(x, wid, size, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        g = x.geometry(wid)
        if g[2:] == size:
            return g
        if time.monotonic() > deadline:
            raise Failure(f"{what}: the window is {g[2]}x{g[3]}, not {size[0]}x{size[1]}")
        time.sleep(0.02)


def in_display(body, screen="1024x768", window_manager=False):
    """Runs body(x) in an Xvfb of its own; with a window manager (openbox), which Alt+Enter needs to fill the
    screen."""
    x = XServer(screen)
    wm = None
    try:
        if window_manager:
            wm = start_openbox(x)
        body(x)
    finally:
        if wm:
            wm.terminate()
            wm.wait(5)
        x.close()


# The cases.

def case_scale(n):
    """--scale N: a 476N x 261N window whose every game pixel is an N x N block of its colour."""
    n = int(n)

    def body(x):
        play = Play(x, "--scale", str(n))
        try:
            wid = x.wait_window("Torvane", 10, play.game)
            size = (CLIENT[0] * n, CLIENT[1] * n)
            check(x.geometry(wid)[2:] == size, f"the window is {x.geometry(wid)[2:]}, not {size}")
            # Approach frames come every tick; the fall's every 500 ms leave
            # time for a screenshot.
            play.game.wait_ticks(3, 1, 15)
            script, shot = still_shot(play.recording, lambda: x.grab(wid))
            factor, _, _ = compare(shot, script, f"--scale {n}")
            check(factor == n, f"drawn at scale {factor}")
        finally:
            play.close()
    in_display(body, screen="1600x1000")


def case_scale_lowered(n):
    """--scale N too large for a 1024x768 screen: the window opens at the largest scale that fits (2),
    drawn at that scale, and one line says so."""
    n = int(n)

    def body(x):
        play = Play(x, "--scale", str(n))
        try:
            wid = x.wait_window("Torvane", 10, play.game)
            size = (CLIENT[0] * 2, CLIENT[1] * 2)
            check(x.geometry(wid)[2:] == size, f"the window is {x.geometry(wid)[2:]} at --scale {n}, not {size}")
            play.game.wait_ticks(3, 1, 15)
            script, shot = still_shot(play.recording, lambda: x.grab(wid))
            factor, _, _ = compare(shot, script, f"--scale {n} lowered")
            check(factor == 2, f"drawn at scale {factor}")
            err = play.game.stderr()
            check(err == f"torvane: --scale {n} does not fit the screen's work area: the window opens at 2, the"
                         " largest scale that fits\n", f"standard error is {err!r}")
        finally:
            play.close()
    in_display(body, screen="1024x768")


def case_backdrop(n):
    """While the GAME OVER box is up the game cannot draw; the server repaints its scaled window."""
    n = int(n)

    def body(x):
        play = Play(x, "--scale", str(n))
        try:
            wid = x.wait_window("Torvane", 10, play.game)
            box = x.wait_window("GAME OVER", 30, play.game)
            # The box out of the way, below the window, so that a screenshot
            # of the window is all window.
            _, gy, _, gh = x.geometry(wid)
            x.run("xdotool", "windowmove", "--sync", box, "0", str(gy + gh + 10))
            r = subprocess.run([tool("X11_HELPER"), "cover", wid, "100"], env=x.env, capture_output=True, timeout=10)
            check(r.returncode == 0, f"could not cover the window: {r.stderr.decode()}")
            time.sleep(0.05)
            script, shot = still_shot(play.recording, lambda: x.grab(wid))
            # The box is up inside the handler of the last fall tick, which
            # was recorded as it started: the tick log and the recording agree.
            logged = len(play.game.log()[1])
            recorded = script.split().count("tick")
            check(logged == recorded, f"{logged} ticks logged and {recorded} recorded while the box is up")
            compare(shot, script, f"the uncovered window under the box at --scale {n}")
        finally:
            play.close()
    in_display(body, screen="1600x1400")


def case_default():
    """Without --scale the window follows the desktop's scale, lowered to fit the screen."""
    need("xrdb")
    table = [
        # X resources, environment, arguments, window size
        ("Xft.dpi: 192", {}, [], (952, 522)),
        ("Xft.dpi: 192", {}, ["--scale", "1"], (476, 261)),
        ("Xft.dpi: 96", {"GDK_SCALE": "2"}, [], (476, 261)),
        ("", {"GDK_SCALE": "2"}, [], (952, 522)),
        # 4 x 476 is wider than the 1024 x 768 screen: 2 is the most that fits.
        ("Xft.dpi: 384", {}, [], (952, 522)),
    ]

    def body(x):
        for resources, env, args, size in table:
            x.run("xrdb", "-remove")
            if resources:
                r = x.run("xrdb", "-merge", input=resources.encode())
                check(r.returncode == 0, f"xrdb failed: {r.stderr.decode()}")
            saved = x.env
            x.env = {k: v for k, v in saved.items() if k != "GDK_SCALE"} | env
            game = Game(x, tick_log=False, args=args)
            x.env = saved
            try:
                wid = x.wait_window("Torvane", 10, game)
                got = x.geometry(wid)[2:]
                check(got == size, f"with {resources!r} {env} {args}: the window is {got}, not {size}")
            finally:
                game.close()
            while x.windows().get("Torvane"):
                time.sleep(0.01)
    in_display(body)


def case_bad_scale():
    """Refused before any window opens: one line naming the option, exit 2."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for value in ["0", "9", "2.5", "two", "-1", "", "1x", "10"]:
        r = subprocess.run([tool("TORVANE"), "--scale", value], env=env, capture_output=True, timeout=20)
        lines = r.stderr.decode(errors="replace").splitlines()
        check(r.returncode == 2, f"--scale {value!r}: exit status {r.returncode}, not 2")
        check(len(lines) == 1 and "--scale" in lines[0], f"--scale {value!r}: not one line naming it: {lines}")


def alt_enter(x, wid):
    x.focus(wid)
    x.keys("alt+Return")


def case_fullscreen(how):
    """Alt+Enter under a window manager: fullscreen at the largest whole scale, centred; again: the window back."""
    need("openbox")

    def body(x):
        args = ["--fullscreen"] if how == "start" else []
        play = Play(x, *args)
        try:
            wid = client_window(x, "Torvane", 10, play.game)
            screen = (1024, 768)
            if how == "start":
                wait_geometry(x, wid, screen, 15, "--fullscreen")
            else:
                windowed = wait_geometry(x, wid, CLIENT, 15, "at start")
                alt_enter(x, wid)
                wait_geometry(x, wid, screen, 15, "after Alt+Enter")
            play.game.wait_ticks(3, 1, 15)
            script, shot = still_shot(play.recording, lambda: x.grab(wid))
            check(compare(shot, script, "fullscreen") == (2, 36, 123), "not at scale 2 in the middle")

            alt_enter(x, wid)
            back = wait_geometry(x, wid, CLIENT, 15, "after the second Alt+Enter")
            if how != "start":
                check(back[:2] == windowed[:2], f"the window came back at {back[:2]}, not {windowed[:2]}")
            script, shot = still_shot(play.recording, lambda: x.grab(wid))
            compare(shot, script, "back in the window")
            keys = play.recording.keys()
            check(["18", "4"] in keys, f"Alt did not reach the game as a key: {keys}")
            check(not any(k[0] == "13" for k in keys), f"the chord's Enter reached the game: {keys}")
        finally:
            play.close()
    in_display(body, window_manager=True)


def case_fullscreen_no_wm():
    """Without a window manager nothing can make the window fullscreen: it stays as it was, drawn."""
    def body(x):
        play = Play(x)
        try:
            wid = x.wait_window("Torvane", 10, play.game)
            before = x.geometry(wid)
            alt_enter(x, wid)
            play.game.wait_ticks(3, 1, 15)
            check(x.geometry(wid) == before, f"the window moved or changed size: {x.geometry(wid)}, was {before}")
            script, shot = still_shot(play.recording, lambda: x.grab(wid))
            compare(shot, script, "after Alt+Enter without a window manager")
        finally:
            play.close()
    in_display(body)


CASES = {
    "scale": case_scale,              # ARG: N
    "scale-lowered": case_scale_lowered,  # ARG: N, more than fits 1024x768
    "backdrop": case_backdrop,        # ARG: N
    "default": case_default,
    "bad-scale": case_bad_scale,
    "fullscreen": case_fullscreen,    # ARG: toggle or start
    "fullscreen-no-wm": case_fullscreen_no_wm,
}


if __name__ == "__main__":
    main(CASES)

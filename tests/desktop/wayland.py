#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game on Wayland without X: a headless sway of its own for each case
(tests/support/sway.py: as the unprivileged user nobody, nothing on the
machine changed). grim takes the screenshots, wtype presses the keys and
swaymsg reads where windows are and closes them. What a screenshot shows is
compared with the renderer's picture of the same game state, as displays.py
does.

    wayland.py CASE [ARG]   (see CASES at the end)
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import sway as compositor  # noqa: E402
from displays import Play, Skip, compare, main, still_shot  # noqa: E402
from e2e import CLIENT, Failure, XServer, check, reach_tick, tool  # noqa: E402
from endings import differences, rendered_box  # noqa: E402
from testkit import put_settings, settings_text, wait_for  # noqa: E402

class Sway(compositor.Sway):
    """The test's compositor: what it cannot do fails the case, what is missing skips it."""

    def __init__(self, scale=1, floating=False):
        why = compositor.unavailable()
        if why:
            raise Skip(why)
        try:
            super().__init__(scale=scale, floating=floating)
        except compositor.SwayError as e:
            raise Failure(str(e))

    def msg(self, *args):
        try:
            return super().msg(*args)
        except compositor.SwayError as e:
            raise Failure(str(e))

    def find(self, matches, what, timeout, game):
        """The rect (x, y, w, h, in the output's own units) of the first visible window `matches`, once it shows."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = [rect for node, rect in self.windows() if matches(node)]
            if found:
                return found[0]
            check(game.poll() is None, f"the game ended (status {game.proc.returncode}): {game.stderr()!r}")
            time.sleep(0.02)
        raise Failure(f"no {what} within {timeout} s")

    def window(self, timeout, game):
        """The game's window, once it shows."""
        return self.find(lambda n: n.get("app_id") == "torvane" and n.get("name") != "GAME OVER", "game window",
                         timeout, game)

    def titled(self, title, timeout, game):
        """The window with that title, once it shows."""
        return self.find(lambda n: n.get("name") == title, f"window titled {title!r}", timeout, game)

    def grab(self, rect):
        """What the output shows in `rect`, in the output's pixels, as (w, h, RGB)."""
        x, y, w, h = rect
        r = self.run("grim", "-t", "ppm", "-g", f"{x},{y} {w}x{h}", "-")
        check(r.returncode == 0, f"grim failed: {r.stderr.decode()}")
        parts = r.stdout.split(maxsplit=4)
        return int(parts[1]), int(parts[2]), parts[4]

    def keys(self, *names):
        r = self.run("wtype", *[a for n in names for a in ("-k", n)])
        check(r.returncode == 0, f"wtype {names} failed: {r.stderr.decode()}")


def with_sway(body, env=None, args=(), **kw):
    sway = Sway(**kw)
    play = None
    try:
        if env:
            sway.env.update(env)
        play = Play(sway, *args)
        body(sway, play)
    finally:
        if play:
            play.close()
        sway.close()


# The cases.

def case_tiled():
    """Tiled to the whole output: seen, drawn as large as fits in the middle, on black; closed, status 0."""
    def body(sway, play):
        rect = sway.window(10, play.game)
        check(rect[2:] == compositor.OUTPUT, f"the window was not tiled to the output: {rect}")
        play.game.wait_ticks(3, 1, 15)
        script, shot = still_shot(play.recording, lambda: sway.grab(rect))
        placed = compare(shot, script, "the tiled window")
        check(placed == (2, 164, 99), f"drawn at scale {placed[0]} at {placed[1:]}, not at 2 in the middle")

        sway.msg('[app_id="torvane"]', "kill")
        asked = time.monotonic()
        status = play.game.wait(5)
        check(status == 0, f"exit status {status} after the window was closed; it printed {play.game.stderr()!r}")
        check(time.monotonic() - asked < 1.0, "the game took more than 1 s to end after the close")
    with_sway(body)


def case_floating(scale):
    """A window of its own size: at output scale N each game pixel is an N x N block of the screen."""
    n = int(scale)

    def body(sway, play):
        rect = sway.window(10, play.game)
        check(rect[2:] == CLIENT, f"the window is {rect[2:]} in the output's units, not {CLIENT}")
        play.game.wait_ticks(3, 1, 15)
        script, shot = still_shot(play.recording, lambda: sway.grab(rect))
        check(shot[:2] == (CLIENT[0] * n, CLIENT[1] * n), f"the window has {shot[:2]} pixels at output scale {n}")
        placed = compare(shot, script, f"the window at output scale {n}")
        check(placed == (n, 0, 0), f"drawn at scale {placed[0]} at {placed[1:]}")
    with_sway(body, scale=n, floating=True)


def case_punch():
    """Z from the keyboard lands: the struck bull flies off."""
    m = reach_tick()

    def body(sway, play):
        sway.window(10, play.game)
        play.game.wait_ticks(1, m - 3, 10)
        sway.keys("z")
        pressed_by = sum(1 for t, _ in play.game.log()[1] if t == 1)
        check(pressed_by < m, f"the key went out after tick {pressed_by}, too late for the bull at tick {m}")
        play.game.wait_ticks(2, 1, 3)
        check(["90", "0"] in play.recording.keys(), f"no Z in the recording: {play.recording.keys()}")
    with_sway(body, floating=True)


def case_fullscreen():
    """Alt+Enter: the whole output, the frame as large as fits in the middle; again: the window back."""
    def body(sway, play):
        def wait_size(size, what):
            deadline = time.monotonic() + 5
            while (rect := sway.window(5, play.game))[2:] != size:
                check(time.monotonic() < deadline, f"{what}: the window is {rect[2:]}, not {size}")
                time.sleep(0.02)
            return rect

        def alt_enter():
            r = sway.run("wtype", "-M", "alt", "-k", "Return", "-m", "alt")
            check(r.returncode == 0, f"wtype failed: {r.stderr.decode()}")

        windowed = wait_size(CLIENT, "at start")
        alt_enter()
        rect = wait_size(compositor.OUTPUT, "after Alt+Enter")
        play.game.wait_ticks(3, 1, 15)
        script, shot = still_shot(play.recording, lambda: sway.grab(rect))
        check(compare(shot, script, "fullscreen") == (2, 164, 99), "not at scale 2 in the middle")
        alt_enter()
        check(wait_size(CLIENT, "after the second Alt+Enter") == windowed, "the window did not come back where it was")
        keys = play.recording.keys()
        check(not any(k[0] == "13" for k in keys), f"the chord's Enter reached the game: {keys}")
    with_sway(body, floating=True)


def case_box():
    """The game's own GAME OVER box on Wayland (no zenity): its pixels are render-box's; Return ends with 0."""
    def body(sway, play):
        sway.window(10, play.game)
        rect = sway.titled("GAME OVER", 30, play.game)
        time.sleep(0.2)
        shot = sway.grab(rect)
        want = rendered_box("SCORE 0")
        check(shot[:2] == want[:2], f"the box is {shot[:2]}, render-box's {want[:2]}")
        wrong = differences(shot, want)
        check(not wrong, f"{len(wrong)} box pixels differ from render-box's, first at {wrong[:5]}")
        sway.keys("Return")
        status = play.game.wait(5)
        check(status == 0, f"exit status {status} after Return on the box; it printed {play.game.stderr()!r}")
    with_sway(body, floating=True)


def case_box_keys(mode, way, key):
    """The GAME OVER box takes the keys that close it with the game fullscreen or tiled, through the game's own
    window and through SDL's Wayland driver: sway keeps the keyboard on a fullscreen window while its dialog is
    up, and shows no SDL box over a fullscreen window at all."""
    def body(sway, play):
        rect = sway.window(10, play.game)
        if mode == "fullscreen":
            check(rect[2:] == compositor.OUTPUT, f"the window is {rect[2:]}, not fullscreen")
        sway.titled("GAME OVER", 30, play.game)
        time.sleep(0.2)
        sway.keys(key)
        status = play.game.wait(5)
        check(status == 0, f"exit status {status} after {key} on the box; it printed {play.game.stderr()!r}")

    env = {"SDL_VIDEODRIVER": "wayland"} if way == "sdl" else None
    with_sway(body, env=env, args=("--fullscreen",) if mode == "fullscreen" else ())


def case_lost_display(phase):
    """The compositor dies: one line, "torvane: lost the display ...", and exit 1, with or without the box."""
    def body(sway, play):
        sway.window(10, play.game)
        if phase == "box":
            sway.titled("GAME OVER", 30, play.game)
        else:
            play.game.wait_ticks(1, 3, 10)
        sway.kill()
        status = play.game.wait(5)
        lines = play.game.stderr().splitlines()
        check(status == 1, f"exit status {status} when the compositor died, not 1; it printed {lines}")
        check(len(lines) == 1 and lines[0].startswith("torvane: lost the display"), f"not one clear line: {lines}")
    with_sway(body, floating=True)


def case_stale_socket():
    """A WAYLAND_SOCKET that leads nowhere, beside a WAYLAND_DISPLAY that works: libwayland takes the socket, so
    the one line names it, not the display."""
    sway = Sway()
    try:
        r = subprocess.run([tool("TORVANE")], env=dict(sway.env, WAYLAND_SOCKET="99"), capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=20)
    finally:
        sway.close()
    lines = r.stderr.decode(errors="replace").splitlines()
    check(r.returncode == 1, f"exit status {r.returncode}, not 1; it printed {lines}")
    check(len(lines) == 1 and lines[0].startswith("torvane: cannot open the game window"), f"not one line: {lines}")
    check("WAYLAND_SOCKET=99" in lines[0] and "WAYLAND_DISPLAY" not in lines[0],
          f"the line does not blame WAYLAND_SOCKET alone: {lines[0]!r}")


# What maps OpenGL into a process: the dispatch libraries and Mesa's drivers.
# (SDL's own library links libgbm and libwayland-egl, two small shims that
# come with it at load and load no driver by themselves: they are not counted.)
OPENGL = re.compile(r"/lib(EGL|GL|GLX|GLESv[12]\w*|OpenGL|glapi)[._]|/dri/|mesa|gallium", re.IGNORECASE)


# SDL and Xlib: the game's own window loads them only once a pad is plugged in.
ON_DEMAND = re.compile(r"/lib(SDL2-2\.0|X11)\.so")


def opengl_mapped(pid, libraries=OPENGL):
    """The OpenGL libraries (or others) mapped into process `pid`."""
    with open(f"/proc/{pid}/maps") as f:
        paths = {fields[5] for fields in (line.split() for line in f) if len(fields) > 5}
    return sorted(p for p in paths if libraries.search(p))


def case_drawing(way):
    """The window through shared memory maps no OpenGL, nor SDL and Xlib while no pad is plugged in; SDL's renderer
    (asked for by name) does. Both draw the game."""
    def body(sway, play):
        rect = sway.window(10, play.game)
        play.game.wait_ticks(3, 1, 15)
        script, shot = still_shot(play.recording, lambda: sway.grab(rect))
        check(compare(shot, script, f"the window drawn by {way}") == (1, 0, 0), "not drawn at scale 1 in the corner")
        mapped = opengl_mapped(play.game.proc.pid)
        on_demand = opengl_mapped(play.game.proc.pid, ON_DEMAND)
        if way == "shm":
            check(not mapped, f"OpenGL is mapped into the game: {mapped}")
            check(not on_demand, f"loaded with no pad plugged in: {on_demand}")
            check(play.game.stderr() == "", f"the game printed {play.game.stderr()!r}")
        else:
            check(mapped, "SDL's renderer ran with no OpenGL mapped: the check would not see it")
            check(len(on_demand) == 2, f"SDL's Wayland driver without SDL or Xlib mapped: {on_demand}")
    with_sway(body, env={"SDL_VIDEODRIVER": "wayland"} if way == "sdl" else None, floating=True)


def case_xwayland():
    """A desktop that draws window frames, with an X server beside it (XWayland): the game's own Wayland window
    plays there, not an X window (sway runs no XWayland here: an Xvfb stands in for it)."""
    x = XServer()
    try:
        def body(sway, play):
            rect = sway.window(10, play.game)
            play.game.wait_ticks(3, 1, 15)
            script, shot = still_shot(play.recording, lambda: sway.grab(rect))
            check(compare(shot, script, "the window on Wayland") == (1, 0, 0), "not drawn at scale 1 in the corner")
            mapped = opengl_mapped(play.game.proc.pid)
            check(not mapped, f"OpenGL is mapped into the game: it draws through SDL, not its own window: {mapped}")
            check(play.game.stderr() == "", f"the game printed {play.game.stderr()!r}")
            on_x = x.run("xdotool", "search", "--name", "Torvane").stdout.split()
            check(not on_x, f"the game opened a window on the X server as well: {on_x}")
        with_sway(body, env={"DISPLAY": x.display}, floating=True)
    finally:
        x.close()


def end_game(sway, game):
    sway.msg('[app_id="torvane"]', "kill")
    status = game.wait(10)
    check(status == 0, f"exit status {status}; it printed {game.stderr()!r}")


def case_kept(drawing):
    """A floating window resized: the frame at the largest whole scale, centred; the size kept for the next start,
    and on the game's own window Alt+Enter kept too. (Through SDL's Wayland driver the size alone: SDL crashes
    in xkb_state_update_mask on the modifiers of wtype's keyboard, so no Alt+Enter can be typed to it here.)"""
    env = {"SDL_VIDEODRIVER": "wayland"} if drawing == "sdl" else None

    def body(sway, play):
        sway.window(10, play.game)
        play.game.wait_ticks(1, 1, 5)
        sway.msg('[app_id="torvane"]', "resize set 1000 700")
        deadline = time.monotonic() + 5
        while (rect := sway.window(5, play.game))[2:] != (1000, 700):
            check(time.monotonic() < deadline, f"the window is {rect[2:]} after the resize, not 1000x700")
            time.sleep(0.02)
        play.game.wait_ticks(3, 1, 15)
        script, shot = still_shot(play.recording, lambda: sway.grab(rect))
        check(compare(shot, script, "resized") == (2, 24, 89), "not at scale 2 in the middle")
        end_game(sway, play.game)
        check("window = 1000x700\n" in (settings_text() or ""), f"the size was not kept: {settings_text()!r}")

        again = Play(sway)
        try:
            deadline = time.monotonic() + 5
            while (rect := sway.window(5, again.game))[2:] != (1000, 700):
                check(time.monotonic() < deadline, f"the next start is {rect[2:]}, not the size it was left at")
                time.sleep(0.02)
            again.game.wait_ticks(1, 1, 5)
            if drawing == "sdl":
                end_game(sway, again.game)
                return
            r = sway.run("wtype", "-M", "alt", "-k", "Return", "-m", "alt")
            check(r.returncode == 0, f"wtype failed: {r.stderr.decode()}")
            wait_for(lambda: sway.window(5, again.game)[2:] == compositor.OUTPUT, 5, "Alt+Enter did not fill the output", interval=0.02)
            end_game(sway, again.game)
        finally:
            again.close()
        check("fullscreen = yes" in (settings_text() or ""), f"Alt+Enter was not kept: {settings_text()!r}")
        last = Play(sway)
        try:
            wait_for(lambda: sway.window(5, last.game)[2:] == compositor.OUTPUT, 5, "the next start was not fullscreen", interval=0.02)
            end_game(sway, last.game)
        finally:
            last.close()
    with_sway(body, env=env, floating=True)


def case_punch_key():
    """punch = key:X: the key labelled X lands the punch, as the game's key 90; Z throws none."""
    m = reach_tick()
    put_settings("punch = key:X\n")

    def body(sway, play):
        sway.window(10, play.game)
        play.game.wait_ticks(1, 3, 10)
        sway.keys("z")
        time.sleep(0.3)
        check(play.recording.keys() == [], f"Z reached the game: {play.recording.keys()}")
        play.game.wait_ticks(1, m - 3, 10)
        sway.keys("x")
        play.game.wait_ticks(2, 1, 3)
        check(play.recording.keys() == [["90", "0"]], f"the recording holds {play.recording.keys()}")
    with_sway(body, floating=True)


def case_focus():
    """Another window takes the keyboard: the player's Pause; it comes back still paused; Pause goes on."""
    def body(sway, play):
        sway.window(10, play.game)
        play.game.wait_ticks(1, 2, 10)
        other = Play(sway, "--no-settings")
        try:
            sway.titled("Torvane (paused)", 5, play.game)
            ticks = len(play.game.ticks())
            time.sleep(0.5)
            check(len(play.game.ticks()) == ticks, "the game went on behind another window")
        finally:
            other.close()
        sway.msg('[title="Torvane \\(paused\\)"]', "focus")
        time.sleep(0.5)
        check(len(play.game.ticks()) == ticks, "the keyboard back resumed it")
        sway.keys("Pause")
        sway.titled("Torvane", 5, play.game)
        play.game.wait_ticks(1, ticks + 2, 5)
    with_sway(body, floating=True)


CASES = {
    "kept": case_kept,  # ARG: own or sdl
    "punch-key": case_punch_key,
    "focus": case_focus,
    "xwayland": case_xwayland,
    "stale-socket": case_stale_socket,
    "drawing": case_drawing,  # ARG: shm or sdl
    "box": case_box,
    "box-keys": case_box_keys,  # ARGS: fullscreen or tiled, own or sdl, the key
    "lost-display": case_lost_display,  # ARG: approach or box
    "fullscreen": case_fullscreen,
    "tiled": case_tiled,
    "floating": case_floating,  # ARG: the output's scale
    "punch": case_punch,
}

if __name__ == "__main__":
    main(CASES)

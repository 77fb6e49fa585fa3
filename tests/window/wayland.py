#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game on Wayland without X: a headless sway of its own for each case.

sway runs with its headless backend and its software renderer, as the
unprivileged user nobody (it will not run as root) with a runtime directory
of its own, so that cases run side by side. grim takes the screenshots, wtype
presses the keys and swaymsg sets the output's scale, reads where windows
are and closes them. A first wtype holds the seat's keyboard (and so a
keymap) for the whole case: SDL cannot start on a seat whose keyboard has
none. What a screenshot shows is compared with the renderer's picture of
the same game state, as displays.py does.

    wayland.py CASE [ARG]   (see CASES at the end)
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from displays import Play, Skip, compare, main, need, still_shot  # noqa: E402
from e2e import CLIENT, Failure, check, reach_tick  # noqa: E402
from endings import differences, rendered_box  # noqa: E402

# sway will not run as root: it runs as the unprivileged user every Debian
# system has, with a runtime directory the case makes for it. Nothing on the
# machine is changed for the tests.
USER = "nobody"
OUTPUT = (1280, 720)


class Sway:
    def __init__(self, scale=1, floating=False):
        need("sway", "swaymsg", "grim", "wtype", "runuser")
        if os.geteuid() != 0:
            raise Skip(f"the cases start sway as {USER}, which takes root")
        check(subprocess.run(["id", "-u", USER], capture_output=True).returncode == 0, f"no user {USER} here")
        self.dir = tempfile.mkdtemp(prefix="torvane-sway.")
        os.chmod(self.dir, 0o755)
        run = os.path.join(self.dir, "run")
        os.mkdir(run, 0o700)
        shutil.chown(run, USER)
        config = os.path.join(self.dir, "config")
        with open(config, "w") as f:
            f.write(f"xwayland disable\n"
                    f"output HEADLESS-1 resolution {OUTPUT[0]}x{OUTPUT[1]} scale {scale}\n"
                    "default_border none\ndefault_floating_border none\n")
            if floating:
                f.write('for_window [app_id="torvane"] floating enable\n')
        os.chmod(config, 0o644)
        self.log = open(os.path.join(self.dir, "sway.log"), "wb")
        self.proc = subprocess.Popen(
            ["runuser", "-u", USER, "--", "env", "-i", "PATH=/usr/bin:/bin", f"HOME={self.dir}",
             f"XDG_RUNTIME_DIR={run}", "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
             "sway", "-c", config],
            stdout=self.log, stderr=subprocess.STDOUT, cwd=self.dir)
        self.keyboard = None
        deadline = time.monotonic() + 15
        socket = ipc = None
        while not (socket and ipc):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise Failure("sway did not start: " + open(self.log.name, errors="replace").read()[-2000:])
            names = os.listdir(run)
            socket = next((n for n in names if n.startswith("wayland-") and not n.endswith(".lock")), None)
            ipc = next((n for n in names if n.startswith("sway-ipc.")), None)
            time.sleep(0.02)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
        self.env = dict(env, XDG_RUNTIME_DIR=run, WAYLAND_DISPLAY=socket, SWAYSOCK=os.path.join(run, ipc))
        self.keyboard = subprocess.Popen(["wtype", "-k", "Shift_L", "-s", "600000"], env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not any(i.get("type") == "keyboard" for i in self.msg("-t", "get_inputs")):
            check(time.monotonic() < deadline and self.keyboard.poll() is None, "wtype's keyboard did not come")
            time.sleep(0.02)

    def run(self, *args, **kw):
        return subprocess.run(args, env=self.env, capture_output=True, timeout=20, **kw)

    def msg(self, *args):
        r = self.run("swaymsg", "-r", *args)
        check(r.returncode == 0, f"swaymsg {args} failed: {r.stdout.decode()} {r.stderr.decode()}")
        return json.loads(r.stdout)

    def find(self, matches, what, timeout, game):
        """The rect (x, y, w, h, in the output's own units) of the first visible window `matches`, once it shows."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            stack = [self.msg("-t", "get_tree")]
            while stack:
                n = stack.pop()
                if matches(n) and n.get("visible"):
                    r, w = n["rect"], n["window_rect"]
                    if w["width"] and w["height"]:
                        return r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"]
                stack += n.get("nodes", []) + n.get("floating_nodes", [])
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

    def kill(self):
        """Ends the compositor at once, as a crash would."""
        for pid in subprocess.run(["pgrep", "-P", str(self.proc.pid)], capture_output=True, text=True).stdout.split():
            os.kill(int(pid), signal.SIGKILL)
        self.proc.wait(5)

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

    def close(self):
        for p in (self.keyboard, self.proc):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def with_sway(body, env=None, **kw):
    sway = Sway(**kw)
    play = None
    try:
        if env:
            sway.env.update(env)
        play = Play(sway)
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
        check(rect[2:] == OUTPUT, f"the window was not tiled to the output: {rect}")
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
        rect = wait_size(OUTPUT, "after Alt+Enter")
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


# What maps OpenGL into a process: the dispatch libraries and Mesa's drivers.
# (SDL's own library links libgbm and libwayland-egl, two small shims that
# come with it at load and load no driver by themselves: they are not counted.)
OPENGL = re.compile(r"/lib(EGL|GL|GLX|GLESv[12]\w*|OpenGL|glapi)[._]|/dri/|mesa|gallium", re.IGNORECASE)


def opengl_mapped(pid):
    """The OpenGL libraries mapped into process `pid`."""
    with open(f"/proc/{pid}/maps") as f:
        paths = {fields[5] for fields in (line.split() for line in f) if len(fields) > 5}
    return sorted(p for p in paths if OPENGL.search(p))


def case_drawing(way):
    """The window through shared memory maps no OpenGL; SDL's renderer (asked for by name) does. Both draw the game."""
    def body(sway, play):
        rect = sway.window(10, play.game)
        play.game.wait_ticks(3, 1, 15)
        script, shot = still_shot(play.recording, lambda: sway.grab(rect))
        check(compare(shot, script, f"the window drawn by {way}") == (1, 0, 0), "not drawn at scale 1 in the corner")
        mapped = opengl_mapped(play.game.proc.pid)
        if way == "shm":
            check(not mapped, f"OpenGL is mapped into the game: {mapped}")
            check(play.game.stderr() == "", f"the game printed {play.game.stderr()!r}")
        else:
            check(mapped, "SDL's renderer ran with no OpenGL mapped: the check would not see it")
    with_sway(body, env={"SDL_VIDEODRIVER": "wayland"} if way == "sdl" else None, floating=True)


CASES = {
    "drawing": case_drawing,  # ARG: shm or sdl
    "box": case_box,
    "lost-display": case_lost_display,  # ARG: approach or box
    "fullscreen": case_fullscreen,
    "tiled": case_tiled,
    "floating": case_floating,  # ARG: the output's scale
    "punch": case_punch,
}

if __name__ == "__main__":
    main(CASES)

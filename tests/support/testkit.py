# SPDX-License-Identifier: MIT
"""What the tests that run the real game share: failing and skipping a case,
the built programs they are handed, the renderer's pictures of a game state,
the game as a process with its tick log and recording, and an X server to
play it in.

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    from testkit import Failure, Game, XServer, check, main

A test script is a table of cases, `{name: function}`; `main(CASES)` runs the
one named on the command line (its arguments after it) and reports ok, FAIL
with the reason (exit 1) or SKIP (exit 77, ctest's SKIP_RETURN_CODE).

A case that fails leaves what it saw in failed/SCRIPT.CASE.ARGS/ under the
folder it ran in (ctest runs it in the build folder of its tests, such as
build/tests/desktop): the last screenshot and the renderer's picture it was
compared with (binary PPM files), and each game's standard error, tick log
and recording. TORVANE_TEST_OUTPUT names another folder to put them in.

Each test process has its own settings and best scores (PLAYER_HOME, SETTINGS, SCORES).

Programs come from the environment: TORVANE (the game), TORVANE_SIM,
RENDER_STATE, RENDER_BOX and the like, each the path of a built program.
"""

import atexit
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xserver import Xvfb, XvfbError  # noqa: E402

TICK = 65536 / 1193182  # the PC clock tick the game's timers run on, seconds
FALL_TICKS = 5  # the fall's frames, one every FALL_PERIOD seconds
FALL_PERIOD = 0.5
BACKGROUND = (255, 182, 85)  # the form's orange
CLIENT = (476, 261)  # the client area at scale 1
REACH = 70  # how close the bull must be to the karateka for a punch to land

SKIP = 77  # ctest's SKIP_RETURN_CODE for these cases

# The player's settings and best scores: every program a test starts keeps them in a folder of this process's own,
# so that a developer's own settings never change a test's result, and no test's Alt+Enter or resized window
# reaches another test. (A Windows program keeps them in its Wine prefix, which each test has to itself.)
PLAYER_HOME = tempfile.mkdtemp(prefix="torvane-player-")
os.environ["XDG_CONFIG_HOME"] = os.path.join(PLAYER_HOME, "config")
os.environ["XDG_STATE_HOME"] = os.path.join(PLAYER_HOME, "state")
atexit.register(shutil.rmtree, PLAYER_HOME, True)
SETTINGS = os.path.join(os.environ["XDG_CONFIG_HOME"], "torvane", "settings")
SCORES = os.path.join(os.environ["XDG_STATE_HOME"], "torvane", "scores")


def put_settings(text):
    """Writes the player's settings file as a player would, before a game starts."""
    os.makedirs(os.path.dirname(SETTINGS), exist_ok=True)
    with open(SETTINGS, "w") as f:
        f.write(text)


def settings_text():
    """The player's settings file as the game left it; None where there is none."""
    try:
        with open(SETTINGS) as f:
            return f.read()
    except FileNotFoundError:
        return None


class Failure(Exception):
    """A case found the game doing something it should not."""


class Skip(Exception):
    """A case that cannot run here (a tool is missing): reported as skipped."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def tool(name):
    """The built program the environment variable `name` points at."""
    path = os.environ.get(name)
    check(path and os.path.exists(path), f"{name} is not set to a built program")
    return path


def wait_for(condition, timeout, message, interval=0.01):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(interval)
    raise Failure(message)


# What the running case saw last, kept for the report of a failure.
_pictures = {}  # name: (width, height, RGB bytes)
_games = []


def note_picture(name, picture):
    """Keeps `picture` as what the case saw last under `name` (shot, expected, ...)."""
    _pictures[name] = picture


def _leave_evidence(name):
    folder = os.environ.get("TORVANE_TEST_OUTPUT") or os.path.join(os.getcwd(), "failed", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder, exist_ok=True)
    for what, (w, h, rgb) in _pictures.items():
        with open(os.path.join(folder, what + ".ppm"), "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (w, h) + rgb)
    for n, game in enumerate(_games, 1):
        shutil.copytree(game.dir.name, os.path.join(folder, f"game-{n}"), dirs_exist_ok=True)
    return folder


def run(body, name=None):
    """Runs one test body: ok, FAIL with the reason (exit 1), or SKIP (exit 77). A failure leaves what the body
    saw in a folder named after `name` (the script's name by default)."""
    name = name or os.path.splitext(os.path.basename(sys.argv[0]))[0]
    try:
        body()
    except Skip as e:
        print(f"SKIP: {e}")
        sys.exit(SKIP)
    except Failure as e:
        print(f"FAIL: {e}", file=sys.stderr)
        if _pictures or _games:
            print(f"(what the case saw is in {_leave_evidence(name)})", file=sys.stderr)
        sys.exit(1)
    finally:
        for game in _games:
            game.dir.cleanup()
    print("ok")


def main(cases):
    """Runs the case named on the command line, with the arguments after it."""
    if len(sys.argv) < 2 or sys.argv[1] not in cases:
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} {{{'|'.join(cases)}}} [ARG...]")
    script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    run(lambda: cases[sys.argv[1]](*sys.argv[2:]), ".".join([script, *sys.argv[1:]]).replace(os.sep, "_"))


# Pictures: (width, height, RGB bytes), row by row.

def parse_ppm(data, what="the picture"):
    parts = data.split(maxsplit=4)
    check(len(parts) == 5 and parts[0] == b"P6" and parts[3] == b"255", f"{what} is not a binary PPM")
    w, h = int(parts[1]), int(parts[2])
    check(len(parts[4]) == w * h * 3, f"{what} holds {len(parts[4])} bytes of pixels, not {w}x{h}x3")
    return w, h, parts[4]


def read_ppm(path):
    with open(path, "rb") as f:
        return parse_ppm(f.read(), path)


def rendered_state(script, scale=1):
    """render-state's picture of the game after the events of `script` (a recording's text)."""
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "state.ppm")
        r = subprocess.run([tool("RENDER_STATE"), "--scale", str(scale), out], input=script.encode(),
                           capture_output=True, timeout=20)
        check(r.returncode == 0, f"render-state failed: {r.stderr.decode(errors='replace')}")
        return read_ppm(out)


def rendered_box(prompt):
    """render-box's picture of the GAME OVER box showing `prompt`."""
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "box.ppm")
        r = subprocess.run([tool("RENDER_BOX"), out, prompt], capture_output=True, timeout=20)
        check(r.returncode == 0, f"render-box failed: {r.stderr.decode(errors='replace')}")
        return read_ppm(out)


def differences(shot, expected, hidden=None):
    """The pixels where the shot and the expected picture differ, outside the `hidden` rectangle (x, y, w, h)."""
    note_picture("shot", shot)
    note_picture("expected", expected)
    check(shot[:2] == expected[:2], f"the window is {shot[:2]}, the renderer's picture {expected[:2]}")
    w = shot[0]
    bad = [(i // 3 % w, i // 3 // w) for i in range(0, len(shot[2]), 3) if shot[2][i:i + 3] != expected[2][i:i + 3]]
    if hidden:
        hx, hy, hw, hh = hidden
        bad = [(px, py) for px, py in bad if not (hx <= px < hx + hw and hy <= py < hy + hh)]
    return bad


# The game's course, as the simulator plays it.

def simulate(events):
    """torvane-sim's trace of the events (lines such as "tick", "key 90 0"), one state a line."""
    r = subprocess.run([tool("TORVANE_SIM")], input="".join(e + "\n" for e in events).encode(),
                       capture_output=True, timeout=60)
    check(r.returncode == 0, f"torvane-sim exited {r.returncode}: {r.stderr.decode(errors='replace')}")
    return [json.loads(line) for line in r.stdout.decode().splitlines()]


def reach_tick(states=None):
    """The first approach tick at which the first bull is within reach of a punch.

    `states` is a trace from start-up on (line 0 is start-up, line n the n-th
    tick); without one, torvane-sim plays a game with no key pressed."""
    for n, v in enumerate(s["vars"] for s in (states or simulate(["tick"] * 400))):
        if n > 0 and v["usiX"][1] - v["hitoX"][1] < REACH:
            return n
    raise Failure("the simulator's bull never came within reach")


def approach_ticks(states=None):
    """How many approach ticks a game with no key pressed lasts before the fall."""
    for n, s in enumerate(states or simulate(["tick"] * 400)):
        if s["timers"] == [False, False, True]:
            return n
    raise Failure("the simulator never reached the fall")


# The game as a process.

Tick = collections.namedtuple("Tick", "timer at due")  # a tick log line, times in seconds of the game's clock


class Game:
    """The game started in `display` (anything with an `env`), with its tick log and standard error in files
    of its own and, with `record`, its --record file.

    `program` is the game's path (TORVANE by default); `launch(argv, **popen_args)` starts it (a Wine
    runs a Windows program)."""

    def __init__(self, display, tick_log=True, args=(), record=False, program=None, launch=subprocess.Popen):
        self.dir = tempfile.TemporaryDirectory()
        self.log_path = os.path.join(self.dir.name, "ticks")
        self.err_path = os.path.join(self.dir.name, "stderr")
        self.record_path = os.path.join(self.dir.name, "record") if record else None
        env = dict(display.env)
        if tick_log:
            env["TORVANE_TICK_LOG"] = self.log_path
        argv = [program or tool("TORVANE")]
        if record:
            argv += ["--record", self.record_path]
        argv += list(args)
        self.started = time.monotonic()
        with open(self.err_path, "wb") as err:
            self.proc = launch(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        _games.append(self)  # its files stay until the case is over, for the report of a failure

    def poll(self):
        return self.proc.poll()

    def wait(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the game did not end within {timeout} s")

    def stderr(self):
        with open(self.err_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def record(self):
        """The --record file as it stands (its line ends as written)."""
        try:
            with open(self.record_path, encoding="utf-8", newline="") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def ticks(self):
        """The ticks in the tick log so far."""
        found = []
        if os.path.exists(self.log_path):
            with open(self.log_path) as f:
                for line in f:
                    w = line.split()
                    if len(w) == 4 and w[0] == "tick":
                        found.append(Tick(int(w[1]), int(w[2]) / 1e9, int(w[3]) / 1e9))
        return found

    def log(self):
        """The tick log: (create time, [(timer, time)]) in seconds."""
        create = None
        if os.path.exists(self.log_path):
            with open(self.log_path) as f:
                for line in f:
                    w = line.split()
                    if len(w) == 2 and w[0] == "create":
                        create = int(w[1]) / 1e9
        return create, [(t.timer, t.at) for t in self.ticks()]

    def wait_ticks(self, timer, count, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if sum(1 for t in self.ticks() if t.timer == timer) >= count:
                return
            check(self.poll() is None, f"the game ended early: {self.stderr()!r}")
            time.sleep(0.005)
        raise Failure(f"no {count} ticks of Timer{timer} within {timeout} s")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


# An X server to play in.

class XServer(Xvfb):
    """An Xvfb of its own (xserver.py), with what the cases ask of it: windows, their places and pixels, keys."""

    def __init__(self, screen="1024x768", depth=24, args=()):
        try:
            super().__init__(screen=f"{screen}x{depth}", args=args)
        except XvfbError as e:
            raise Failure(str(e))

    def wait_window(self, name, timeout, game=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            wid = self.windows().get(name)
            if wid:
                return wid
            if game and game.poll() is not None:
                raise Failure(f"the game ended (status {game.proc.returncode}) before a window named {name!r} "
                              f"showed: {game.stderr()!r}")
            time.sleep(0.01)
        raise Failure(f"no window named {name!r} within {timeout} s")

    def geometry(self, wid):
        out = self.run("xwininfo", "-id", wid).stdout.decode()
        get = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))  # noqa: E731
        return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")

    def grab(self, wid):
        """The window's pixels as (width, height, RGB bytes), through ImageMagick's import."""
        _, _, w, h = self.geometry(wid)
        data = self.run("import", "-window", wid, "-depth", "8", "rgb:-").stdout
        check(len(data) == w * h * 3, f"import gave {len(data)} bytes for a {w}x{h} window")
        note_picture("grab", (w, h, data))
        return w, h, data

    def focus(self, wid):
        self.run("xdotool", "windowfocus", "--sync", wid)

    def keys(self, *names):
        # Real key events through the XTEST extension, to the focused window.
        r = self.run("xdotool", "key", "--delay", "30", *names)
        check(r.returncode == 0, f"xdotool key {names} failed: {r.stderr.decode()}")


def start_openbox(x):
    """An openbox of its own in `x`, once it shows windows (its process: terminate it when done)."""
    home = tempfile.mkdtemp(prefix="openbox-home.")
    env = dict(x.env, HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        # Openbox names itself on the root before it shows windows, and a
        # window mapped in between may never be managed (left where it was
        # made, or never shown): ready once a window of the helper's own is
        # shown.
        if "window id" in x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout.decode() and \
                subprocess.run([tool("X11_HELPER"), "mapped", "500"], env=x.env, capture_output=True,
                               timeout=10).returncode == 0:
            return wm
        check(wm.poll() is None, "openbox did not start")
        time.sleep(0.02)
    raise Failure("openbox did not start within 10 s")

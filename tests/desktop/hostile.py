#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The real programs against hostile command lines, files and streams.

    hostile.py CASE [ARG]   (see CASES at the end)

Each case runs torvane (or torvane-sim) as a user would and checks its exit
status, the one line it prints, and the bytes of every file the user had:
a game that does not start leaves them as they were, a recording is never
torn, and no failure ends with status 0. The window cases start their own
Xvfb; the full-disk case mounts a small tmpfs (and is skipped when it
cannot). Paths come from the environment as for e2e.py.
"""

import os
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import Failure, Game, Skip, XServer, check, main, tool  # noqa: E402

FORMAT = "# torvane replay 1\n"
NO_DISPLAY = ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")


def run(args, env=None, timeout=20, program="TORVANE", **kw):
    base = {k: v for k, v in os.environ.items() if k not in NO_DISPLAY}
    return subprocess.run([tool(program), *args], env=dict(base, **(env or {})), capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=timeout, **kw)


def one_line(r, status, starts, *words):
    """Checks the exit status and that standard error is one line, starting so and naming the words."""
    err = r.stderr.decode(errors="replace")
    check(r.returncode == status, f"exit status {r.returncode}, not {status}; it printed {err!r}")
    lines = err.splitlines()
    check(len(lines) == 1, f"not one line on standard error: {err!r}")
    check(lines[0].startswith(starts), f"the line does not start with {starts!r}: {lines[0]!r}")
    for w in words:
        check(w in lines[0], f"the line does not name {w!r}: {lines[0]!r}")
    return lines[0]


def files(d):
    """Every file in the folder, by name, with its bytes."""
    return {n: open(os.path.join(d, n), "rb").read() for n in sorted(os.listdir(d))}


class Folder:
    """A folder with a user's recording in it, and a check that nothing in it changed."""

    def __init__(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.path = self.tmp.name
        self.kept = self.join("kept.rec")
        with open(self.kept, "w") as f:
            f.write(FORMAT + "tick\n" * 300 + "key 90 0\n")
        self.before = files(self.path)

    def join(self, name):
        return os.path.join(self.path, name)

    def unchanged(self):
        now = files(self.path)
        check(now.keys() == self.before.keys(), f"files made or removed: {sorted(now)} after {sorted(self.before)}")
        for name, data in self.before.items():
            check(now[name] == data, f"{name} changed: {len(now[name])} bytes now, {len(data)} before")


def case_failed_start(kind):
    """A game that cannot start leaves an existing recording whole and makes no new one."""
    d = Folder()
    env, starts, words = {
        "no-display": ({}, "torvane: cannot open the game window", ()),
        "dummy": ({"SDL_VIDEODRIVER": "dummy"}, "torvane: cannot open the game window", ("dummy",)),
        "offscreen": ({"SDL_VIDEODRIVER": "offscreen"}, "torvane: cannot open the game window", ("offscreen",)),
        "evdev": ({"SDL_VIDEODRIVER": "evdev"}, "torvane: cannot open the game window", ("evdev",)),
    }[kind]
    for target in (d.kept, d.join("new.rec")):
        # A driver that shows nothing would play unseen and wait for ever.
        try:
            r = run(["--record", target], env=env, timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure(f"the game did not end with SDL_VIDEODRIVER={env.get('SDL_VIDEODRIVER')}")
        one_line(r, 1, starts, *words)
    d.unchanged()


def case_palette():
    """A display the game cannot draw on is found once the window exists: the recording is still untouched."""
    d = Folder()
    x = XServer(depth=8)
    try:
        r = run(["--record", d.kept], env={"DISPLAY": x.display})
        one_line(r, 1, "torvane: ", "colour")
    finally:
        x.close()
    d.unchanged()


def case_same_file(how):
    """A replay and a recording that are one file, by any name, are refused before anything is written."""
    d = Folder()
    other = d.join("other.rec")
    if how == "symlink":
        os.symlink(d.kept, other)
    elif how == "hardlink":
        os.link(d.kept, other)
    elif how == "dot":
        other = os.path.join(d.path, ".", "kept.rec")
    else:
        other = d.kept
    d.before = files(d.path)
    r = run(["--replay", d.kept, "--record", other])
    one_line(r, 2, "torvane: --replay", "same file")
    d.unchanged()


def case_unreadable(kind):
    """A replay that cannot be read is one line and exit 2, before any window, and quickly."""
    with tempfile.TemporaryDirectory() as tmp:
        path, words = {
            "folder": (tmp, ("Is a directory",)),
            "proc-mem": ("/proc/self/mem", ("cannot read it",)),
            "dev-zero": ("/dev/zero", ("line 1", "longer than")),
            "long-line": (os.path.join(tmp, "long"), ("line 3", "longer than")),
        }[kind]
        if kind == "long-line":
            with open(path, "w") as f:
                f.write(FORMAT + "tick\n" + "tick" + " " * 10000 + "\ntick\n")
        sanitized = os.environ.get("TORVANE_SANITIZED") == "1"
        # Under a memory limit, so that reading the whole of /dev/zero fails rather than eats the machine
        # (not with the sanitizers, which reserve far more address space than that).
        limit = None if sanitized else lambda: resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        started = time.monotonic()
        r = run(["--replay", path], timeout=10, preexec_fn=limit)
        took = time.monotonic() - started
        line = one_line(r, 2, "torvane: --replay", *words)
        check(len(line) < 400, f"the line is not cut short: {len(line)} characters")
        check(took < 1 or sanitized, f"refused only after {took:.1f} s")


def case_missing_value(args):
    """A value that reads as another option is a missing value: exit 2 with the usage, and no file is made."""
    args = args.split(",")
    with tempfile.TemporaryDirectory() as d:
        r = run(args, cwd=d)
        err = r.stderr.decode()
        check(r.returncode == 2, f"exit status {r.returncode} for {args}, not 2; it printed {err!r}")
        first = err.splitlines()[0] if err else ""
        check(first.startswith(f"torvane: {args[0].split('=')[0]} needs a value"), f"the first line is {first!r}")
        check("--replay" in err and "--scale" in err, "the usage is not on standard error")
        check(os.listdir(d) == [], f"it made files: {os.listdir(d)}")


def case_control_name():
    """A file name with control characters is printed escaped, on one line."""
    r = run(["--replay", "x\n\x1b[31m"])
    one_line(r, 2, "torvane: --replay", "x\\x0a\\x1b[31m")
    check(b"\x1b" not in r.stderr, "the escape character reached the terminal")


def case_wayland_no_compositor():
    """A WAYLAND_DISPLAY with no compositor behind it: the game's one line, saying why."""
    r = run([], env={"WAYLAND_DISPLAY": "no-such-compositor"})
    one_line(r, 1, "torvane: cannot open the game window", "XDG_RUNTIME_DIR", "no-such-compositor")


def keys_then_close(path, keys):
    with open(path, "w") as f:
        f.write(FORMAT + "key 65 0\n" * keys + "close\n")


def case_stderr_closed():
    """With standard error closed, a later message does not land in the recording."""
    d = Folder()
    record = d.join("game.rec")
    replay = d.join("in.rec")
    with open(replay, "w") as f:
        f.write(FORMAT + "tick\n" * 400)
    x = XServer()
    proc = None
    try:
        # No tick log: it would be the first file opened, and take descriptor 2 in the recording's place.
        proc = subprocess.Popen([tool("TORVANE"), "--replay", replay, "--record", record], env=x.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, preexec_fn=lambda: os.close(2))
        deadline = time.monotonic() + 15
        while (open(record).read().count("tick\n") if os.path.exists(record) else 0) < 3:
            check(time.monotonic() < deadline, "no three ticks recorded within 15 s")
            check(proc.poll() is None, f"the game ended early with status {proc.returncode}")
            time.sleep(0.02)
        x.proc.kill()  # the display goes: the game says so on standard error and ends
        status = proc.wait(10)
        check(status == 1, f"exit status {status} after the display went, not 1")
    finally:
        if proc and proc.poll() is None:
            proc.kill()
        x.close()
    text = open(record).read()
    check(text.startswith(FORMAT), f"the recording does not start with its format line: {text[:40]!r}")
    bad = [l for l in text.splitlines() if l not in ("tick", "# torvane replay 1")]
    check(not bad, f"the recording holds other lines: {bad[:3]}")


def case_disk_full():
    """A disk that fills mid-line: the recording is cut back to whole lines, and the exit status is 1."""
    mnt = tempfile.mkdtemp()
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8k", "tmpfs", mnt], capture_output=True)
    if r.returncode != 0:
        os.rmdir(mnt)
        raise Skip(f"cannot mount a small tmpfs here: {r.stderr.decode().strip()}")
    x = None
    try:
        # One page of the filesystem left for the recording.
        with open(os.path.join(mnt, "fill"), "wb") as f:
            f.write(b"\0" * 4096)
        with tempfile.TemporaryDirectory() as d:
            replay = os.path.join(d, "in.rec")
            keys_then_close(replay, 1000)  # 9 bytes a line, 9000 in all: more than the page holds
            record = os.path.join(mnt, "game.rec")
            x = XServer()
            game = Game(x, tick_log=False, args=["--replay", replay, "--record", record])
            status = game.wait(20)
            err = game.stderr()
        check(status == 1, f"exit status {status} after the recording could not be finished, not 1")
        lines = err.splitlines()
        check(len(lines) == 1 and lines[0].startswith("torvane: cannot write the recording any further"),
              f"not one line saying the recording stopped: {err!r}")
        data = open(record, "rb").read()
        check(0 < len(data) <= 4096, f"the recording is {len(data)} bytes")
        check(data.endswith(b"\n"), f"the recording ends in a torn line: {data[-12:]!r}")
        check(data == (FORMAT + "key 65 0\n" * ((len(data) - len(FORMAT)) // 9)).encode(),
              "the recording is not the replay's first whole lines")
        sim = subprocess.run([tool("TORVANE_SIM"), record], capture_output=True)
        check(sim.returncode == 0, f"torvane-sim does not play the cut recording: {sim.stderr.decode()!r}")
    finally:
        if x:
            x.close()
        subprocess.run(["umount", mnt])
        os.rmdir(mnt)


def case_unwritable_record(kind):
    """A recording that could never be written is refused before the display starts (exit 2, not the 1 of a
    game without a display), in one line naming the file; no file is made."""
    d = Folder()
    mnt = None
    if kind == "proc" and os.geteuid() != 0:
        raise Skip("only root may open /proc/version for writing")
    try:
        if kind == "full-disk":
            mnt = tempfile.mkdtemp()
            r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8k", "tmpfs", mnt], capture_output=True)
            if r.returncode != 0:
                os.rmdir(mnt)
                mnt = None
                raise Skip(f"cannot mount a small tmpfs here: {r.stderr.decode().strip()}")
            fd = os.open(os.path.join(mnt, "fill"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(fd, b"\0" * 512):
                    pass
            except OSError:
                pass  # the disk is full
            finally:
                os.close(fd)
        target, named, says = {
            "empty": ("", '--record ""', "empty"),
            "dev-full": ("/dev/full", "--record /dev/full", "No space left on device"),
            "proc": ("/proc/version", "--record /proc/version", "cannot write it"),
            "full-disk": (mnt and os.path.join(mnt, "new.rec"), mnt and f"--record {mnt}/new.rec",
                          "No space left on device"),
        }[kind]
        r = run(["--record", target], cwd=d.path, timeout=10)
        one_line(r, 2, "torvane: " + named + ": ", says)
        d.unchanged()
        if mnt:
            check(os.listdir(mnt) == ["fill"], f"files made on the full disk: {sorted(os.listdir(mnt))}")
    finally:
        if mnt:
            subprocess.run(["umount", mnt])
            os.rmdir(mnt)


def read_then_close(proc, n):
    """Reads n bytes of the game's standard output, then closes the pipe as `head -c N` does."""
    got = b""
    while len(got) < n:
        chunk = os.read(proc.stdout.fileno(), n - len(got))
        check(chunk, f"the game's output ended after {len(got)} bytes")
        got += chunk
    proc.stdout.close()


def case_broken_pipe(what):
    """A recording or the tick log written into a pipe whose reader goes away: one line, the game plays on to
    its end (the replay's close) unrecorded, and the exit status is 1, not death by SIGPIPE."""
    d = Folder()
    replay, record, log = d.join("in.rec"), d.join("game.rec"), d.join("ticks")
    events = ["tick"] * 30 + ["key 65 0", "tick", "close"]
    with open(replay, "w") as f:
        f.write(FORMAT + "\n".join(events) + "\n")
    x = XServer()
    try:
        env = {k: v for k, v in x.env.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        if what == "record":
            args, env["TORVANE_TICK_LOG"], line = (
                ["--replay", replay, "--record", "/dev/stdout"], log,
                "torvane: cannot write the recording any further: Broken pipe; the game goes on unrecorded")
        else:
            args, env["TORVANE_TICK_LOG"], line = (
                ["--replay", replay, "--record", record], "/dev/stdout",
                "torvane: cannot write the tick log any further: Broken pipe; the game goes on without it")
        proc = subprocess.Popen([tool("TORVANE"), *args], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        try:
            read_then_close(proc, 30 if what == "record" else 10)
            status = proc.wait(20)
            err = proc.stderr.read().decode(errors="replace")
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    finally:
        x.close()
    check(status == 1, f"exit status {status}, not 1; it printed {err!r}")
    check(err == line + "\n", f"standard error is {err!r}, not the one line {line!r}")
    if what == "record":
        ticks = [l for l in open(log) if l.startswith("tick ")]
        check(len(ticks) == 31, f"the game handled {len(ticks)} ticks, not the replay's 31: it did not play on")
    else:
        lines = [l.strip() for l in open(record) if l.strip() and not l.startswith("#")]
        check(lines == events, f"the recording holds {len(lines)} events, not the replay's {len(events)}")


def case_full_output(what):
    """--help and --version into a full disk: the text was not written, so exit 1 with one line saying so."""
    program, option = what.split("-")
    program = {"torvane": "TORVANE", "sim": "TORVANE_SIM"}[program]
    with open("/dev/full", "wb") as full:
        r = subprocess.run([tool(program), f"--{option}"], stdin=subprocess.DEVNULL, stdout=full,
                           stderr=subprocess.PIPE, timeout=10)
    one_line(r, 1, "torvane-sim: " if program == "TORVANE_SIM" else "torvane: ", "standard output",
             "No space left on device")


def case_first_present():
    """The tick log's first present comes after start-up, once the frame is drawn."""
    x = XServer()
    game = None
    try:
        game = Game(x)
        game.wait_ticks(1, 1, 10)
        stamps = dict(l.split()[:2] for l in open(game.log_path) if l.split()[0] in ("create", "present"))
        check(int(stamps["present"]) > int(stamps["create"]),
              f"first present at {stamps['present']}, not after start-up at {stamps['create']}")
    finally:
        if game:
            game.close()
        x.close()


def case_sim(kind):
    """torvane-sim: its arguments, and input it cannot read is a failure, not an empty success."""
    with tempfile.TemporaryDirectory() as d:
        script = os.path.join(d, "s")
        with open(script, "w") as f:
            f.write("tick\ntick\n")
        if kind == "file":
            r = run([script], program="TORVANE_SIM")
            check(r.returncode == 0 and len(r.stdout.splitlines()) == 3, f"status {r.returncode}, {r.stdout[:80]!r}")
            return
        if kind in ("help", "version"):
            r = run([f"--{kind}"], program="TORVANE_SIM")
            check(r.returncode == 0 and r.stderr == b"", f"--{kind}: status {r.returncode}, {r.stderr!r}")
            check((b"torvane-sim 1.00\n" if kind == "version" else b"Usage: torvane-sim") in r.stdout,
                  f"--{kind} printed {r.stdout[:80]!r}")
            return
        if kind in ("unknown", "two-files"):
            r = run(["--speed"] if kind == "unknown" else [script, script], program="TORVANE_SIM")
            check(r.returncode == 2 and r.stdout == b"", f"status {r.returncode}, output {r.stdout[:80]!r}")
            check(r.stderr.startswith(b"torvane-sim: "), f"it printed {r.stderr[:80]!r}")
            return
        stdin = {"stdin-folder": lambda: os.open(d, os.O_RDONLY), "missing": lambda: None}[kind]()
        if kind == "missing":
            r = run([os.path.join(d, "none")], program="TORVANE_SIM")
            one_line(r, 1, "torvane-sim: ", "none", "cannot read it")
            return
        r = subprocess.run([tool("TORVANE_SIM")], stdin=stdin, capture_output=True, timeout=10)
        os.close(stdin)
        one_line(r, 1, "torvane-sim: cannot read the script", "Is a directory")


def case_sim_stdin_closed():
    r = subprocess.run([tool("TORVANE_SIM")], capture_output=True, timeout=10, preexec_fn=lambda: os.close(0))
    one_line(r, 1, "torvane-sim: cannot read the script", "closed")


CASES = {
    "failed-start": case_failed_start,   # ARG: no-display, or the SDL driver
    "palette": case_palette,
    "same-file": case_same_file,         # ARG: name, dot, symlink, hardlink
    "unreadable": case_unreadable,       # ARG: what the replay is
    "missing-value": case_missing_value,  # ARG: the arguments, comma-separated
    "control-name": case_control_name,
    "wayland-no-compositor": case_wayland_no_compositor,
    "stderr-closed": case_stderr_closed,
    "disk-full": case_disk_full,
    "first-present": case_first_present,
    "unwritable-record": case_unwritable_record,  # ARG: empty, dev-full, proc, full-disk
    "broken-pipe": case_broken_pipe,     # ARG: record or tick-log
    "full-output": case_full_output,     # ARG: torvane-help, torvane-version, sim-help, sim-version
    "sim": case_sim,                     # ARG: what torvane-sim is given
    "sim-stdin-closed": case_sim_stdin_closed,
}

if __name__ == "__main__":
    main(CASES)

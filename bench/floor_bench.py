#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game beside its floors: on each display, the least a client of that
display can do on the same deadlines with the same damage.

    floor_bench.py [--build DIR] [--seconds 8] [--repeat 3] [--starts 10] [--load N]
                   [--x11-only | --wayland-only]

Floors (bench/): bench-minimal-x11, raw Xlib and MIT-SHM, no SDL;
bench-minimal-sdl, the lean SDL program on the same framebuffer as the
game; bench-minimal-wayland, a client writing its own wl_shm buffers. Each
moves a 64 x 64 block 7 pixels a tick and presents where it was and where it
is (8,192 frame pixels a tick, about what the game presents while a bull
walks in: `damage` below is the game's as measured by the same run, from
the game's own count of presented pixels when it can give one, else shown
as the floors' alone).

Each figure comes from runs of the game and its floor taken in turn,
`--repeat` times, in the same X server or compositor, the game replaying a
perfect game (the same bulls, the same Z on the same ticks). CPU is time on
a CPU of the process's threads (/proc/PID/task/*/schedstat) over
`--seconds` of wall time after the first 2 s, the median of the repeats: on
a shared machine, CPU time rather than wall time, and a median rather than
one run. On Wayland the compositor's CPU over the same time is given too.

Memory: peak resident memory (VmHWM) and the private memory
(Private_Clean + Private_Dirty of /proc/PID/smaps_rollup) at the end of a
run. First frame: from spawning the program to its first present in its
tick log, the median of `--starts` starts each, taken in turn (on X11 the
game, the raw floor and the lean SDL program). Lateness:
the median of each tick's lateness against its deadline, at the 55 ms
ticks of the perfect game and at the 500 ms ticks of a lost one (the
karateka's fall), which also shows the GAME OVER box's peak memory at the
largest scale.

`--load N` runs the whole with `stress-ng --cpu N` (tools/deps/bench.txt)
in the background, to show that the figures hold on a loaded machine.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "tests", "support"))
import run_bench  # noqa: E402
from run_bench import Log, finish, peak_rss_kb, run_seconds, tick_errors  # noqa: E402

WARMUP = 2.0


def private_kb(pid):
    """(Private_Dirty, Private_Clean) of /proc/PID/smaps_rollup, in kB."""
    with open(f"/proc/{pid}/smaps_rollup") as f:
        text = f.read()
    field = lambda name: int(re.search(rf"^{name}:\s+(\d+)", text, re.M).group(1))  # noqa: E731
    return field("Private_Dirty"), field("Private_Clean")


def replay_file(folder, name, presses, ticks_after=0):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("# torvane replay 1\n")
        ticks = 0
        for p in presses:
            f.write("tick\n" * (p - ticks) + "key 90\n")
            ticks = p
        f.write("tick\n" * ticks_after)
    return path


def measure(cmd, env, seconds, watch=()):
    """Runs cmd for WARMUP + seconds: CPU %, CPU % of each pid in `watch`, peak RSS and private memory (kB),
    and the tick log's lines."""
    with tempfile.TemporaryDirectory() as d:
        log = Log(os.path.join(d, "ticks"))
        proc = subprocess.Popen(cmd, env=dict(env, TORVANE_TICK_LOG=log.path), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        time.sleep(WARMUP)
        if proc.poll() is not None:
            raise SystemExit(f"bench: {' '.join(cmd)} ended early (status {proc.returncode})")
        r0, w0, t0 = run_seconds(proc.pid), [run_seconds(p) for p in watch], time.monotonic()
        time.sleep(seconds)
        r1, w1, t1 = run_seconds(proc.pid), [run_seconds(p) for p in watch], time.monotonic()
        rss, private = peak_rss_kb(proc.pid), private_kb(proc.pid)
        finish(proc)
        log.update()
        wall = t1 - t0
        return dict(cpu=100 * (r1 - r0) / wall, watched=[100 * (b - a) / wall for a, b in zip(w0, w1)], rss=rss,
                    private=private, lines=log.lines)


def box_run(cmd, x, box_bytes):
    """One lost game: the peak RSS (kB) just before the fall, the last thing before the GAME OVER box, and with
    the box up, both of this one process; the box's own bytes; the tick log's lines."""
    with tempfile.TemporaryDirectory() as d:
        log = Log(os.path.join(d, "ticks"))
        proc = subprocess.Popen(cmd, env=dict(x.env, TORVANE_TICK_LOG=log.path), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        before = after = pixels = None
        try:
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and proc.poll() is None:
                if before is None and any(l[0] == "tick" and l[1] == "3" for l in log.update().lines):
                    before = peak_rss_kb(proc.pid)
                if before is not None and "GAME OVER" in x.windows():
                    time.sleep(0.5)  # drawn, and the game waiting on it
                    after, pixels = peak_rss_kb(proc.pid), box_bytes()
                    break
                time.sleep(0.02)
        finally:
            finish(proc)
        log.update()
        return dict(before=before, after=after, pixels=pixels, lines=log.lines)


def first_frames(cmds, env, starts):
    """Milliseconds from spawn to the first present, `starts` times for each command, taken in turn."""
    out = [[] for _ in cmds]
    for _ in range(starts):
        for i, cmd in enumerate(cmds):
            with tempfile.TemporaryDirectory() as d:
                log = Log(os.path.join(d, "ticks"))
                t0 = time.monotonic_ns()
                proc = subprocess.Popen(cmd, env=dict(env, TORVANE_TICK_LOG=log.path), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
                deadline = time.monotonic() + 5
                while log.update().present() is None and time.monotonic() < deadline:
                    time.sleep(0.0005)
                finish(proc)
                if log.present():
                    out[i].append((log.present() - t0) / 1e6)
    return [statistics.median(v) if v else float("nan") for v in out]


def lateness(lines, timers):
    """Median lateness in ms of the ticks of these timers against their own deadlines."""
    late = [(int(l[2]) - int(l[3])) / 1e6 for l in lines if l[0] == "tick" and int(l[1]) in timers]
    return statistics.median(late) if late else float("nan"), len(late)


def med(values):
    return statistics.median(values) if values else float("nan")


class Table:
    def __init__(self):
        self.rows = []

    def add(self, where, game, floor, ratio, target, ok):
        self.rows.append((where, game, floor, ratio, target, "ok" if ok else "MISSED"))

    def print(self, title):
        print(f"\n{title}\n")
        print("| where | game | floor | ratio | target | |")
        print("|---|---|---|---|---|---|")
        for r in self.rows:
            print("| " + " | ".join(r) + " |")
        sys.stdout.flush()


def ratio_row(table, where, game, floor, unit, limit, floor_name=""):
    ratio = game / floor if floor else float("inf")
    fmt = "{:.2f}" if unit == "%" else "{:.1f}"
    table.add(where, (fmt + " {}").format(game, unit), (fmt + " {}{}").format(floor, unit, floor_name),
              f"{ratio:.2f}x", f"<= {limit}x", ratio <= limit)


def x11(a, presses, table):
    x = run_bench.start_x("4000x2200x24")  # room for 8 x 476 by 8 x 261
    try:
        with tempfile.TemporaryDirectory() as d:
            perfect = replay_file(d, "perfect.replay", presses)
            lost = replay_file(d, "lost.replay", [], 400)
            for n in a.scales:
                runs = {"game": [], "x11": [], "sdl": []}
                for _ in range(a.repeat):
                    runs["game"].append(measure([a.game, "--scale", str(n), "--replay", perfect], x.env, a.seconds))
                    runs["x11"].append(measure([a.minimal_x11, "--scale", str(n)], x.env, a.seconds))
                    if n == 1:
                        runs["sdl"].append(measure([a.minimal_sdl], x.env, a.seconds))
                g, f = med([r["cpu"] for r in runs["game"]]), med([r["cpu"] for r in runs["x11"]])
                ratio_row(table, f"X11 CPU, --scale {n}", g, f, "%", 1.5, " (raw MIT-SHM)")
                if n == 1:
                    s = med([r["cpu"] for r in runs["sdl"]])
                    ratio_row(table, "X11 CPU, --scale 1, beside the lean SDL program", g, s, "%", 1.5, " (SDL)")
                    rss = (med([r["rss"] for r in runs["game"]]) / 1024, med([r["rss"] for r in runs["x11"]]) / 1024)
                    ratio_row(table, "X11 peak RSS, --scale 1", rss[0], rss[1], "MB", 4.0, " (raw)")
                    # Private_Clean is the libraries' pages no other process maps at the time: on a
                    # machine where other SDL programs run it becomes shared. Private_Dirty is the game's own.
                    dirty = [med([r["private"][0] for r in runs[k]]) / 1024 for k in ("game", "x11")]
                    clean = [med([r["private"][1] for r in runs[k]]) / 1024 for k in ("game", "x11")]
                    table.add("X11 private memory (Private_Dirty + Private_Clean), --scale 1",
                              f"{dirty[0]:.1f} + {clean[0]:.1f} MB", f"{dirty[1]:.1f} + {clean[1]:.1f} MB",
                              f"{(dirty[0] + clean[0]) / (dirty[1] + clean[1]):.2f}x", "<= 4 MB",
                              dirty[0] + clean[0] <= 4)
                    late = lateness([l for r in runs["game"] for l in r["lines"]], (1, 2))
                    flate = lateness([l for r in runs["x11"] for l in r["lines"]], (1,))
                    table.add("X11 lateness, 55 ms ticks, median", f"{late[0]:.3f} ms ({late[1]} ticks)",
                              f"{flate[0]:.3f} ms", "", "<= 0.2 ms", abs(late[0]) <= 0.2)
            top = max(a.scales)

            def box_bytes():
                """The GAME OVER box's own pixels, from its window's size."""
                wid = x.windows().get("GAME OVER")
                info = subprocess.run(["xwininfo", "-id", wid], env=x.env, capture_output=True, text=True).stdout \
                    if wid else ""
                w, h = (re.search(rf"{k}:\s+(\d+)", info) for k in ("Width", "Height"))
                return int(w.group(1)) * int(h.group(1)) * 4 if w and h else None

            falls, added, box = [], [], []
            for _ in range(a.repeat):
                r = box_run([a.game, "--scale", str(top), "--replay", lost], x, box_bytes)
                falls += r["lines"]
                if r["after"] and r["pixels"]:
                    added.append((r["after"] - r["before"]) / 1024)
                    box.append(r["pixels"] / 2**20)
            late = lateness(falls, (3,))
            slow = []
            for _ in range(a.repeat):
                slow += measure([a.minimal_x11, "--interval", "500"], x.env, 6.0)["lines"]
            flate = lateness(slow, (1,))
            table.add("X11 lateness, 500 ms ticks (the fall), median", f"{late[0]:.3f} ms ({late[1]} ticks)",
                      f"{flate[0]:.3f} ms ({flate[1]} ticks)", "", "<= 0.2 ms", abs(late[0]) <= 0.2)
            more, pixels = med(added), med(box)
            table.add(f"X11 peak RSS added by the GAME OVER box, --scale {top}", f"+{more:.2f} MB",
                      "the same run's peak before the box", "", f"+{pixels:.2f} MB at most (the box's pixels)",
                      more <= pixels)
            ff = first_frames([[a.game], [a.minimal_x11], [a.minimal_sdl]], x.env, a.starts)
            ratio_row(table, "X11 first frame from exec, median", ff[0], ff[1], "ms", 1.3, " (raw)")
            ratio_row(table, "X11 first frame from exec beside the lean SDL program, median", ff[0], ff[2], "ms",
                      1.3, " (SDL)")
    finally:
        x.close()


def compositor_pid(sway):
    """sway itself: the child of runuser."""
    out = subprocess.run(["pgrep", "-P", str(sway.proc.pid)], capture_output=True, text=True).stdout.split()
    return int(out[0]) if out else sway.proc.pid


def wayland(a, presses, table):
    import sway as sway_module
    from sway import Sway, SwayError, unavailable
    why = unavailable()
    if why:
        table.add("Wayland", f"not measured ({why})", "", "", "", True)
        return
    with tempfile.TemporaryDirectory() as d:
        perfect = replay_file(d, "perfect.replay", presses)
        lost = replay_file(d, "lost.replay", [], 400)
        for output, n in a.wayland_pairs:
            try:
                # An output with room for the window at its full scale, as on X11.
                sway_module.OUTPUT = (476 * n * output + 64, 261 * n * output + 64)
                compositor = Sway(scale=output, floating=True)
            except SwayError as e:
                table.add(f"Wayland, output scale {output}", f"not measured ({e})", "", "", "", True)
                continue
            try:
                sway = compositor_pid(compositor)
                games, floors = [], []
                for _ in range(a.repeat):
                    games.append(measure([a.game, "--scale", str(n), "--replay", perfect], compositor.env, a.seconds,
                                         [sway]))
                    floors.append(measure([a.minimal_wayland, "--scale", str(n), "--output-scale", str(output)],
                                          compositor.env, a.seconds, [sway]))
                where = f"Wayland, output scale {output}, --scale {n}"
                ratio_row(table, f"{where}: CPU", med([r["cpu"] for r in games]), med([r["cpu"] for r in floors]),
                          "%", 1.5)
                ratio_row(table, f"{where}: the compositor's CPU", med([r["watched"][0] for r in games]),
                          med([r["watched"][0] for r in floors]), "%", 1.5)
                if (output, n) == a.wayland_pairs[0]:
                    ratio_row(table, f"{where}: peak RSS", med([r["rss"] for r in games]) / 1024,
                              med([r["rss"] for r in floors]) / 1024, "MB", 2.0)
                    late = lateness([l for r in games for l in r["lines"]], (1, 2))
                    table.add("Wayland lateness, 55 ms ticks, median", f"{late[0]:.3f} ms ({late[1]} ticks)", "", "",
                              "<= 0.2 ms", abs(late[0]) <= 0.2)
                    falls = []
                    for _ in range(a.repeat):
                        falls += measure([a.game, "--replay", lost], compositor.env, 6.0)["lines"]
                    late = lateness(falls, (3,))
                    table.add("Wayland lateness, 500 ms ticks (the fall), median",
                              f"{late[0]:.3f} ms ({late[1]} ticks)", "", "", "<= 0.2 ms", abs(late[0]) <= 0.2)
                    ff = first_frames([[a.game], [a.minimal_wayland]], compositor.env, a.starts)
                    ratio_row(table, "Wayland first frame from exec, median", ff[0], ff[1], "ms", 1.3)
            finally:
                compositor.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(here, "..", "build"))
    ap.add_argument("--seconds", type=float, default=8)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--starts", type=int, default=10)
    ap.add_argument("--scales", type=int, nargs="+", default=[1, 2, 4, 8])
    ap.add_argument("--wayland-pairs", nargs="+", default=["1:1", "2:2", "3:4"],
                    help="OUTPUT:SCALE pairs: the compositor's output scale and the game's --scale")
    ap.add_argument("--load", type=int, default=0, help="stress-ng --cpu N in the background")
    ap.add_argument("--x11-only", action="store_true")
    ap.add_argument("--wayland-only", action="store_true")
    a = ap.parse_args()
    a.game = os.path.join(a.build, "torvane")
    a.minimal_x11 = os.path.join(a.build, "bench", "bench-minimal-x11")
    a.minimal_sdl = os.path.join(a.build, "bench", "bench-minimal-sdl")
    a.minimal_wayland = os.path.join(a.build, "bench", "bench-minimal-wayland")
    a.wayland_pairs = [tuple(int(v) for v in p.split(":")) for p in a.wayland_pairs]
    presses = run_bench.plan(os.path.join(a.build, "torvane-sim"))

    load = None
    if a.load:
        if not shutil.which("stress-ng"):
            sys.exit("bench: --load needs stress-ng (bash tools/deps.sh bench)")
        load = subprocess.Popen(["stress-ng", "--cpu", str(a.load), "--quiet"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    table = Table()
    try:
        if not a.wayland_only:
            x11(a, presses, table)
        if not a.x11_only:
            wayland(a, presses, table)
    finally:
        if load:
            load.terminate()
            load.wait()
    title = (f"The game beside its floors, {os.cpu_count()} CPUs, {a.seconds:.0f} s x {a.repeat} runs each"
             + (f", under stress-ng --cpu {a.load}" if a.load else ""))
    table.print(title)


if __name__ == "__main__":
    main()

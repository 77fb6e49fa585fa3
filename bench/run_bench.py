#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Figures for the game on this machine, measured on the real binary under Xvfb.

    run_bench.py [--build DIR] [--seconds 60] [--starts 10]

1. Play: the real game for about a minute, played by a perfect player. The
   runtime's random numbers are never seeded, so every game draws the same
   bulls; torvane-sim plays the same game ahead of time and says after which
   tick Z must be down, and the bench presses Z (xdotool, real key events)
   when the game's tick log shows that tick. Measured: CPU (user + system
   over wall time, from /proc/PID/stat), peak resident memory (VmHWM),
   and each delivered tick's error against the ideal schedule
   start + k * 65536/1193182 s (Timer3: k * 500 ms), computed here from the
   logged start of each timer, not from the game's own deadlines.
2. The same for bench-minimal-sdl, a program that only waits for the same
   deadlines with the same code and presents a 476x261 buffer on each: its
   single timer runs without a restart, so its drift over 1,000 ticks is
   measured directly. The game's timers restart with every bull (a run is at
   most ~45 ticks), so its drift is given as the trend of the error per tick,
   scaled to 1,000 ticks.
3. Start-up: time from spawning the game to its first presented frame, over
   several starts.
4. Scales: the same perfect game at --scale 1 to 4 (--scale-seconds each),
   CPU in the steady state and peak resident memory at each. Only the
   changed rectangles are scaled, so a larger window should cost little more.
   --scales-only measures this part alone.
5. Wayland, in one headless sway (tests/support/sway.py, as root): the same
   perfect game (replayed) at --scale 1 and 2, beside the game through
   SDL's renderer (SDL_VIDEODRIVER=wayland), bench-minimal-wayland (a client
   that writes its own wl_shm buffers: the floor) and bench-minimal-sdl
   (--wayland-seconds each). --wayland-only measures this part alone.
6. A controller: the same perfect game (--scale-seconds) with a game
   controller plugged in, an SDL virtual pad that libvirtual-pad (built with
   the tests) plugs into the game. The game has no device file to wait on
   for a virtual pad and has SDL read it every 16 ms; a real pad is read
   only when it has input, so this is the dearer case. --pad-only measures
   this part alone.

Instrumentation: both programs write TORVANE_TICK_LOG (see
host/tick_log.h) with CLOCK_MONOTONIC times, the clock Python's
time.monotonic_ns() reads. It is off unless that variable is set.
"""

import argparse
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from xserver import Xvfb, XvfbError  # noqa: E402

TICK = 65536 / 1193182
PERIOD = {1: TICK, 2: TICK, 3: 0.5}
STEADY_AFTER = 5.0  # seconds: the steady-state CPU figure leaves out start-up


def start_x(screen="1024x768x24"):
    try:
        return Xvfb(screen=screen)
    except XvfbError as e:
        sys.exit(f"bench: {e}")


class Log:
    """Reads a tick log as it grows."""

    def __init__(self, path):
        self.path, self.pos, self.lines = path, 0, []

    def update(self):
        if os.path.exists(self.path):
            with open(self.path) as f:
                f.seek(self.pos)
                data = f.read()
            complete = data[:data.rfind("\n") + 1]
            self.pos += len(complete)
            self.lines += [l.split() for l in complete.splitlines()]
        return self

    def ticks(self):
        return sum(1 for l in self.lines if l[0] == "tick")

    def present(self):
        return next((int(l[1]) for l in self.lines if l[0] == "present"), None)


def tick_errors(lines):
    """[(timer, k, error in seconds)] against start + k * period, k counted from each start."""
    start, count, out = {}, {}, []
    for l in lines:
        if l[0] == "start":
            start[int(l[1])] = int(l[2]) / 1e9
            count[int(l[1])] = 0
        elif l[0] == "tick":
            t = int(l[1])
            count[t] += 1
            out.append((t, count[t], int(l[2]) / 1e9 - (start[t] + count[t] * PERIOD[t])))
    return out


def spawn(program, env, log_path, args=()):
    env = dict(env, TORVANE_TICK_LOG=log_path)
    t0 = time.monotonic_ns()
    proc = subprocess.Popen([program, *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return proc, t0


CLK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User + system CPU time of a running process, from /proc/PID/stat."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / CLK


def run_seconds(pid):
    """Time on a CPU of all of a running process's threads, to the nanosecond (/proc/PID/task/*/schedstat)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))


def finish(proc):
    """Ends a program with SIGTERM, which SDL turns into a quit."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def plan(sim):
    """After which tick (counting all timers' ticks) to press Z, for a game that lasts ~1,300 ticks."""
    def states(events):
        out = subprocess.run([sim], input=("\n".join(events) + "\n").encode(), capture_output=True).stdout.decode()
        return [json.loads(l) for l in out.splitlines()]

    events, presses = [], []
    while events.count("tick") < 1300:
        st = states(events + ["tick"] * 100)
        k = len(events)
        # The first tick at which the bull is within reach: Z must be down before it.
        m = next(i - k for i in range(k + 1, len(st))
                 if st[i]["vars"]["usiX"][1] - st[i]["vars"]["hitoX"][1] < 70)
        events += ["tick"] * (m - 1)
        presses.append(events.count("tick"))
        events.append("key 90")
        st = states(events + ["tick"] * 100)
        flying = False
        for n, s in enumerate(st[len(events) + 1:], 1):
            if s["timers"] == [False, True, False]:
                flying = True
            if s["ended"] or s["timers"] == [False, False, True]:
                raise SystemExit("bench: the planned game is lost")
            if flying and s["timers"] == [True, False, False]:
                events += ["tick"] * n
                break
    return presses


def play(x, program, seconds, presses, args=(), extra_env=None, started=None):
    """Runs `program` in X for `seconds` of play, pressing Z after the planned ticks. `extra_env` is added to
    its environment; `started(proc)` is called once it runs, before the first press."""
    def focus(proc):
        if started:
            started(proc)
        wid = None
        while wid is None and proc.poll() is None:
            wid = x.windows().get("Torvane")
            time.sleep(0.005)
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], env=x.env)

    return play_in(dict(x.env, **(extra_env or {})), program, seconds, presses, args, focus,
                   lambda: subprocess.run(["xdotool", "key", "z"], env=x.env))


def play_in(env, program, seconds, presses, args, focus, press):
    """Runs `program` for `seconds` of play, pressing Z (`press`) after the planned ticks."""
    with tempfile.TemporaryDirectory() as d:
        log = Log(os.path.join(d, "ticks"))
        proc, t0 = spawn(program, env, log.path, args)
        if presses:
            focus(proc)
        pending = list(presses or [])
        late = 0
        end = t0 / 1e9 + seconds
        # CPU from exec to the end, and in the steady state after start-up.
        steady_at, steady_cpu, steady_run = t0 / 1e9 + STEADY_AFTER, None, None
        while time.monotonic() < end and proc.poll() is None:
            log.update()
            if steady_cpu is None and time.monotonic() >= steady_at:
                steady_at, steady_cpu, steady_run = time.monotonic(), cpu_seconds(proc.pid), run_seconds(proc.pid)
            if pending and log.ticks() >= pending[0]:
                late += log.ticks() > pending[0]
                pending.pop(0)
                press()
            time.sleep(0.002)
        ended_early = proc.poll() is not None
        if ended_early:
            raise SystemExit(f"bench: {program} ended early (status {proc.returncode})")
        now = time.monotonic()
        cpu, run, rss = cpu_seconds(proc.pid), run_seconds(proc.pid), peak_rss_kb(proc.pid)
        finish(proc)
        log.update()
        return dict(cpu=cpu, wall=now - t0 / 1e9, steady_cpu=cpu - steady_cpu, steady_wall=now - steady_at,
                    steady_run=run - steady_run,
                    rss_kb=rss, lines=log.lines, first=(log.present() - t0) / 1e6,
                    late_presses=late, score=len(presses or []) - len(pending))


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))]


def slope(points):
    """Least-squares slope of (k, error) points."""
    n = len(points)
    mk = sum(k for k, _ in points) / n
    me = sum(e for _, e in points) / n
    den = sum((k - mk) ** 2 for k, _ in points)
    return sum((k - mk) * (e - me) for k, e in points) / den if den else 0.0


def row(name, value, unit, target, ok):
    print(f"  {name:<44} {value:>10} {unit:<8} target {target:<14} {'ok' if ok else 'MISSED'}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    ap.add_argument("--game")
    ap.add_argument("--minimal")
    ap.add_argument("--sim")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--starts", type=int, default=10)
    ap.add_argument("--scale-seconds", type=float, default=30)
    ap.add_argument("--scales-only", action="store_true")
    ap.add_argument("--pad-only", action="store_true")
    ap.add_argument("--virtual-pad")
    ap.add_argument("--minimal-wayland")
    ap.add_argument("--wayland-seconds", type=float, default=30)
    ap.add_argument("--wayland-only", action="store_true")
    a = ap.parse_args()
    game = a.game or os.path.join(a.build, "torvane")
    minimal = a.minimal or os.path.join(a.build, "bench", "bench-minimal-sdl")
    sim = a.sim or os.path.join(a.build, "torvane-sim")
    virtual_pad = a.virtual_pad or os.path.join(a.build, "tests", "desktop", "libvirtual-pad.so")

    minimal_wayland = a.minimal_wayland or os.path.join(a.build, "bench", "bench-minimal-wayland")

    presses = plan(sim)
    if a.scales_only:
        scales(game, presses, a.scale_seconds)
        return
    if a.pad_only:
        with_pad(game, minimal, virtual_pad, presses, a.scale_seconds)
        return
    if a.wayland_only:
        wayland(game, minimal, minimal_wayland, presses, a.wayland_seconds)
        return
    x = start_x()
    try:
        g = play(x, game, a.seconds, presses)
        m = play(x, minimal, a.seconds, None)
        starts = []
        for _ in range(a.starts):
            with tempfile.TemporaryDirectory() as d:
                log = Log(os.path.join(d, "ticks"))
                proc, t0 = spawn(game, x.env, log.path)
                deadline = time.monotonic() + 5
                while log.update().present() is None and time.monotonic() < deadline:
                    time.sleep(0.001)
                finish(proc)
                if log.present():
                    starts.append((log.present() - t0) / 1e6)
    finally:
        x.close()

    def timing(run):
        errs = tick_errors(run["lines"])
        ms = [abs(e) * 1000 for _, _, e in errs]
        return errs, statistics.median(ms), percentile(ms, 99), max(ms)

    g_errs, g_med, g_p99, g_max = timing(g)
    m_errs, m_med, m_p99, m_max = timing(m)
    # The minimal program: error at ticks 991..1000 against ticks 1..10.
    m1 = [e for t, k, e in m_errs if t == 1]
    m_drift = (statistics.median(m1[990:1000]) - statistics.median(m1[:10])) * 1000 if len(m1) >= 1000 else float("nan")
    # The game's runs are short (each bull restarts the timers): the median
    # error at each tick number k across all runs, and its trend over k.
    by_k = {}
    for t, k, e in g_errs:
        if t in (1, 2):
            by_k.setdefault(k, []).append(e)
    g_drift = slope([(k, statistics.median(v)) for k, v in by_k.items() if len(v) >= 3]) * 1000 * 1000
    g_cpu = g["steady_cpu"] / g["steady_wall"] * 100
    m_cpu = m["steady_cpu"] / m["steady_wall"] * 100
    g_all = g["cpu"] / g["wall"] * 100
    m_all = m["cpu"] / m["wall"] * 100

    print(f"Torvane benchmark under Xvfb, {os.cpu_count()} CPUs, {a.seconds:.0f} s of play per program")
    print(f"  game: {len(g_errs)} ticks, {g['score']} bulls knocked away"
          f"{', %d Z presses late' % g['late_presses'] if g['late_presses'] else ''}; minimal: {len(m_errs)} ticks")
    print(f"  CPU is user + system time over wall time, from /proc/PID/stat (10 ms granularity);")
    print(f"  'steady' leaves out the first {STEADY_AFTER:.0f} s (start-up), 'all' counts from exec.")
    row("CPU steady, game (share of one core)", f"{g_cpu:.2f}", "%", "<= 1 %", g_cpu <= 1)
    row("CPU time per minute of play, steady, game", f"{g_cpu * 0.6:.2f}", "s/min", "<= 0.6 s/min", g_cpu <= 1)
    row("CPU all, game", f"{g_all:.2f}", "%", "(shown)", True)
    row("CPU steady, minimal SDL program", f"{m_cpu:.2f}", "%", "(yardstick)", True)
    row("CPU all, minimal SDL program", f"{m_all:.2f}", "%", "(yardstick)", True)
    ratio = g_cpu / m_cpu if m_cpu else float("inf")
    row("CPU ratio game / minimal", f"{ratio:.2f}", "x", "<= 1.5 x", ratio <= 1.5)
    row("tick error median, game", f"{g_med:.3f}", "ms", "<= 0.2 ms", g_med <= 0.2)
    row("tick error 99th percentile, game", f"{g_p99:.3f}", "ms", "<= 2 ms", g_p99 <= 2)
    row("tick error max, game", f"{g_max:.3f}", "ms", "(shown)", True)
    row("tick error median, minimal", f"{m_med:.3f}", "ms", "(yardstick)", True)
    row("tick error 99th percentile, minimal", f"{m_p99:.3f}", "ms", "(yardstick)", True)
    row("drift over 1,000 ticks, minimal (measured)", f"{m_drift:.3f}", "ms", "<= 1 ms", abs(m_drift) <= 1)
    row("drift per 1,000 ticks, game (error trend)", f"{g_drift:.3f}", "ms", "<= 1 ms", abs(g_drift) <= 1)
    med_start = statistics.median(starts) if starts else float("nan")
    row(f"start to first frame, median of {len(starts)}", f"{med_start:.1f}", "ms", "<= 100 ms", med_start <= 100)
    row("start to first frame, worst", f"{max(starts):.1f}" if starts else "nan", "ms", "(shown)", True)
    row("start to first frame, the played game", f"{g['first']:.1f}", "ms", "<= 100 ms", g["first"] <= 100)
    row("peak resident memory, game", f"{g['rss_kb'] / 1024:.1f}", "MB", "<= 20 MB", g["rss_kb"] <= 20 * 1024)
    row("peak resident memory, minimal", f"{m['rss_kb'] / 1024:.1f}", "MB", "(yardstick)", True)
    scales(game, presses, a.scale_seconds)
    with_pad(game, minimal, virtual_pad, presses, a.scale_seconds)
    wayland(game, minimal, minimal_wayland, presses, a.wayland_seconds)


def scales(game, presses, seconds):
    """The game at --scale 1 to 4: steady CPU and peak memory at each."""
    x = start_x("2000x1200x24")  # room for 4 x 476 by 4 x 261
    runs = {}
    try:
        for n in range(1, 5):
            runs[n] = play(x, game, seconds, presses, ("--scale", str(n)))
    finally:
        x.close()
    print(f"The game at each scale under Xvfb, {seconds:.0f} s of play each; CPU leaves out the first {STEADY_AFTER:.0f} s")
    cpu = {n: r["steady_cpu"] / r["steady_wall"] * 100 for n, r in runs.items()}
    for n, r in runs.items():
        row(f"CPU steady at --scale {n} ({476 * n}x{261 * n})", f"{cpu[n]:.2f}", "%", "(shown)", True)
        row(f"peak resident memory at --scale {n}", f"{r['rss_kb'] / 1024:.1f}", "MB", "(shown)", True)
    ratio = cpu[3] / cpu[1] if cpu[1] else float("inf")
    row("CPU at --scale 3 / at --scale 1", f"{ratio:.2f}", "x", "<= 1.5 x", ratio <= 1.5)
    memory = runs[3]["rss_kb"] / runs[1]["rss_kb"]
    row("peak memory at --scale 3 / at --scale 1", f"{memory:.2f}", "x", "<= 1.5 x", memory <= 1.5)


def wayland(game, minimal_sdl, minimal_wayland, presses, seconds):
    """On Wayland (a headless sway, no GPU): the game, the game through SDL's renderer, the lean SDL program and
    a client that writes its own wl_shm buffers, at --scale 1 and 2: steady CPU and peak memory."""
    from sway import Sway, SwayError, unavailable
    why = unavailable()
    if why:
        print(f"Wayland: not measured ({why})")
        return
    try:
        compositor = Sway(floating=True)
    except SwayError as e:
        print(f"Wayland: not measured ({e})")
        return
    # The perfect game as a recording that the game replays: the same Z on the
    # same ticks for the game and the game through SDL, with no key injected.
    # (Each wtype press is a new virtual keyboard with a new keymap, and SDL
    # 2.26 on Wayland crashes in xkb_state_update_mask over that now and then.)
    runs = {}
    with tempfile.TemporaryDirectory() as d:
        replay = os.path.join(d, "perfect.replay")
        with open(replay, "w") as f:
            f.write("# torvane replay 1\n")
            ticks = 0
            for p in presses:
                f.write("tick\n" * (p - ticks) + "key 90\n")
                ticks = p
        try:
            through_sdl = dict(compositor.env, SDL_VIDEODRIVER="wayland")
            for n in (1, 2):
                args = ("--scale", str(n), "--replay", replay)
                runs[("game", n)] = play_in(compositor.env, game, seconds, None, args, None, None)
                runs[("sdl", n)] = play_in(through_sdl, game, seconds, None, args, None, None)
                runs[("floor", n)] = play_in(compositor.env, minimal_wayland, seconds, None, args[:2], None, None)
            runs[("lean", 1)] = play_in(through_sdl, minimal_sdl, seconds, None, (), None, None)
        finally:
            compositor.close()

    cpu = {k: r["steady_run"] / r["steady_wall"] * 100 for k, r in runs.items()}
    mb = {k: r["rss_kb"] / 1024 for k, r in runs.items()}
    print(f"On Wayland (headless sway, software rendering, no GPU), {seconds:.0f} s of play each; CPU is time on a CPU")
    print(f"  (/proc/PID/task/*/schedstat) over wall time, leaving out the first {STEADY_AFTER:.0f} s")
    names = {"game": "the game (shared memory)", "sdl": "the game through SDL's renderer",
             "floor": "minimal wl_shm client (the floor)", "lean": "lean SDL program (bench-minimal-sdl)"}
    for (what, n), r in runs.items():
        row(f"CPU, {names[what]}, --scale {n}", f"{cpu[(what, n)]:.2f}", "%", "(shown)", True)
        row(f"peak memory, {names[what]}, --scale {n}", f"{mb[(what, n)]:.1f}", "MB", "(shown)", True)
    for n in (1, 2):
        ratio = cpu[("game", n)] / cpu[("floor", n)] if cpu[("floor", n)] else float("inf")
        row(f"CPU game / floor at --scale {n}", f"{ratio:.2f}", "x", "<= 2 x", ratio <= 2)
    row("peak memory, game at --scale 1", f"{mb[('game', 1)]:.1f}", "MB", "<= 20 MB", mb[("game", 1)] <= 20)
    ratio = cpu[("game", 2)] / cpu[("game", 1)] if cpu[("game", 1)] else float("inf")
    row("CPU game at --scale 2 / at --scale 1", f"{ratio:.2f}", "x", "<= 1.5 x", ratio <= 1.5)
    memory = mb[("game", 2)] / mb[("game", 1)]
    row("peak memory game at --scale 2 / at --scale 1", f"{memory:.2f}", "x", "(shown)", True)


def with_pad(game, minimal, virtual_pad, presses, seconds):
    """The perfect game with a controller plugged in, beside the game without one and the minimal program."""
    if not os.path.exists(virtual_pad):
        print(f"The game with a controller: skipped, no {virtual_pad} (build with -DBUILD_TESTING=ON)")
        return
    x = start_x()
    try:
        with tempfile.TemporaryDirectory() as d:
            commands = os.path.join(d, "in")
            os.mkfifo(commands)

            def plug_in(proc):
                # The library opens its end once the game has started its controllers.
                deadline = time.monotonic() + 10
                while True:
                    try:
                        fd = os.open(commands, os.O_WRONLY | os.O_NONBLOCK)
                        break
                    except OSError:
                        if proc.poll() is not None or time.monotonic() > deadline:
                            raise SystemExit("bench: the virtual pad did not start in the game")
                        time.sleep(0.005)
                os.write(fd, b"attach 0\n")
                os.close(fd)

            padded = play(x, game, seconds, presses, extra_env={"LD_PRELOAD": virtual_pad, "TORVANE_VIRTUAL_PAD": d},
                          started=plug_in)
            with open(os.path.join(d, "out")) as f:
                answer = f.read().strip()
            if answer != "ok attach 0":
                raise SystemExit(f"bench: the virtual pad answered {answer!r}")
        plain = play(x, game, seconds, presses)
        m = play(x, minimal, seconds, None)
    finally:
        x.close()
    cpu = {name: r["steady_cpu"] / r["steady_wall"] * 100 for name, r in
           (("pad", padded), ("plain", plain), ("minimal", m))}
    print(f"The game with a controller plugged in under Xvfb, {seconds:.0f} s of play; CPU leaves out the first "
          f"{STEADY_AFTER:.0f} s")
    row("CPU steady, game with a controller", f"{cpu['pad']:.2f}", "%", "(shown)", True)
    row("CPU steady, game without one", f"{cpu['plain']:.2f}", "%", "(shown)", True)
    row("CPU steady, minimal SDL program", f"{cpu['minimal']:.2f}", "%", "(yardstick)", True)
    print("  (a virtual pad has no device file to wait on and is read every 16 ms; a real pad wakes the game only")
    print("  when it has input, so these are the dearer figures)")
    ratio = cpu["pad"] / cpu["minimal"] if cpu["minimal"] else float("inf")
    row("CPU ratio game with a controller / minimal", f"{ratio:.2f}", "x", "(shown)", True)
    ratio = cpu["pad"] / cpu["plain"] if cpu["plain"] else float("inf")
    row("CPU ratio game with a controller / without", f"{ratio:.2f}", "x", "(shown)", True)
    row("peak resident memory, game with a controller", f"{padded['rss_kb'] / 1024:.1f}", "MB", "<= 20 MB",
        padded["rss_kb"] <= 20 * 1024)


if __name__ == "__main__":
    main()

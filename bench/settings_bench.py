#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What reading the player's settings and best scores costs at start-up,
measured on the real binary under Xvfb.

    settings_bench.py --game build/torvane [--starts 30]

The game is started again and again, taking turns: with --no-settings (no
file read), and with a settings file of every setting and a few lines of a
newer version's, beside a full table of best scores. Measured: the time
from spawning the game to its first presented frame (the tick log's
"present" line, on CLOCK_MONOTONIC, which time.monotonic_ns() reads). The
medians are printed side by side with their difference; the aim is within
5 % of the start without settings.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from xserver import Xvfb, XvfbError  # noqa: E402

SETTINGS = """# Torvane's settings
scale = 1
fullscreen = no
window = 476x261 at 10,10
monitor = screen
punch = Z Space key:X
pause-when-unfocused = yes
from-a-newer-version = 1 2 3
"""


def first_frame_ms(game, env, args):
    """Spawns the game, waits for its first frame, ends it; the time in milliseconds."""
    with tempfile.TemporaryDirectory() as d:
        log = os.path.join(d, "ticks")
        t0 = time.monotonic_ns()
        proc = subprocess.Popen([game, *args], env=dict(env, TORVANE_TICK_LOG=log), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                if os.path.exists(log):
                    with open(log) as f:
                        for line in f:
                            w = line.split()
                            if len(w) == 2 and w[0] == "present":
                                return (int(w[1]) - t0) / 1e6
                time.sleep(0.001)
            sys.exit("bench: no first frame within 20 s")
        finally:
            proc.kill()
            proc.wait()


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--game", required=True)
    p.add_argument("--starts", type=int, default=30)
    a = p.parse_args()
    try:
        x = Xvfb(screen="1024x768x24")
    except XvfbError as e:
        sys.exit(f"bench: {e}")
    home = tempfile.mkdtemp(prefix="torvane-bench-home.")
    try:
        env = dict(os.environ, DISPLAY=x.display, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_STATE_HOME=os.path.join(home, "state"))
        for folder, name, text in (("config", "settings", SETTINGS),
                                   ("state", "scores", "# best\n" + "".join(f"{9 - i} 2027-01-0{i + 1}\n"
                                                                             for i in range(9)) + "0 2027-01-10\n")):
            os.makedirs(os.path.join(home, folder, "torvane"))
            with open(os.path.join(home, folder, "torvane", name), "w") as f:
                f.write(text)
        first_frame_ms(a.game, env, ["--no-settings"])  # the libraries into the page cache
        without, with_file = [], []
        for _ in range(a.starts):
            without.append(first_frame_ms(a.game, env, ["--no-settings"]))
            with_file.append(first_frame_ms(a.game, env, []))
    finally:
        x.close()
        subprocess.run(["rm", "-rf", home])
    m0, m1 = statistics.median(without), statistics.median(with_file)
    change = (m1 - m0) / m0 * 100
    print(f"Start to first frame under Xvfb, median of {a.starts} starts each, taking turns")
    print(f"  {'without settings (--no-settings)':<42} {m0:8.2f} ms")
    print(f"  {'with a settings file and a table of scores':<42} {m1:8.2f} ms")
    verdict = "ok" if change <= 5 else "OVER"
    print(f"  {'difference':<42} {change:+8.2f} %   (aim: within 5 %)  {verdict}")


if __name__ == "__main__":
    main()

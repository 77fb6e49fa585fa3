#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the golden scripts and records their traces with torvane-sim.

Run from the repository root after a build:  tests/core/golden/make_golden.py build/torvane-sim
Only re-record a trace when a change of the game's behaviour is intended,
and read the difference first.
"""
import json
import pathlib
import subprocess
import sys

sim = sys.argv[1] if len(sys.argv) > 1 else "build/torvane-sim"
here = pathlib.Path(__file__).parent


def run(lines):
    out = subprocess.run([sim], input="".join(l + "\n" for l in lines), capture_output=True, text=True, check=True)
    return [json.loads(l) for l in out.stdout.splitlines()]


def player(press_below, bulls, max_lines=3000):
    """Presses Z once the bull is closer than press_below, for the first bulls."""
    lines = []
    state = run(lines)[-1]
    while not state["ended"] and len(lines) < max_lines:
        v = state["vars"]
        reach = v["usiX"][1] - v["hitoX"][1]
        if state["timers"][0] and v["punch"][1] == 0 and reach < press_below and v["score"][1] < bulls:
            lines.append("key 90")
        else:
            lines.append("tick")
        state = run(lines)[-1]
    return lines


scripts = {
    "no_keys": ["tick"] * 60,
    "early_punch": ["key 90"] + ["tick"] * 60,
    "good_player": player(75, 12),
}
for name, lines in scripts.items():
    (here / f"{name}.script").write_text("".join(l + "\n" for l in lines))
    trace = subprocess.run([sim], stdin=open(here / f"{name}.script"), capture_output=True, text=True, check=True)
    (here / f"{name}.trace").write_text(trace.stdout)
    print(name, len(lines), "lines")

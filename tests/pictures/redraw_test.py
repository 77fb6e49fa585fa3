#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The drawing program still draws the committed pictures: runs
tools/draw_frames/draw_frames.py into a temporary folder and compares every
PNG file it writes with the one in assets/, byte for byte. Every picture in
assets/ must come out of it, so a picture and its source cannot drift apart.

    redraw_test.py SOURCE_DIR
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testkit import Failure, check, run  # noqa: E402


def redraw(root):
    root = os.path.abspath(root)
    assets = os.path.join(root, "assets")
    with tempfile.TemporaryDirectory() as out:
        r = subprocess.run([sys.executable, os.path.join(root, "tools", "draw_frames", "draw_frames.py"),
                            "--out", out, "--no-sheet"], capture_output=True, text=True)
        check(r.returncode == 0, f"draw_frames.py exited {r.returncode}:\n{r.stdout}{r.stderr}")
        drawn = sorted(f for f in os.listdir(out) if f.endswith(".png"))
        committed = sorted(f for f in os.listdir(assets) if f.endswith(".png"))
        faults = []
        for name in sorted(set(drawn) | set(committed)):
            if name not in drawn:
                faults.append(f"{name}: in assets/ but the drawing program does not draw it")
            elif name not in committed:
                faults.append(f"{name}: drawn but not committed in assets/")
            else:
                with open(os.path.join(out, name), "rb") as a, open(os.path.join(assets, name), "rb") as b:
                    new, old = a.read(), b.read()
                if new != old:
                    faults.append(f"{name}: drawn {len(new)} bytes that differ from the committed {len(old)}")
    if faults:
        raise Failure("the pictures and their drawing program disagree "
                      "(redraw with python3 tools/draw_frames/draw_frames.py and look at docs/frames.png):\n  " +
                      "\n  ".join(faults))
    print(f"{len(drawn)} pictures drawn as committed")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} SOURCE_DIR")
    run(lambda: redraw(sys.argv[1]))

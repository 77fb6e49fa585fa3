#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the game's pictures: the bull's five frames (usi1..usi5), the
karateka's eight (hito1..hito8) and the bull icon, into assets/, and the
contact sheet docs/frames.png.

    python3 tools/draw_frames/draw_frames.py

The pictures are flat colours with black rims, built from shapes and a few
hand-set pixel rows.  The bull's turns are usi2 rotated here, never drawn
again.  The sheet's labels need ImageMagick's convert; --no-sheet skips it."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bull  # noqa: E402
import icon  # noqa: E402
import karateka  # noqa: E402
from raster import Canvas, opaque_rows, rotated_cw, scaled_rows, write_png  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
WINDOW = (255, 182, 85)


def frames():
    """The thirteen frames, by name, in the order the game numbers them."""
    usi1 = bull.draw_bull(front_lifted=True)
    usi2 = bull.draw_bull(front_lifted=False)
    usi3 = rotated_cw(usi2)
    usi4 = rotated_cw(usi3)
    usi5 = rotated_cw(usi4)
    out = [("usi1", usi1), ("usi2", usi2), ("usi3", usi3), ("usi4", usi4), ("usi5", usi5)]
    out += [("hito%d" % n, karateka.draw(n)) for n in range(1, 9)]
    return out


def check(name, c, allowed):
    """Stop before writing a picture that strays from its palette."""
    extra = c.colours() - allowed
    if extra:
        raise SystemExit("%s: colours outside its palette: %s" % (name, sorted(extra)))


def sheet(pictures, icon_rows, path):
    """Every frame and the icon at 4x on the window's orange, labelled."""
    k, pad, label = 4, 16, 28
    cols = 5
    tiles = [(name, opaque_rows(c)) for name, c in pictures] + [("icon", icon_rows)]
    cell_w = 64 * k + pad
    cell_h = 64 * k + pad + label
    rows_n = (len(tiles) + cols - 1) // cols
    board = Canvas(cols * cell_w + pad, rows_n * cell_h + pad, WINDOW)
    labels = []
    for i, (name, rows) in enumerate(tiles):
        ox = pad + (i % cols) * cell_w
        oy = pad + (i // cols) * cell_h
        big = scaled_rows(rows, k)
        # The icon is half the size: centre it in its cell.
        dx = (64 * k - len(big[0])) // 2
        dy = (64 * k - len(big)) // 2
        for y, row in enumerate(big):
            for x, (r, g, b, a) in enumerate(row):
                if a:
                    board.px[oy + dy + y][ox + dx + x] = (r, g, b)
        if name == "icon":
            text = "icon"
        else:
            stem = name.rstrip("0123456789")
            text = "%s(%s)" % (stem, name[len(stem):])
        labels.append((text, ox, oy + 64 * k + 4))
    convert = shutil.which("convert")
    if convert is None:
        raise SystemExit("the contact sheet needs ImageMagick's convert (or pass --no-sheet)")
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "board.png")
        write_png(raw, opaque_rows(board))
        cmd = [convert, raw, "-font", "DejaVu-Sans-Mono", "-pointsize", "20", "-fill", "black"]
        for text, x, y in labels:
            cmd += ["-annotate", "+%d+%d" % (x, y + 18), text]
        cmd += ["-define", "png:color-type=2", path]
        subprocess.run(cmd, check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "assets"), help="where the PNG files go")
    ap.add_argument("--sheet", default=os.path.join(ROOT, "docs", "frames.png"), help="the contact sheet")
    ap.add_argument("--no-sheet", action="store_true", help="skip the contact sheet")
    args = ap.parse_args()

    pictures = frames()
    for name, c in pictures:
        check(name, c, bull.PALETTE if name.startswith("usi") else karateka.palette(name))
    os.makedirs(args.out, exist_ok=True)
    for name, c in pictures:
        write_png(os.path.join(args.out, name + ".png"), opaque_rows(c))
    icon_rows = icon.draw()
    write_png(os.path.join(args.out, "icon.png"), icon_rows)
    if not args.no_sheet:
        os.makedirs(os.path.dirname(args.sheet), exist_ok=True)
        sheet(pictures, icon_rows, args.sheet)


if __name__ == "__main__":
    main()

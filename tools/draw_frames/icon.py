# SPDX-License-Identifier: MIT
"""The bull icon, 32x32 with a transparency mask, in the 16 standard
colours: a maroon bull from the side, facing left like the one in the game.
At this size every pixel counts, so it is set by hand, row by row."""

PALETTE = {
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
}

# . clear  K black rim  M maroon hide  Y yellow horn and hooves
# W white eye  O olive nostril
KEY = {
    ".": (0, 0, 0, 0),
    "K": (0, 0, 0, 255),
    "M": (128, 0, 0, 255),
    "Y": (255, 255, 0, 255),
    "W": (255, 255, 255, 255),
    "O": (128, 128, 0, 255),
}

ART = [
    "..KKKKKK..................KKKK..",
    ".KYYYYYYK................KMMMMK.",
    "..KKKKYYYK...............KKKKMMK",
    "......KYYK..................KMMK",
    "......KYYYK...KKKKKKKKK.....KMMK",
    "......KYYYK.KKMMMMMMMMMKKK.KMMK.",
    ".....KYYYYKKMMMMMMMMMMMMMMKKMMK.",
    "...KKKYYYYKMMMMMMMMMMMMMMMMMMMK.",
    "..KMMKYYYYYKMMMMMMMMMMMMMMMMMMK.",
    ".KMMMMKKKKKKMMMMMMMMMMMMMMMMMMMK",
    ".KMMMMMMMMMKMMMMMMMMMMMMMMMMMMMK",
    "KMMMMMMMKKKMMMMMMMMMMMMMMMMMMMMK",
    "KMMKKKKKWWKKMMMMMMMMMMMMMMMMMMMK",
    "KMKWWWWWWWKKMMMMMMMMMMMMMMMMMMMK",
    "KMKWKWWKKKMKMMMMMMMMMMMMMMMMMMMK",
    "KMMKKKKMMMMKMMMMMMMMMMMMMMMMMMMK",
    "KMMMMMMMMMMKMMMMMMMMMMMMMMMMMMMK",
    "KOOMMMMMMMMKMMMMMMMMMMMMMMMMMMMK",
    "KOOMMMMMMMKMMMMMMMMMMMMMMMMMMMK.",
    "KMMMMMMMMKMMMMMMMMMMMMMMMMMMMMK.",
    "KKMMMMMMKMMMMMMMMMMMMMMMMMMMMK..",
    ".KKKKKKKMMMMMMMMMMMMMMMMMMMMKK..",
    "....KMMMMMMMKKKKKKKKKMMMMMMK....",
    "....KMMMMMMMK.......KMMMMMMK....",
    "....KMMMMMMMK.......KMMMMMMK....",
    "....KMMMMMMMK.......KMMMMMMK....",
    "....KMMMMMMMK.......KKKKKKKK....",
    "....KMMMMMMMK.......KYYYKYYK....",
    "....KKKKKKKKK.......KYYYKYYK....",
    "....KYYYYYYYK.......KKKKKKKK....",
    "....KYYYKYYYK...................",
    "....KKKKKKKKK...................",
]


def draw():
    """The icon as rows of (r, g, b, a); clear pixels are black with alpha 0."""
    assert len(ART) == 32 and all(len(row) == 32 for row in ART)
    return [[KEY[ch] for ch in row] for row in ART]

# SPDX-License-Identifier: MIT
"""The charging bull.  It faces left, towards the karateka: the square snout
is the left edge of the picture, the rump the right edge, and whichever hoof
is planted stands on the bottom row."""

from raster import Canvas, BLACK, blob, ellipse, line, polygon, rect, stroke

BACKGROUND = (255, 181, 82)
BROWN = (107, 33, 0)
GOLD = (255, 222, 0)
YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)
OLIVE = (132, 132, 0)
PALETTE = {BACKGROUND, BLACK, BROWN, GOLD, YELLOW, WHITE, OLIVE}

GROUND = 63
# How far a lifted hoof is off the ground.
LIFT = 5


def _hoof(c, left, sole, width=11, height=5, lean=0):
    """A yellow hoof standing on the row `sole`, split by its cleft; `lean`
    shifts its top along a slanting leg."""
    top = sole - height + 1
    pts = [(left + 1 + lean, top), (left + width - 1 + lean, top),
           (left + width, sole + 1), (left, sole + 1)]
    c.part(polygon(pts), YELLOW, open_bottom=True)
    mid = left + width // 2
    c.paint(line(mid + lean, top + 1, mid, sole - 1), BLACK)


def _front_leg(c, lifted):
    if lifted:
        # Flung forward at the gallop, the hoof off the ground.
        leg = blob([(17, 40), (30, 41), (24, 50), (15.5, 55.5), (6, 55.5), (9, 49)], 2)
        c.part(leg, BROWN)
        _hoof(c, 4, GROUND - LIFT, lean=2)
    else:
        leg = blob([(16, 40), (30, 41), (28, 50), (27, 59.5), (18, 59.5), (17, 50)], 2)
        c.part(leg, BROWN)
        _hoof(c, 17, GROUND)


def _back_leg(c, lifted):
    if lifted:
        # Kicked out behind.
        leg = blob([(42, 40), (57, 38), (62, 46), (63.5, 55.5), (54, 55.5), (49, 48)], 2)
        c.part(leg, BROWN)
        _hoof(c, 52, GROUND - LIFT, lean=-2)
    else:
        # Planted, driving him on.
        leg = blob([(43, 40), (58, 38), (57, 49), (56, 59.5), (47, 59.5), (46, 50)], 2)
        c.part(leg, BROWN)
        _hoof(c, 46, GROUND)


def _body(c):
    # A great hump over the shoulders, a dip behind it, a round rump.
    c.part(blob([(10, 26), (18, 15), (30, 10.5), (40, 13), (47, 17), (55, 16.5),
                 (62, 19), (67, 27), (67, 38), (63, 48), (55, 50), (47, 46.5), (40, 48.5),
                 (30, 50.5), (18, 49), (11, 40)], 3), BROWN)


def _tail(c, curl):
    """A short tail flicked up off the rump, ending in a tassel; it swings
    from one stride to the next."""
    if curl == 0:
        pts = [(59.0, 22.0, 1.5), (61.0, 16.5, 1.4), (59.5, 11.5, 1.3), (56.5, 10.0, 1.2)]
        tassel = [(57.5, 8.0), (56.0, 12.5), (52.0, 11.5), (53.0, 8.5)]
    else:
        pts = [(59.0, 22.0, 1.5), (62.0, 17.0, 1.4), (62.0, 11.5, 1.3), (59.5, 8.5, 1.2)]
        tassel = [(60.5, 6.0), (60.0, 10.5), (55.5, 10.5), (56.0, 6.5)]
    c.part(stroke(pts) | blob(tassel, 1), BROWN)


def _head(c):
    # The ear sticks out behind the horn.
    c.part(blob([(22, 23), (31, 20.5), (33, 23), (24, 28)], 2), BROWN)
    skull = blob([(3, 27), (10, 21), (20, 20), (27, 26), (27, 38), (22, 46), (10, 48.5), (3, 46)], 3)
    # The square muzzle: its front is column 0 from row 29 to row 45.
    muzzle = rect(0, 29, 8, 45)
    c.part(skull | muzzle, BROWN)
    # The mouth, a grim line along the lower muzzle.
    c.paint(line(1, 42, 7, 42) | line(8, 41, 10, 40), BLACK)


def _horn(c):
    # Rising from the crown behind the eye, curving up, the tip hooked forward.
    horn = stroke([(19.0, 25.0, 4.6), (19.5, 16.0, 3.7), (18.0, 9.5, 2.9),
                   (14.5, 5.2, 2.3), (10.0, 3.6, 1.6), (6.0, 4.2, 0.7)])
    c.part(horn, GOLD)


def _eye(c):
    # Slanted down towards the snout: an angry glare.
    c.part(polygon([(5.5, 31.5), (16.5, 26.5), (17.5, 31.5), (9, 34.5)]), WHITE)
    c.paint(rect(9, 30, 10, 32), BLACK)
    # The heavy brow over it.
    c.paint(line(5, 30, 16, 25) | line(6, 30, 17, 25), BLACK)


def _nostril(c):
    c.part(ellipse(3.8, 37.5, 2.4, 2.4), OLIVE)


def draw_bull(front_lifted):
    """usi1 lifts the front leg, usi2 the back leg."""
    c = Canvas(64, 64, BACKGROUND)
    _front_leg(c, front_lifted)
    _back_leg(c, not front_lifted)
    _body(c)
    _tail(c, 0 if front_lifted else 1)
    _head(c)
    _horn(c)
    _eye(c)
    _nostril(c)
    return c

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


def _hoof(c, left, sole, width=10, height=5):
    """A yellow hoof standing on the row `sole`, split by its cleft."""
    pts = [(left + 1, sole - height + 1), (left + width - 1, sole - height + 1),
           (left + width, sole + 1), (left, sole + 1)]
    c.part(polygon(pts), YELLOW, open_bottom=True)
    mid = left + width // 2
    c.paint(line(mid, sole - height + 2, mid, sole - 1), BLACK)


def _front_leg(c, lifted):
    if lifted:
        # Thrown forward at a gallop, the hoof off the ground.
        leg = blob([(16, 40), (30, 41), (27, 49), (20, 55.5), (12, 55.5), (12, 50)], 2)
        c.part(leg, BROWN)
        _hoof(c, 9, GROUND - LIFT, width=11)
    else:
        leg = blob([(16, 40), (30, 41), (28, 50), (27, 59.5), (18, 59.5), (17, 50)], 2)
        c.part(leg, BROWN)
        _hoof(c, 17, GROUND, width=11)


def _back_leg(c, lifted):
    if lifted:
        # Kicked out behind.
        leg = blob([(43, 40), (58, 38), (61, 47), (61.5, 55.5), (53, 55.5), (50, 49)], 2)
        c.part(leg, BROWN)
        _hoof(c, 52, GROUND - LIFT, width=11)
    else:
        leg = blob([(43, 40), (58, 38), (57, 49), (56, 59.5), (47, 59.5), (46, 50)], 2)
        c.part(leg, BROWN)
        _hoof(c, 46, GROUND, width=11)


def _body(c):
    # A great hump over the shoulders, the back sloping down to a round rump.
    c.part(blob([(10, 26), (18, 16), (30, 11), (42, 13), (52, 16.5), (60, 19),
                 (66.5, 26), (67, 38), (63, 48), (55, 50), (47, 46.5), (40, 48.5),
                 (30, 50.5), (18, 49), (11, 40)], 3), BROWN)


def _tail(c, curl):
    if curl == 0:
        pts = [(58.5, 24.5, 1.5), (61.0, 19.0, 1.5), (60.5, 13.5, 1.4), (57.0, 11.5, 1.5)]
    else:
        pts = [(58.5, 24.5, 1.5), (62.0, 19.5, 1.5), (62.0, 13.5, 1.4), (59.5, 10.0, 1.5)]
    c.part(stroke(pts), BROWN)
    end = pts[-1]
    c.part(ellipse(end[0] - 0.5, end[1], 2.6, 2.2), BROWN)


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

# SPDX-License-Identifier: MIT
"""The karateka: bald, big-headed, in a white jacket and trousers with a black
belt, barefoot.  He faces right, towards the bull.  hito1..hito3 stand on the
bottom row; hito4..hito6 are the same man thrown through the air, smaller in
each frame; hito7 and hito8 are the spark and the star he vanishes into."""

import math

from raster import Canvas, BLACK, blob, ellipse, line, polygon, stroke

BACKGROUND = (255, 181, 82)
SKIN = (255, 222, 173)
WHITE = (255, 255, 255)
MOUTH = (181, 33, 0)
YELLOW = (255, 255, 0)

GROUND = 63


def palette(name):
    """The colours a karateka frame may use."""
    if name in ("hito7", "hito8"):
        return {BACKGROUND, BLACK, YELLOW}
    if name == "hito2":
        return {BACKGROUND, BLACK, SKIN, WHITE, MOUTH}
    return {BACKGROUND, BLACK, SKIN, WHITE}


class Pose:
    """Maps the figure's own coordinates (him standing, head 28 pixels across)
    onto the picture: scaled, turned by `angle` radians clockwise about
    `pivot`, and moved so the pivot lands on `at`."""

    def __init__(self, scale=1.0, angle=0.0, pivot=(0.0, 0.0), at=None):
        self.s = scale
        self.angle = angle
        self.pivot = pivot
        self.at = at if at is not None else pivot
        self.cos = math.cos(angle)
        self.sin = math.sin(angle)

    @property
    def upright(self):
        return self.s == 1.0 and self.angle == 0.0 and self.pivot == self.at

    def p(self, x, y):
        dx = (x - self.pivot[0]) * self.s
        dy = (y - self.pivot[1]) * self.s
        return (self.at[0] + dx * self.cos - dy * self.sin,
                self.at[1] + dx * self.sin + dy * self.cos)

    def pts(self, points):
        return [self.p(x, y) for x, y in points]

    def blob(self, points, iterations=3):
        return blob(self.pts(points), iterations)

    def polygon(self, points):
        return polygon(self.pts(points))

    def stroke(self, points):
        return stroke([self.p(x, y) + (max(r * self.s, 0.5),) for x, y, r in points])

    def ellipse(self, cx, cy, rx, ry, angle=0.0):
        x, y = self.p(cx, cy)
        return ellipse(x, y, max(rx * self.s, 0.6), max(ry * self.s, 0.6), angle + self.angle)

    def pixel(self, x, y):
        """The picture pixel under the centre of figure pixel (x, y)."""
        px, py = self.p(x + 0.5, y + 0.5)
        return int(math.floor(px)), int(math.floor(py))

    def line(self, x0, y0, x1, y1):
        a = self.pixel(x0, y0)
        b = self.pixel(x1, y1)
        return line(a[0], a[1], b[0], b[1])


# ---------------------------------------------------------------- parts

def head(c, P, cx, cy, r, face):
    """The bald head, the ear on its back half, the face on its front half."""
    c.part(P.ellipse(cx, cy, r, r), SKIN)
    # The ear: a little cup just behind the middle of the head.
    ear = P.ellipse(cx - 6.5, cy + 1.5, 2.6, 3.6)
    c.part(ear, SKIN)
    if P.upright:
        # Open at the front where it meets the cheek, with a fold inside.
        c.paint({(x, y) for x, y in ear if x >= int(cx - 5)}, SKIN)
        c.paint(P.line(int(cx - 6), int(cy + 1), int(cx - 6), int(cy + 2)), BLACK)
    else:
        c.paint(P.line(int(cx - 6), int(cy + 1), int(cx - 6), int(cy + 2)), BLACK)
    ex = int(cx)
    ey = int(cy)
    # Two short upright strokes for eyes.
    if face == "daze":
        # Thrown: screwed-up eyes, little crosses.
        for x in (ex + 4, ex + 9):
            c.paint(P.line(x - 1, ey - 4, x + 1, ey - 2) | P.line(x - 1, ey - 2, x + 1, ey - 4), BLACK)
    else:
        for x in (ex + 4, ex + 9):
            c.paint(P.line(x, ey - 5, x, ey - 2), BLACK)
            c.paint(P.line(x + 1, ey - 5, x + 1, ey - 2), BLACK)
    if face == "line":
        c.paint(P.line(ex + 3, ey + 7, ex + 8, ey + 7), BLACK)
    elif face == "small":
        c.part(P.ellipse(ex + 7.0, ey + 7.5, 1.6, 1.6), SKIN)
    elif face == "open":
        # The shout: a wide open mouth, dark red inside.
        c.part(P.blob([(ex + 1, ey + 3.5), (ex + 10, ey + 3.5), (ex + 8.5, ey + 9), (ex + 2.5, ey + 9)], 2), MOUTH)
    elif face == "daze":
        # A gasp.
        c.part(P.ellipse(ex + 7.5, ey + 7.5, 2.4, 2.4), SKIN)


def sleeve(c, P, points):
    c.part(P.stroke(points), WHITE)


def fist(c, P, x0, y0, x1, y1, knuckles="front"):
    """A clenched fist filling figure pixels x0..x1, y0..y1."""
    c.part(P.blob([(x0, y0), (x1 + 1, y0), (x1 + 1, y1 + 1), (x0, y1 + 1)], 1), SKIN)
    # The curled fingers.
    if knuckles == "front":
        # The thumb folded across the fingers.
        c.paint(P.line(x0 + 2, (y0 + y1) // 2 + 1, x1 - 2, (y0 + y1) // 2 + 1), BLACK)
        c.paint(P.line(x1 - 1, y0 + 2, x1 - 1, y0 + 2), BLACK)
    elif knuckles == "side":
        c.paint(P.line(x1 - 2, y0 + 2, x1 - 1, y0 + 2), BLACK)


def leg(c, P, points):
    c.part(P.blob(points, 2), WHITE)


def foot(c, P, points):
    c.part(P.polygon(points), SKIN, open_bottom=P.upright)


def jacket(c, P, points, open_chest):
    c.part(P.blob(points, 2), WHITE)
    if open_chest:
        c.part(P.polygon(open_chest), SKIN)


def belt(c, P, top, left, right, knot_x):
    """The black belt round the waist, knotted at the front, ends hanging."""
    c.paint(P.polygon([(left, top), (right, top), (right, top + 3), (left, top + 3)]), BLACK)
    c.paint(P.ellipse(knot_x + 0.5, top + 1.5, 2.2, 2.2), BLACK)
    c.paint(P.stroke([(knot_x + 0.5, top + 3, 1.0), (knot_x - 1.5, top + 9, 0.9)]), BLACK)
    c.paint(P.stroke([(knot_x + 1.5, top + 3, 1.0), (knot_x + 3.5, top + 8, 0.9)]), BLACK)


# ---------------------------------------------------------------- frames

def bare_foot(c, P, heel, toes):
    """A bare foot pointing right, its sole on the bottom row; heel and toes
    are its outermost columns."""
    w = toes - heel
    foot(c, P, [(heel, 59), (heel + 2, 57.5), (heel + w * 0.55, 57.5), (toes - 2, 60),
                (toes + 1, 61), (toes + 1, 64), (heel, 64)])
    # The toes.
    c.paint(P.line(toes - 2, 61, toes - 2, 62), BLACK)


TORSO = [(17, 28), (39, 28), (40.5, 36), (39, 46.5), (19, 46.5), (16, 37)]
OPEN_CHEST = [(21.5, 26), (35.5, 26), (28.5, 38.5)]


def ready(c):
    """hito1: on guard, fists at chin and belly, jacket open at the chest."""
    P = Pose()
    # Legs apart: the back foot out at the left, the front one planted ahead.
    bare_foot(c, P, 5, 16)
    bare_foot(c, P, 39, 49)
    leg(c, P, [(19, 43), (31, 43), (19.5, 59.5), (8, 59.5)])
    leg(c, P, [(26, 43), (38, 43), (46, 59.5), (36, 59.5)])
    # The rear arm, bent, its fist held in at the belly.
    sleeve(c, P, [(20.5, 31, 4.0), (17.5, 37.5, 3.8), (21.5, 38.5, 3.4)])
    jacket(c, P, TORSO, OPEN_CHEST)
    belt(c, P, 42, 17, 40, 37)
    fist(c, P, 22, 35, 28, 40, knuckles="side")
    # The lead arm, elbow down, fist raised at chin height.
    sleeve(c, P, [(36.5, 31, 3.8), (41, 38.5, 3.7)])
    sleeve(c, P, [(41, 38.5, 3.7), (43.5, 31.5, 3.3)])
    head(c, P, 29.0, 14.0, 14.0, "line")
    fist(c, P, 40, 23, 46, 29)


def wide_stance(c, P):
    bare_foot(c, P, 8, 17)
    bare_foot(c, P, 38, 48)
    leg(c, P, [(20, 43), (31, 43), (22, 59.5), (11, 59.5)])
    leg(c, P, [(26, 43), (38, 43), (45, 59.5), (35, 59.5)])


def punch(c):
    """hito2: the lead fist shot straight out at the bull, shouting."""
    P = Pose()
    wide_stance(c, P)
    # The rear fist snapped back to the hip.
    sleeve(c, P, [(21, 31, 4.0), (14.5, 38, 3.8), (18.5, 41, 3.4)])
    jacket(c, P, TORSO, OPEN_CHEST)
    belt(c, P, 42, 17, 40, 37)
    fist(c, P, 17, 37, 23, 42, knuckles="side")
    head(c, P, 29.0, 14.0, 14.0, "open")
    # The lead arm straight out at shoulder height; the fist ends the picture.
    sleeve(c, P, [(34, 34.5, 4.0), (49, 34.5, 3.8)])
    c.part(P.polygon([(48, 32), (56, 32), (56, 37), (48, 37)]), SKIN)
    # Knuckles square on to the target: the fist's front is a straight edge.
    c.part(polygon([(55, 30), (64, 30), (64, 39), (55, 39), (54, 37.5), (54, 31.5)]), SKIN)
    for y in (32, 34, 36):
        c.paint(line(60, y, 62, y), BLACK)
    c.paint(line(55, 35, 57, 35), BLACK)


def pulled_back(c):
    """hito3: the fist drawn back to the chin, jacket closed."""
    P = Pose()
    wide_stance(c, P)
    sleeve(c, P, [(21, 31, 4.0), (14.5, 38, 3.8), (18.5, 41, 3.4)])
    jacket(c, P, TORSO, None)
    # The closed jacket: the right side crossed over the left.
    c.paint(P.line(24, 28, 33, 41), BLACK)
    belt(c, P, 42, 17, 40, 37)
    fist(c, P, 17, 37, 23, 42, knuckles="side")
    sleeve(c, P, [(35.5, 31, 3.8), (39.5, 38.5, 3.7)])
    sleeve(c, P, [(39.5, 38.5, 3.7), (41.5, 31.5, 3.3)])
    head(c, P, 29.0, 14.0, 14.0, "small")
    fist(c, P, 38, 23, 44, 29)


def flung(c, P):
    """The karateka knocked off his feet: the lead arm thrown up, the other
    flailing, legs kicking.  Drawn in his own upright coordinates; the pose
    tips and shrinks him."""
    # Legs kicking up in front of him, the soles to the sky.
    foot(c, P, [(46, 54), (51, 50), (55, 52), (56, 58), (51, 61)])
    leg(c, P, [(19, 41), (31, 43), (48, 52), (51, 59), (41, 60), (24, 50)])
    foot(c, P, [(52, 33), (56, 27), (60, 30), (61, 36), (56, 40)])
    leg(c, P, [(27, 40), (38, 39), (54, 32), (57, 40), (40, 49)])
    # The rear arm flailing out behind.
    sleeve(c, P, [(20, 31, 4.0), (12, 35, 3.8), (6, 31, 3.4)])
    fist(c, P, 0, 26, 6, 32, knuckles="none")
    jacket(c, P, TORSO, OPEN_CHEST)
    belt(c, P, 42, 17, 40, 37)
    head(c, P, 29.0, 14.0, 14.0, "daze")
    # The lead arm thrown up past his face.
    sleeve(c, P, [(36, 31, 3.8), (44, 25, 3.7)])
    sleeve(c, P, [(44, 25, 3.7), (48, 16, 3.3)])
    fist(c, P, 45, 8, 51, 14, knuckles="none")


def laid_out(c, P):
    """Nearly gone: stretched out flat, legs together and trailing, arms
    thrown wide.  In his own upright coordinates, like flung()."""
    foot(c, P, [(36, 60), (40, 56), (45, 57), (46, 64), (38, 66)])
    leg(c, P, [(19, 42), (38, 42), (44, 61), (34, 64), (20, 52)])
    # Arms thrown out to either side of him.
    sleeve(c, P, [(20, 31, 4.0), (8, 30, 3.6)])
    fist(c, P, 1, 27, 7, 33, knuckles="none")
    jacket(c, P, TORSO, OPEN_CHEST)
    belt(c, P, 42, 17, 40, 37)
    head(c, P, 29.0, 14.0, 14.0, "daze")
    sleeve(c, P, [(37, 31, 3.8), (50, 31, 3.6)])
    fist(c, P, 50, 28, 56, 34, knuckles="none")


def spark(c):
    """hito7: the man gone in a flash, a small ragged yellow spark."""
    art = [
        ".........#.........",
        "........#Y#........",
        "........#Y#........",
        ".......#YY#........",
        "...#...#YYY#..#....",
        "....#.#YYYY###Y#...",
        ".....#YYYYYYYY#....",
        "....##YYYYYYYY##...",
        ".###YYYYYYYYYYYY###",
        "#YYYYYYYYYYYYYYYY#.",
        ".##YYYYYYYYYYYY##..",
        "...###YYYYYYYY#....",
        ".....#YYYYYYYY#....",
        "....#YY#YYYY#YY#...",
        "....#Y#.#YYY###Y#..",
        ".....#...#YY#..#...",
        ".........#YY#......",
        "..........#Y#......",
        "..........#Y#......",
        "...........#.......",
    ]
    assert len(art) == 20 and all(len(row) == 19 for row in art)
    c.rows(22, 22, art, {"#": BLACK, "Y": YELLOW})


def star(c, cx=31, cy=33, reach=12, pinch=0.62):
    """hito8: a clean four-pointed star, its sides curving in between the
    points; with its rim it is 2 * reach + 3 pixels across."""
    def inside(x, y):
        u = abs(x - cx) / (reach + 0.5)
        v = abs(y - cy) / (reach + 0.5)
        return u ** pinch + v ** pinch <= 1.0

    shape = {(x, y) for y in range(cy - reach, cy + reach + 1)
             for x in range(cx - reach, cx + reach + 1) if inside(x, y)}
    # The points run out to a single yellow pixel.
    shape |= {(cx, y) for y in range(cy - reach, cy + reach + 1)}
    shape |= {(x, cy) for x in range(cx - reach, cx + reach + 1)}
    c.ringed(shape, YELLOW)


def draw(n):
    c = Canvas(64, 64, BACKGROUND)
    if n == 1:
        ready(c)
    elif n == 2:
        punch(c)
    elif n == 3:
        pulled_back(c)
    elif n == 4:
        flung(c, Pose(scale=23 / 28, angle=-0.55, pivot=(30, 36), at=(31, 36)))
    elif n == 5:
        flung(c, Pose(scale=15 / 28, angle=-0.79, pivot=(30, 36), at=(32, 32)))
    elif n == 6:
        laid_out(c, Pose(scale=11 / 28, angle=-1.45, pivot=(30, 36), at=(32, 33)))
    elif n == 7:
        spark(c)
    elif n == 8:
        star(c)
    return c

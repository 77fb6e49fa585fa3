# SPDX-License-Identifier: MIT
"""A tiny raster kit for the frame pictures: shapes are sets of pixels, a
part is a shape painted in one flat colour with a one-pixel black rim, and
a canvas writes itself out as a PNG with nothing but zlib and struct."""

import math
import struct
import zlib

BLACK = (0, 0, 0)


# ---------------------------------------------------------------- shapes
# Coordinates are continuous: pixel (x, y) covers [x, x+1) x [y, y+1) and
# belongs to a shape when its centre (x+0.5, y+0.5) is inside.

def _pixels(x0, y0, x1, y1, inside):
    out = set()
    for y in range(int(math.floor(y0)) - 1, int(math.ceil(y1)) + 1):
        for x in range(int(math.floor(x0)) - 1, int(math.ceil(x1)) + 1):
            if inside(x + 0.5, y + 0.5):
                out.add((x, y))
    return out


def rect(x0, y0, x1, y1):
    """Whole pixels, corners inclusive."""
    return {(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)}


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)
    r = max(rx, ry)

    def inside(px, py):
        dx, dy = px - cx, py - cy
        u = dx * c + dy * s
        v = -dx * s + dy * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0

    return _pixels(cx - r, cy - r, cx + r, cy + r, inside)


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def chaikin(points, iterations=3):
    """Round off the corners of a closed outline."""
    for _ in range(iterations):
        out = []
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            out.append((0.75 * ax + 0.25 * bx, 0.75 * ay + 0.25 * by))
            out.append((0.25 * ax + 0.75 * bx, 0.25 * ay + 0.75 * by))
        points = out
    return points


def blob(points, iterations=3):
    """A closed outline with its corners rounded off."""
    return polygon(chaikin(points, iterations))


def polygon(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(px, py):
        hit = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > py) != (by > py):
                t = (py - ay) / (by - ay)
                if px < ax + t * (bx - ax):
                    hit = not hit
        return hit

    return _pixels(min(xs), min(ys), max(xs), max(ys), inside)


def _seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    qx, qy = ax + t * dx, ay + t * dy
    return math.hypot(px - qx, py - qy), t


def stroke(points):
    """A tapering brush stroke through (x, y, radius) points."""
    out = set()
    for (ax, ay, ar), (bx, by, br) in zip(points, points[1:]):
        r = max(ar, br)

        def inside(px, py, ax=ax, ay=ay, bx=bx, by=by, ar=ar, br=br):
            d, t = _seg_dist(px, py, ax, ay, bx, by)
            return d <= ar + (br - ar) * t

        out |= _pixels(min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r, inside)
    return out


def limb(a, b, r):
    return stroke([(a[0], a[1], r), (b[0], b[1], r)])


def line(x0, y0, x1, y1):
    """A one-pixel Bresenham line between whole pixels."""
    out = set()
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx = 1 if x0 < x1 else -1
    sy = 1 if y0 < y1 else -1
    err = dx + dy
    while True:
        out.add((x0, y0))
        if x0 == x1 and y0 == y1:
            return out
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def shifted(shape, dx, dy):
    return {(x + dx, y + dy) for x, y in shape}


def mirrored_x(shape, axis2):
    """Mirror about the column line x = axis2 / 2 (whole pixels)."""
    return {(axis2 - x, y) for x, y in shape}


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.background = background
        self.px = [[background] * width for _ in range(height)]

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def paint(self, shape, colour):
        for x, y in shape:
            if self.inside(x, y):
                self.px[y][x] = colour

    def part(self, shape, fill, rim=BLACK, open_bottom=False):
        """Paint a shape in its fill colour with a black rim on every pixel
        that has a side neighbour outside the shape.  An open bottom leaves
        the lower edge unrimmed, for a sole or a hoof standing on the ground."""
        sides = ((1, 0), (-1, 0), (0, -1)) if open_bottom else ((1, 0), (-1, 0), (0, 1), (0, -1))
        for x, y in shape:
            if not self.inside(x, y):
                continue
            edge = any((x + dx, y + dy) not in shape for dx, dy in sides)
            self.px[y][x] = rim if edge else fill

    def ringed(self, shape, fill, rim=BLACK):
        """Paint a shape in its fill colour and ring it, outside, with a
        one-pixel black rim: thin points keep their colour to the tip."""
        ring = {(x + dx, y + dy) for x, y in shape
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))} - shape
        self.paint(ring, rim)
        self.paint(shape, fill)

    def rows(self, x0, y0, art, key):
        """Paste hand-set pixel rows; characters missing from key are left alone."""
        for j, row in enumerate(art):
            for i, ch in enumerate(row):
                if ch in key and self.inside(x0 + i, y0 + j):
                    self.px[y0 + j][x0 + i] = key[ch]

    def get(self, x, y):
        return self.px[y][x]

    def copy(self):
        c = Canvas(self.width, self.height, self.background)
        c.px = [row[:] for row in self.px]
        return c

    def figure(self):
        return {(x, y) for y in range(self.height) for x in range(self.width)
                if self.px[y][x] != self.background}

    def bbox(self):
        f = self.figure()
        xs = [p[0] for p in f]
        ys = [p[1] for p in f]
        return min(xs), min(ys), max(xs), max(ys)

    def colours(self):
        return {c for row in self.px for c in row}


def rotated_cw(canvas):
    """The canvas turned a quarter turn clockwise, pixel for pixel."""
    n = canvas.width
    assert canvas.height == n
    out = Canvas(n, n, canvas.background)
    for y in range(n):
        for x in range(n):
            out.px[y][x] = canvas.px[n - 1 - x][y]
    return out


# ---------------------------------------------------------------- PNG

def write_png(path, rows):
    """rows: list of lists of (r, g, b, a)."""
    height = len(rows)
    width = len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def opaque_rows(canvas):
    return [[(r, g, b, 255) for (r, g, b) in row] for row in canvas.px]


def scaled_rows(rows, k):
    out = []
    for row in rows:
        wide = [p for p in row for _ in range(k)]
        for _ in range(k):
            out.append(list(wide))
    return out

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Makes the game's pictures in assets/pictures/ (digits, icons, tool-box bitmap); rerun: python3 assets/tools/make_pictures.py
"""Writes every picture from code so that a rerun reproduces the same bytes.

Standard library only. Outputs: digit0..9.xpm (36x64), digit0..9@2x.xpm
(72x128), zndr-16/32/48/64/128/256.xpm, zndr.svg, vlver-32.xpm, vlver-16.xpm,
vlver-toolbox.bmp.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "pictures"))

# Standard 16-colour palette.
BLACK = (0x00, 0x00, 0x00)
MAROON = (0x80, 0x00, 0x00)
GREEN = (0x00, 0x80, 0x00)
OLIVE = (0x80, 0x80, 0x00)
NAVY = (0x00, 0x00, 0x80)
PURPLE = (0x80, 0x00, 0x80)
TEAL = (0x00, 0x80, 0x80)
SILVER = (0xC0, 0xC0, 0xC0)
GRAY = (0x80, 0x80, 0x80)
RED = (0xFF, 0x00, 0x00)
LIME = (0x00, 0xFF, 0x00)
YELLOW = (0xFF, 0xFF, 0x00)
BLUE = (0x00, 0x00, 0xFF)
FUCHSIA = (0xFF, 0x00, 0xFF)
AQUA = (0x00, 0xFF, 0xFF)
WHITE = (0xFF, 0xFF, 0xFF)
NONE = None  # transparent pixel

# XPM pixel keys: printable, never '"' or '\\'.
KEYS = " .#+@$%&*=-;>,')!~^/(_:<[]{}|0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"


def hexcol(c):
    return "None" if c is None else "#%02X%02X%02X" % c


def write_xpm(name, pixels):
    """pixels: list of rows of RGB tuples (or None). Colours keyed by first use."""
    h = len(pixels)
    w = len(pixels[0])
    order = []
    seen = set()
    for row in pixels:
        assert len(row) == w
        for c in row:
            if c not in seen:
                seen.add(c)
                order.append(c)
    cpp = 1 if len(order) <= len(KEYS) else 2
    assert len(order) <= len(KEYS) ** cpp
    if cpp == 1:
        keys = {c: KEYS[i] for i, c in enumerate(order)}
    else:
        keys = {c: KEYS[i // len(KEYS)] + KEYS[i % len(KEYS)] for i, c in enumerate(order)}
    ident = os.path.splitext(name)[0].replace("-", "_").replace("@", "_")
    lines = ["/* XPM */", "static const char *const %s[] = {" % ident]
    body = ['"%d %d %d %d"' % (w, h, len(order), cpp)]
    body += ['"%s c %s"' % (keys[c], hexcol(c)) for c in order]
    body += ['"%s"' % "".join(keys[c] for c in row) for row in pixels]
    lines.append(",\n".join(body))
    lines.append("};")
    with open(os.path.join(OUT, name), "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_bmp24(name, pixels):
    """Windows BMP, BITMAPINFOHEADER, 24 bpp, bottom-up rows padded to 4 bytes."""
    h = len(pixels)
    w = len(pixels[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        data += line
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(head + info + data)


def grid(w, h, c):
    return [[c] * w for _ in range(h)]


# ---------------------------------------------------------------- digits

LIT = (0xFF, 0x8C, 0x08)
LIT_EDGE_LIGHT = (0xBD, 0x6B, 0x00)
LIT_EDGE_DARK = (0x7B, 0x42, 0x00)
UNLIT_EDGE_LIGHT = (0x18, 0x10, 0x00)
UNLIT_EDGE_DARK = (0x08, 0x08, 0x00)

# Bars in 1x pixel units, continuous coordinates (pixel x covers [x, x+1)):
# (horizontal?, centre line, start tip, end tip). Half thickness is 2.5, so a
# bar is 5 px thick and its tips are 45-degree points.
BARS = {
    "a": (True, 7.5, 4.0, 33.0),    # rows 5..9
    "g": (True, 32.5, 4.0, 33.0),   # rows 30..34
    "d": (True, 57.5, 4.0, 33.0),   # rows 55..59
    "f": (False, 3.5, 8.0, 32.0),   # columns 1..5, rows 8..31
    "e": (False, 3.5, 33.0, 57.0),  # columns 1..5, rows 33..56
    "b": (False, 33.5, 8.0, 32.0),  # columns 31..35
    "c": (False, 33.5, 33.0, 57.0),
}
HALF = 2.5
LIT_BARS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"]


def in_bar(bar, x, y, s):
    horiz, centre, t0, t1 = bar
    px, py = x + 0.5, y + 0.5
    along, across = (px, py) if horiz else (py, px)
    d = abs(across - centre * s)
    return d <= HALF * s and along >= t0 * s + d and along <= t1 * s - d


def digit_pixels(digit, s):
    w, h = 36 * s, 64 * s
    img = grid(w, h, BLACK)
    edge = s  # shading depth in pixels: 1 at 1x, 2 at 2x
    for name, bar in BARS.items():
        lit = name in LIT_BARS[digit]
        inner, light, dark = (LIT, LIT_EDGE_LIGHT, LIT_EDGE_DARK) if lit else (BLACK, UNLIT_EDGE_LIGHT, UNLIT_EDGE_DARK)
        horiz, centre, t0, t1 = bar
        across = range(int((centre - HALF) * s), int((centre + HALF) * s) + 1)
        along = range(int(t0 * s), int(t1 * s) + 1)
        ys, xs = (across, along) if horiz else (along, across)
        for y in ys:
            for x in xs:
                if not in_bar(bar, x, y, s):
                    continue
                # Edge pixels take the light shade when the bar's outside lies
                # up or to the left of them, the dark one otherwise.
                score = 0
                outside = False
                for dy in range(-edge, edge + 1):
                    for dx in range(-edge, edge + 1):
                        if (dx or dy) and not in_bar(bar, x + dx, y + dy, s):
                            outside = True
                            score += dx + dy
                img[y][x] = (light if score < 0 else dark) if outside else inner
    return img


CENTRES = {"a": (18, 7), "g": (18, 32), "d": (18, 57), "f": (3, 19), "b": (33, 19), "e": (3, 45), "c": (33, 45)}


def check_digit(digit, s, img):
    for name, (x, y) in CENTRES.items():
        if s == 2:
            x, y = 2 * x + 1, 2 * y + 1
        want = LIT if name in LIT_BARS[digit] else BLACK
        assert img[y][x] == want, (digit, s, name, img[y][x])


# ------------------------------------------------------- game icon (pixel art)

def stamp(img, x0, y0, rows, colour):
    for dy, row in enumerate(rows):
        for dx, ch in enumerate(row):
            if ch == "X":
                img[y0 + dy][x0 + dx] = colour


def rounded_outline(img, x0, y0, x1, y1, r, colour):
    """One-pixel outline of a rounded rectangle covering pixels x0..x1, y0..y1."""
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x + 0.5, x0 + r), x1 + 1 - r)
        cy = min(max(y + 0.5, y0 + r), y1 + 1 - r)
        return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if inside(x, y) and not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                img[y][x] = colour
    return inside


FONT7 = {
    "C": [".XXX", "X...", "X...", "X...", "X...", "X...", ".XXX"],
    "l": ["X"] * 7,
    "i": ["X", ".", "X", "X", "X", "X", "X"],
    "c": ["...", "...", ".XX", "X..", "X..", "X..", ".XX"],
    "k": ["X..", "X..", "X.X", "XX.", "XX.", "X.X", "X.X"],
}
FONT5 = {
    "C": ["XXX", "X..", "X..", "X..", "XXX"],
    "l": ["X"] * 5,
    "i": ["X", ".", "X", "X", "X"],
    "c": ["..", "..", "XX", "X.", "XX"],
    "k": ["X..", "X.X", "XX.", "X.X", "X.X"],
}
WORD = [("C", BLUE), ("l", RED), ("i", RED), ("c", MAROON), ("k", BLACK)]


def write_word(img, x, y, font):
    for ch, colour in WORD:
        stamp(img, x, y, font[ch], colour)
        x += len(font[ch][0]) + 1


def zndr32():
    img = grid(32, 32, TEAL)
    rounded_outline(img, 5, 3, 25, 30, 5.0, SILVER)
    for y in range(0, 12):  # cord and the line between the buttons
        img[y][15] = SILVER
    for x in range(6, 25):
        img[12][x] = SILVER
    write_word(img, 7, 16, FONT7)
    return img


def zndr16():
    img = grid(16, 16, TEAL)
    rounded_outline(img, 2, 1, 13, 15, 3.0, SILVER)
    for y in range(0, 6):
        img[y][7] = SILVER
    for x in range(3, 13):
        img[6][x] = SILVER
    write_word(img, 1, 8, FONT5)
    return img


# ------------------------------------------------ game icon (vector, large sizes)

def ellipse_arc(cx, cy, rx, ry, a0, a1, n=24):
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + rx * math.cos(a), cy - ry * math.sin(a)))
    return pts


# Drawing in a 32-unit square, painted in order: (colour, stroke width, polyline).
MOUSE = (5.5, 3.5, 26.5, 30.5, 6.0)  # rounded body: x0, y0, x1, y1, corner radius
STROKES = [
    (SILVER, 1.2, [(16.0, 0.0), (16.0, 12.5)]),
    (SILVER, 1.2, [(5.5, 12.5), (26.5, 12.5)]),
    (BLUE, 1.6, ellipse_arc(6.6, 19.5, 3.2, 4.0, 50, 310)),
    (RED, 1.4, [(11.6, 15.0), (11.6, 23.5)]),
    (RED, 1.4, [(14.0, 18.3), (14.0, 23.5)]),
    (RED, 1.8, [(14.0, 15.9), (14.0, 15.9)]),
    (MAROON, 1.5, ellipse_arc(18.6, 21.0, 2.4, 2.5, 50, 310)),
    (BLACK, 1.4, [(23.0, 15.0), (23.0, 23.5)]),
    (BLACK, 1.4, [(26.6, 18.2), (23.2, 21.2)]),
    (BLACK, 1.4, [(24.4, 20.3), (27.0, 23.5)]),
]


def seg_dist(px, py, a, b):
    ax, ay = a
    bx, by = b
    vx, vy = bx - ax, by - ay
    ll = vx * vx + vy * vy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / ll))
    dx, dy = px - (ax + t * vx), py - (ay + t * vy)
    return math.hypot(dx, dy)


def mouse_ring_dist(px, py):
    x0, y0, x1, y1, r = MOUSE
    cx = min(max(px, x0 + r), x1 - r)
    cy = min(max(py, y0 + r), y1 - r)
    if x0 + r <= px <= x1 - r or y0 + r <= py <= y1 - r:
        # straight part: distance to the nearest side
        inside = x0 <= px <= x1 and y0 <= py <= y1
        d = min(abs(px - x0), abs(px - x1), abs(py - y0), abs(py - y1))
        return d if inside else max(x0 - px, px - x1, y0 - py, py - y1, 0.0)
    return abs(math.hypot(px - cx, py - cy) - r)


def zndr_vector(size, ss=4):
    k = 32.0 / size
    img = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    px = (x + (sx + 0.5) / ss) * k
                    py = (y + (sy + 0.5) / ss) * k
                    c = TEAL
                    if mouse_ring_dist(px, py) <= 0.6:
                        c = SILVER
                    for colour, width, pts in STROKES:
                        if any(seg_dist(px, py, pts[i], pts[min(i + 1, len(pts) - 1)]) <= width / 2
                               for i in range(max(1, len(pts) - 1))):
                            c = colour
                    for i in range(3):
                        acc[i] += c[i]
            n = ss * ss
            row.append(tuple((v + n // 2) // n for v in acc))
        img.append(row)
    return img


def zndr_svg():
    x0, y0, x1, y1, r = MOUSE
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 32 32">',
           '  <rect x="0" y="0" width="32" height="32" fill="%s" stroke="none"/>' % hexcol(TEAL),
           '  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" ry="%g" fill="none" stroke="%s" stroke-width="1.2"/>'
           % (x0, y0, x1 - x0, y1 - y0, r, r, hexcol(SILVER))]
    for colour, width, pts in STROKES:
        if len(pts) == 2 and pts[0] == pts[1]:
            out.append('  <circle cx="%g" cy="%g" r="%g" fill="%s" stroke="none"/>' % (pts[0][0], pts[0][1], width / 2, hexcol(colour)))
            continue
        p = " ".join("%.3f,%.3f" % q for q in pts)
        out.append('  <polyline points="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round" '
                   'stroke-linejoin="round"/>' % (p, hexcol(colour), width))
    out.append("</svg>")
    with open(os.path.join(OUT, "zndr.svg"), "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(out) + "\n")


# ------------------------------------------------------------ control's icon

def in_poly(poly, px, py):
    inside = False
    n = len(poly)
    for i in range(n):
        (ax, ay), (bx, by) = poly[i], poly[(i + 1) % n]
        if (ay > py) != (by > py):
            if px < ax + (py - ay) * (bx - ax) / (by - ay):
                inside = not inside
    return inside


def fill_bolt(img, poly, colour, shade):
    h, w = len(img), len(img[0])
    mask = [[in_poly(poly, x + 0.5, y + 0.5) for x in range(w)] for y in range(h)]
    for y in range(h):
        for x in range(w):
            if mask[y][x]:
                right_open = x + 1 >= w or not mask[y][x + 1]
                img[y][x] = shade if (shade and right_open) else colour
    return mask


BOLT32 = [(19, 3), (28, 3), (19, 12), (24, 12), (6, 29), (13, 16), (8, 16)]
# Small bolt as row spans (y: first x, last x), shared by the 16 px icon and
# the tool-box bitmap: a polygon this small rasterises into stray pixels.
BOLT_SMALL = {1: (8, 13), 2: (7, 12), 3: (6, 11), 4: (5, 10), 5: (4, 11), 6: (3, 10), 7: (6, 9),
              8: (5, 8), 9: (4, 7), 10: (4, 6), 11: (3, 5), 12: (3, 4), 13: (2, 3)}


def fill_spans(img, spans, colour, shade):
    h, w = len(img), len(img[0])
    mask = [[False] * w for _ in range(h)]
    for y, (x0, x1) in spans.items():
        for x in range(x0, x1 + 1):
            mask[y][x] = True
            img[y][x] = shade if (shade and x == x1) else colour
    return mask


def vlver32():
    img = grid(32, 32, BLACK)
    for i in range(32):
        for t in range(2):
            img[t][i] = SILVER
            img[i][t] = SILVER
    for i in range(32):
        for t in range(2):
            if i >= t:  # the gray edges start where the silver corner ends
                img[31 - t][i] = GRAY
                img[i][31 - t] = GRAY
    img[31][0] = SILVER
    img[0][31] = SILVER
    fill_bolt(img, BOLT32, YELLOW, OLIVE)
    for d in range(-2, 3):
        img[25][25 + d] = LIME
        img[25 + d][25] = LIME
    return img


def vlver16():
    img = grid(16, 16, NONE)
    mask = fill_spans(img, BOLT_SMALL, YELLOW, None)
    for y in range(16):
        for x in range(16):
            if not mask[y][x] and any(0 <= y + dy < 16 and 0 <= x + dx < 16 and mask[y + dy][x + dx]
                                      for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                img[y][x] = BLACK
    return img


def toolbox():
    img = grid(16, 15, BLACK)
    for x in range(16):
        img[0][x] = SILVER
    for y in range(15):
        img[y][0] = SILVER
        img[y][15] = GRAY
    img[0][15] = GRAY
    fill_spans(img, BOLT_SMALL, YELLOW, OLIVE)
    for x, y in ((12, 10), (11, 11), (12, 11), (13, 11), (12, 12)):
        img[y][x] = LIME
    return img


def palette_only(img):
    pal = {BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA,
           WHITE, NONE}
    assert all(c in pal for row in img for c in row)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for s, suffix in ((1, ""), (2, "@2x")):
        for d in range(10):
            img = digit_pixels(d, s)
            check_digit(d, s, img)
            write_xpm("digit%d%s.xpm" % (d, suffix), img)
    write_xpm("zndr-16.xpm", palette_only(zndr16()))
    write_xpm("zndr-32.xpm", palette_only(zndr32()))
    for size in (48, 64, 128, 256):
        write_xpm("zndr-%d.xpm" % size, zndr_vector(size))
    zndr_svg()
    write_xpm("vlver-32.xpm", palette_only(vlver32()))
    write_xpm("vlver-16.xpm", palette_only(vlver16()))
    write_bmp24("vlver-toolbox.bmp", palette_only(toolbox()))


if __name__ == "__main__":
    main()

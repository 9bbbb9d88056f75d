#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game at 2x scale: its size, and digit pictures drawn at full resolution, not blown up."""

import os
import subprocess
import sys

from installkit import check, main
from harness import (BARS, CLIENT_HEIGHT, CLIENT_WIDTH, DIGIT_BARS, LIT, SLOTS, UNLIT, Session,
                     TestFailure, hexcolour, wait_until)

SCALE = 2
DIGIT_W, DIGIT_H = 36, 64
BAR_B_ROW = BARS["b"][1]   # a row across the lit vertical bars
BAR_B_CENTRE = BARS["b"][0]


class Crop:
    """A rectangle of a screenshot as rows of (r, g, b)."""

    def __init__(self, rows):
        self.rows = rows
        self.height = len(rows)
        self.width = len(rows[0])

    @classmethod
    def of(cls, image, left, top, width, height):
        return cls([[image.pixel(left + x, top + y) for x in range(width)] for y in range(height)])

    def pixel(self, x, y):
        return self.rows[y][x]

    def nearest_upscale(self, factor):
        return Crop([[row[x // factor] for x in range(self.width * factor)]
                     for row in self.rows for _ in range(factor)])

    def colours(self):
        return {rgb for row in self.rows for rgb in row}


def edge_run(row, start, end):
    """Pixels strictly between the last ground pixel and the first lit one, scanning right."""
    x = start
    while x < end and row[x] != UNLIT:
        x += 1
    while x < end and row[x] == UNLIT:
        x += 1
    run = []
    while x < end and row[x] != LIT:
        run.append(row[x])
        x += 1
    check(x < end, "no lit pixel found across the bar")
    return run


def sharp_edge(row_1x, row_nx, factor, palette):
    """Across the bar the rim is at most factor times as wide as at 1x and shows only colours of
    the 1x picture: a smoothed picture widens the rim with blended colours."""
    centre = BAR_B_CENTRE
    rim_1x = edge_run(row_1x, centre - 8, centre + 1)
    rim_nx = edge_run(row_nx, (centre - 8) * factor, (centre + 1) * factor)
    ok = len(rim_nx) <= factor * len(rim_1x) and all(rgb in palette for rgb in rim_nx)
    return ok, f"rim {[hexcolour(c) for c in rim_1x]} at 1x, {[hexcolour(c) for c in rim_nx]} at {factor}x"


def partly_lit_blocks(crop, factor):
    """Aligned factor x factor blocks that are partly lit: a blown-up picture has none, as each
    of its blocks is one 1x pixel."""
    count = 0
    for by in range(0, crop.height, factor):
        for bx in range(0, crop.width, factor):
            lit = {crop.pixel(bx + i, by + j) == LIT for i in range(factor) for j in range(factor)}
            count += len(lit) == 2
    return count


# A lit outline with steps finer than one 1x pixel at the bars' ends and corners.
MIN_FINE_BLOCKS = 8


def linear_upscale_row(row, factor):
    out = []
    for x in range(len(row) * factor):
        pos = min(max((x + 0.5) / factor - 0.5, 0), len(row) - 1)
        left = int(pos)
        right = min(left + 1, len(row) - 1)
        t = pos - left
        out.append(tuple(round(a * (1 - t) + b * t) for a, b in zip(row[left], row[right])))
    return out


def first_black_row(image, x, y0, y1):
    for y in range(y0, y1):
        if all(image.pixel(x + dx, y) == UNLIT for dx in (0, 100, 300, 700)):
            return y
    raise TestFailure("no black panel row found in the window")


def scale_2x(opts):
    """Guards the 2x window size and the sharpness of the digit pictures at 2x."""
    with Session(opts, "scale-1x") as s:
        image = s.screenshot()
        left, top = s.to_root(*SLOTS["C3"])
        digit_1x = Crop.of(image, left, top, DIGIT_W, DIGIT_H)

    with Session(opts, "scale-2x", env={"QT_SCALE_FACTOR": str(SCALE)}, start=False) as s:
        s.program_log = os.path.join(s.tmp, "zndr.log")
        s.program = s.spawn([os.path.join(opts.bin, "zndr")], env=s.program_env(), cwd=s.tmp,
                            stdout=open(s.program_log, "wb"), stderr=subprocess.STDOUT)
        s.window = s.find_window("^Zandor$", timeout=20)
        x, y, w, h = s.window_geometry(s.window)
        check(w == CLIENT_WIDTH * SCALE, f"window width {w} at 2x, expected {CLIENT_WIDTH * SCALE}")

        def painted():
            image = s.screenshot()
            top = first_black_row(image, x, y, y + h)
            origin = (x, top)
            slot = lambda name: (origin[0] + SLOTS[name][0] * SCALE, origin[1] + SLOTS[name][1] * SCALE)
            try:
                digits = [read_digit_scaled(image, *slot(n)) for n in ("C1", "C2", "C3", "T1", "T2")]
            except TestFailure:
                return None
            return (image, origin, slot, digits) if digits == [0, 0, 0, 1, 0] else None

        image, origin, slot, digits = wait_until(painted, 10, what="the digits drawn at 2x")
        client_h = y + h - origin[1]
        print(f"window {w} x {h} at {x},{y}; client area from {origin}, {w} x {client_h}")
        check(client_h == CLIENT_HEIGHT * SCALE,
              f"client area height {client_h} at 2x, expected {CLIENT_HEIGHT * SCALE}")
        # The left panel ends where it does at 1x, counted in 2x pixels; the right one goes on.
        for cx, cy, black in [(0, 0, True), (735, 161, True), (0, 162, False), (735, 163, False),
                               (736, 162, True)]:
            rgb = image.pixel(origin[0] + cx, origin[1] + cy)
            check((rgb == UNLIT) == black, f"client ({cx}, {cy}) at 2x is {hexcolour(rgb)}")

        path = s.save_png("2x", image)
        count_area = os.path.join(opts.out, "scale-2x-count.png")
        cl, ct = slot("C1")
        subprocess.run(["convert", path, "-crop", f"{3 * 40 * SCALE}x{DIGIT_H * SCALE}+{cl}+{ct}",
                        "+repage", count_area], check=True, timeout=20)
        print(f"count display at 2x: {count_area}")

        digit_2x = Crop.of(image, *slot("C3"), DIGIT_W * SCALE, DIGIT_H * SCALE)
        blown_up = digit_1x.nearest_upscale(SCALE)
        palette = digit_1x.colours()

        row_1x = digit_1x.rows[BAR_B_ROW]
        edge_ok, edge_text = sharp_edge(row_1x, digit_2x.rows[BAR_B_ROW * SCALE], SCALE, palette)
        fine = partly_lit_blocks(digit_2x, SCALE)
        print(f"drawn at 2x: {edge_text}; {fine} partly lit {SCALE}x{SCALE} blocks")

        # Each criterion must reject its kind of enlarged 1x picture, or it proves nothing.
        smooth_ok, smooth_text = sharp_edge(row_1x, linear_upscale_row(row_1x, SCALE), SCALE, palette)
        check(not smooth_ok, f"the edge criterion passes a smoothed 1x picture too: {smooth_text}")
        coarse = partly_lit_blocks(blown_up, SCALE)
        check(coarse < MIN_FINE_BLOCKS,
              f"the block criterion passes a blown-up 1x picture too ({coarse} blocks)")

        check(edge_ok, f"the lit bar's edge at 2x is blurred: {edge_text}")
        check(fine >= MIN_FINE_BLOCKS,
              f"the 2x digit's outline has only {fine} steps finer than a 1x pixel (a blown-up "
              f"1x picture has {coarse}): not drawn at 2x")
        check(s.alive(), "the program ended")


def read_digit_scaled(image, left, top):
    """The digit a 2x picture shows, read at the centres of its bars (None when all are dark)."""
    lit = ""
    for bar, (bx, by) in sorted(BARS.items()):
        rgb = image.pixel(left + bx * SCALE, top + by * SCALE)
        if rgb == LIT:
            lit += bar
        elif rgb != UNLIT:
            raise TestFailure(f"bar {bar} at 2x is {hexcolour(rgb)}")
    return DIGIT_BARS.get(lit) if lit else None


if __name__ == "__main__":
    sys.exit(main({"scale_2x": scale_2x}))

#!/usr/bin/env python3
"""Draws the plug-in's icons (a speech bubble holding lines of history) and
writes them as .ico files with 16 x 16 and 32 x 32 images, 32-bit colour with
an alpha channel and a matching mask. Run it again after changing a colour or
the shape; the .ico files it writes are kept beside it."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import bitmap_files  # noqa: E402

# name -> (fill, border, line colour, draw lines)
ICONS = {
    "attached.ico": ((0x2F, 0x6F, 0xD0), (0x1A, 0x44, 0x8A), (0xFF, 0xFF, 0xFF), True),
    "not-attached.ico": ((0xA0, 0xA0, 0xA0), (0x5E, 0x5E, 0x5E), (0xF2, 0xF2, 0xF2), True),
    "menu.ico": ((0x2E, 0x9E, 0x8C), (0x1B, 0x61, 0x56), (0xFF, 0xFF, 0xFF), False),
}
SIZES = (16, 32)
SAMPLES = 4


def rounded_rect_distance(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    inside = left <= x <= right and top <= y <= bottom
    d = math.hypot(x - cx, y - cy) - radius
    if inside and d < 0:
        return d
    return d if not inside or d > 0 else -0.0


def triangle_inside(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def shape(x, y, size, inset):
    """Whether the point is inside the bubble shrunk by `inset` pixels."""
    u = size / 32.0
    if rounded_rect_distance(x, y, 2 * u + inset, 3 * u + inset, 30 * u - inset, 22 * u - inset, 6 * u) <= 0:
        return True
    tail = ((8 * u + inset, 20 * u), (15 * u - inset, 20 * u), (6 * u + inset * 0.5, 29 * u - inset * 1.5))
    return triangle_inside(x, y, *tail)


def on_line(x, y, size):
    u = size / 32.0
    thickness = max(1.0, 2.5 * u)
    for top, right in ((8 * u, 24 * u), (13.5 * u, 20 * u)):
        if 8 * u <= x <= right and top <= y <= top + thickness:
            return True
    return False


def draw(size, fill, border, line, lines):
    border_width = 1.0 if size <= 16 else 1.5
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            counts = {"fill": 0, "border": 0, "line": 0}
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    if not shape(x, y, size, 0):
                        continue
                    if not shape(x, y, size, border_width):
                        counts["border"] += 1
                    elif lines and on_line(x, y, size):
                        counts["line"] += 1
                    else:
                        counts["fill"] += 1
            total = sum(counts.values())
            if total == 0:
                row.append((0, 0, 0, 0))
                continue
            colour = [0.0, 0.0, 0.0]
            for key, rgb in (("fill", fill), ("border", border), ("line", line)):
                for i in range(3):
                    colour[i] += rgb[i] * counts[key] / total
            alpha = round(255 * total / (SAMPLES * SAMPLES))
            row.append((round(colour[0]), round(colour[1]), round(colour[2]), alpha))
        pixels.append(row)
    return pixels


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, (fill, border, line, lines) in ICONS.items():
        images = [bitmap_files.icon_image(draw(size, fill, border, line, lines)) for size in SIZES]
        bitmap_files.write(os.path.join(folder, name), bitmap_files.icon_file(images))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the switcher's icons and picture (run once; the outputs are committed)."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import bitmap_files  # noqa: E402

BLUE = (0x2B, 0x6C, 0xB0, 255)
GOLD = (0xE0, 0xA8, 0x00, 255)
DARK_GOLD = (0x8A, 0x65, 0x00, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def inside_round_rect(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius and left <= x <= right and top <= y <= bottom


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def bubble(size):
    s = size / 32.0
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = (x + 0.5) / s, (y + 0.5) / s
            colour = CLEAR
            if inside_round_rect(px, py, 1, 3, 31, 24, 6) or inside_polygon(px, py, [(8, 22), (8, 30), (16, 22)]):
                colour = BLUE
                if (7 <= px <= 25 and 9 <= py <= 12) or (7 <= px <= 20 and 15 <= py <= 18):
                    colour = WHITE
            row.append(colour)
        pixels.append(row)
    return pixels


def star(size):
    outer, inner, centre = size * 0.48, size * 0.2, size / 2.0
    points = []
    for k in range(10):
        radius = outer if k % 2 == 0 else inner
        angle = -math.pi / 2 + k * math.pi / 5
        points.append((centre + radius * math.cos(angle), centre + radius * math.sin(angle)))
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            p = (x + 0.5, y + 0.5)
            colour = CLEAR
            if inside_polygon(*p, points):
                edge = any(not inside_polygon(p[0] + dx, p[1] + dy, points) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                colour = DARK_GOLD if edge else GOLD
            row.append(colour)
        pixels.append(row)
    return pixels


def write_icon(name, images):
    bitmap_files.write(name, bitmap_files.icon_file([bitmap_files.icon_image(pixels) for pixels in images]))


def write_picture(name, width, height):
    rows = []
    for y in range(height):
        t = y / (height - 1)
        top, bottom = (0xE8, 0xF0, 0xFB), (0x2B, 0x6C, 0xB0)
        background = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        row = []
        for x in range(width):
            colour = background
            if inside_round_rect(x, y, 30, 60, 130, 130, 12) or inside_polygon(x, y, [(50, 128), (50, 150), (72, 128)]):
                colour = WHITE[:3]
                if (45 <= x <= 115 and 80 <= y <= 86) or (45 <= x <= 100 and 98 <= y <= 104):
                    colour = BLUE[:3]
            if (x - 80) ** 2 + (y - 190) ** 2 <= 18 * 18:
                colour = GOLD[:3]
            row.append(colour)
        rows.append(row)
    bitmap_files.write(name, bitmap_files.bitmap_file(rows))


write_icon('Flipstel.ico', [bubble(16), bubble(32)])
write_icon('Favorite.ico', [star(16)])
write_picture('Switcher.bmp', 160, 240)

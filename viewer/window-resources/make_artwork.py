#!/usr/bin/env python3
"""Draws the history window's small icons and the About picture.

Our own simple artwork: each 16 x 16 icon is a few flat shapes, written as
a 32-bit icon file; the About picture is a 24-bit bitmap. Run it to remake
the files beside it.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def icon_file(pixels):
    """pixels: 16 rows of 16 (r, g, b, a) tuples, top row first."""
    size = 16
    xor = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    and_mask = bytes(4 * size)  # rows padded to 32 bits, all opaque
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + bytes(xor) + and_mask
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), 22)
    return directory + image


def draw(shape):
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            row.append(shape(x + 0.5, y + 0.5) or (0, 0, 0, 0))
        rows.append(row)
    return rows


BLUE = (40, 90, 170, 255)
GREEN = (40, 140, 70, 255)
GREY = (90, 90, 90, 255)
RED = (190, 50, 50, 255)
ORANGE = (220, 140, 30, 255)


def navigation(x, y):  # three bars beside a narrow pane
    if 1 <= x <= 5 and 2 <= y <= 14:
        return BLUE
    if 7 <= x <= 15 and any(abs(y - c) < 1 for c in (4, 8, 12)):
        return GREY


def funnel(x, y):
    if 2 <= y <= 8 and abs(x - 8) <= 7 - (y - 2) * 0.8:
        return BLUE
    if 8 < y <= 14 and abs(x - 8) <= 1.5:
        return BLUE


def magnifier(x, y):
    d = math.hypot(x - 6.5, y - 6.5)
    if 3.2 <= d <= 5:
        return GREY
    if x > 9 and y > 9 and abs((x - 9) - (y - 9)) < 1.5 and x < 15:
        return GREY


def gear(x, y):
    d = math.hypot(x - 8, y - 8)
    angle = math.atan2(y - 8, x - 8)
    outer = 6.5 if math.cos(angle * 8) > 0 else 5
    if 2.2 <= d <= outer:
        return GREY


def help_mark(x, y):
    d = math.hypot(x - 8, y - 8)
    if d <= 7.5:
        if (6 <= x <= 10 and 3 <= y <= 4) or (9 <= x <= 10 and 4 <= y <= 7) or (7 <= x <= 9 and 7 <= y <= 9) \
                or (7 <= x <= 9 and 11 <= y <= 13):
            return (255, 255, 255, 255)
        return GREEN


def about(x, y):
    d = math.hypot(x - 8, y - 8)
    if d <= 7.5:
        if (7 <= x <= 9 and 3 <= y <= 5) or (7 <= x <= 9 and 7 <= y <= 13):
            return (255, 255, 255, 255)
        return BLUE


def clear(x, y):
    if 3 <= x <= 13 and 3 <= y <= 13 and (abs(x - y) < 1.2 or abs(x + y - 16) < 1.2):
        return RED


def arrow(left):
    def shape(x, y):
        xx = 16 - x if left else x
        if 3 <= xx <= 9 and abs(y - 8) <= 1.2:
            return BLUE
        if 9 <= xx <= 14 and abs(y - 8) <= 14 - xx:
            return BLUE
    return shape


def bookmark(x, y):
    if 4 <= x <= 12 and 2 <= y <= 14 and not (y > 10 and abs(x - 8) < (y - 10)):
        return ORANGE


ICONS = {
    'navigation.ico': navigation,
    'filter.ico': funnel,
    'search.ico': magnifier,
    'options.ico': gear,
    'help.ico': help_mark,
    'about.ico': about,
    'clear.ico': clear,
    'arrow_left.ico': arrow(True),
    'arrow_right.ico': arrow(False),
    'bookmark.ico': bookmark,
}


def about_bitmap(width=96, height=64):
    rows = bytearray()
    pad = (4 - (width * 3) % 4) % 4
    for y in reversed(range(height)):
        for x in range(width):
            shade = int(200 - 90 * y / height)
            r, g, b = 60, shade // 2 + 40, shade
            if math.hypot(x - 48, y - 32) < 18:
                r, g, b = 240, 240, 250
            rows += bytes((b, g, r))
        rows += bytes(pad)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    header = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    return header + info + bytes(rows)


if __name__ == '__main__':
    for name, shape in ICONS.items():
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(icon_file(draw(shape)))
    with open(os.path.join(HERE, 'about.bmp'), 'wb') as f:
        f.write(about_bitmap())

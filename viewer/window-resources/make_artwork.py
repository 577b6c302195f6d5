#!/usr/bin/env python3
"""Draws the history window's small icons and the About picture.

Our own simple artwork: each 16 x 16 icon is a few flat shapes, written as
a 32-bit icon file; the About picture is a 24-bit bitmap. Run it to remake
the files beside it.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import bitmap_files  # noqa: E402


def icon_file(pixels):
    """pixels: 16 rows of 16 (r, g, b, a) tuples, top row first; the mask
    leaves every pixel to its alpha."""
    return bitmap_files.icon_file([bitmap_files.icon_image(pixels, mask_from_alpha=False, record_size=True)])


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
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            shade = int(200 - 90 * y / height)
            colour = (60, shade // 2 + 40, shade)
            if math.hypot(x - 48, y - 32) < 18:
                colour = (240, 240, 250)
            row.append(colour)
        rows.append(row)
    return bitmap_files.bitmap_file(rows)


if __name__ == '__main__':
    for name, shape in ICONS.items():
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(icon_file(draw(shape)))
    with open(os.path.join(HERE, 'about.bmp'), 'wb') as f:
        f.write(about_bitmap())

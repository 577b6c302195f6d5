#!/usr/bin/env python3
"""Draws the viewer's 16x16 icons and writes them as .ico files: the trees'
and panels' here, the grid rows' into messagerows/resources/icons.

Run from this folder after changing a drawing; the .ico files are committed.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import bitmap_files  # noqa: E402

SIZE = 16


def canvas():
    return [[None] * SIZE for _ in range(SIZE)]


def put(img, x, y, colour):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = colour


def fill_rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, colour)


def fill_round_rect(img, x0, y0, x1, y1, colour):
    fill_rect(img, x0, y0, x1, y1, colour)
    for x, y in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
        img[y][x] = None


def outline(img, colour):
    """A darker edge on every filled pixel that touches a transparent one."""
    edge = []
    for y in range(SIZE):
        for x in range(SIZE):
            if img[y][x] is None:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < SIZE and 0 <= ny < SIZE) or img[ny][nx] is None:
                    edge.append((x, y))
                    break
    for x, y in edge:
        img[y][x] = colour


def message():
    """A blue speech bubble with three dots."""
    img = canvas()
    fill_round_rect(img, 1, 2, 14, 11, (66, 133, 214))
    for i, y in enumerate(range(12, 15)):
        fill_rect(img, 3, y, 5 - i, y, (66, 133, 214))
    outline(img, (32, 78, 140))
    for x in (4, 7, 10):
        fill_rect(img, x, 6, x + 1, 7, (255, 255, 255))
    return img


def call():
    """A green disc with a white handset."""
    img = canvas()
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 7.6 ** 2:
                img[y][x] = (52, 168, 83)
    outline(img, (26, 110, 50))
    white = (255, 255, 255)
    fill_rect(img, 4, 4, 6, 6, white)      # ear piece
    fill_rect(img, 9, 9, 11, 11, white)    # mouth piece
    for i in range(5):                      # the grip between them
        put(img, 5 + i, 6 + i, white)
        put(img, 6 + i, 6 + i, white)
        put(img, 5 + i, 5 + i, white)
    return img


def chat_header():
    """A calendar page: red top, white sheet, grey days."""
    img = canvas()
    fill_rect(img, 1, 2, 14, 14, (255, 255, 255))
    fill_rect(img, 1, 2, 14, 5, (204, 58, 48))
    outline(img, (110, 110, 110))
    for x in (4, 11):
        fill_rect(img, x, 1, x, 3, (70, 70, 70))
    for y in (8, 11):
        for x in (3, 6, 9, 12):
            fill_rect(img, x, y, x + 1, y + 1, (150, 150, 150))
    return img


def write_ico(path, img):
    """Drawn pixels opaque, the rest fully transparent."""
    pixels = [[(0, 0, 0, 0) if pixel is None else (*pixel, 255) for pixel in row] for row in img]
    bitmap_files.write(path, bitmap_files.icon_file([bitmap_files.icon_image(pixels, record_size=True)]))


def disc(img, cx, cy, radius, colour):
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2:
                img[y][x] = colour


def calendar_page(top):
    """The calendar's day and year items: a page with a coloured top."""
    img = canvas()
    fill_rect(img, 2, 3, 13, 14, (255, 255, 255))
    fill_rect(img, 2, 3, 13, 6, top)
    outline(img, (110, 110, 110))
    for y in (9, 12):
        for x in (4, 7, 10):
            fill_rect(img, x, y, x + 1, y, (150, 150, 150))
    return img


def season(colour, edge):
    """A month item: a leaf-like disc in the season's colour."""
    img = canvas()
    disc(img, 7.5, 7.5, 6.2, colour)
    outline(img, edge)
    for i in range(4, 12):
        put(img, i, 15 - i, edge)
    return img


def snowflake():
    img = canvas()
    ice = (90, 160, 230)
    for i in range(2, 14):
        put(img, 7, i, ice)
        put(img, i, 7, ice)
        put(img, i, i, ice)
        put(img, i, 14 - i, ice)
    return img


def person(body, head):
    img = canvas()
    disc(img, 7.5, 4.5, 3.0, head)
    fill_round_rect(img, 3, 9, 12, 15, body)
    outline(img, (60, 60, 60))
    return img


def people():
    img = canvas()
    disc(img, 5, 5, 2.5, (240, 200, 160))
    disc(img, 11, 5, 2.5, (240, 200, 160))
    fill_round_rect(img, 1, 9, 8, 15, (70, 130, 200))
    fill_round_rect(img, 8, 9, 15, 15, (230, 140, 60))
    outline(img, (60, 60, 60))
    return img


def not_kept():
    img = person((170, 170, 170), (210, 210, 210))
    for i in range(1, 15):
        put(img, i, i, (200, 40, 40))
        put(img, i + 1, i, (200, 40, 40))
    return img


def clock(face, hands):
    img = canvas()
    disc(img, 7.5, 7.5, 6.8, face)
    outline(img, (90, 90, 90))
    fill_rect(img, 7, 3, 8, 8, hands)
    fill_rect(img, 8, 7, 11, 8, hands)
    return img


def book():
    img = canvas()
    fill_rect(img, 3, 1, 13, 14, (150, 90, 50))
    fill_rect(img, 5, 3, 11, 5, (250, 240, 220))
    outline(img, (90, 50, 25))
    return img


def bookmark():
    img = canvas()
    fill_rect(img, 4, 1, 11, 14, (214, 48, 49))
    for i in range(3):
        fill_rect(img, 7 - i, 12 + i, 8 + i, 12 + i, None)
    outline(img, (140, 20, 20))
    return img


def chevron(up, colour):
    img = canvas()
    for i in range(5):
        y = 9 - i if up else 6 + i
        fill_rect(img, 3 + i, y, 4 + i, y + 1, colour)
        fill_rect(img, 11 - i, y, 12 - i, y + 1, colour)
    return img


TREE_ICONS = {
    "year.ico": lambda: calendar_page((70, 120, 200)),
    "summer.ico": lambda: season((250, 200, 40), (190, 140, 10)),
    "winter.ico": snowflake,
    "spring.ico": lambda: season((90, 180, 70), (40, 120, 30)),
    "autumn.ico": lambda: season((230, 120, 40), (160, 70, 10)),
    "day.ico": lambda: calendar_page((204, 58, 48)),
    "agegroup.ico": lambda: clock((255, 255, 255), (60, 60, 60)),
    "contact.ico": lambda: person((70, 130, 200), (240, 200, 160)),
    "group.ico": people,
    "notkept.ico": not_kept,
    "recent.ico": lambda: clock((255, 236, 150), (150, 100, 0)),
    "allcontacts.ico": book,
    "bookmark.ico": bookmark,
    "open.ico": lambda: chevron(True, (110, 110, 110)),
    "collapsed.ico": lambda: chevron(False, (110, 110, 110)),
    "open-hover.ico": lambda: chevron(True, (40, 100, 200)),
    "collapsed-hover.ico": lambda: chevron(False, (40, 100, 200)),
}


if __name__ == "__main__":
    rows = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "messagerows", "resources", "icons")
    write_ico(os.path.join(rows, "message.ico"), message())
    write_ico(os.path.join(rows, "call.ico"), call())
    write_ico(os.path.join(rows, "chatheader.ico"), chat_header())
    for name, draw in TREE_ICONS.items():
        write_ico(name, draw())

#!/usr/bin/env python3
"""Draws the grid rows' 16x16 icons and writes them as .ico files.

Run from this folder after changing a drawing; the .ico files are committed.
"""
import struct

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
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # bottom-up rows
        bits = 0
        for x in range(SIZE):
            pixel = img[y][x]
            if pixel is None:
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (31 - x)
            else:
                r, g, b = pixel
                xor += bytes((b, g, r, 255))
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)


if __name__ == "__main__":
    write_ico("message.ico", message())
    write_ico("call.ico", call())
    write_ico("chatheader.ico", chat_header())

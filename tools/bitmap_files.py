"""Writes our drawn artwork as Windows files: .ico files of 32-bit images
(colour with an alpha channel, and an AND mask) and 24-bit .bmp pictures.
The drawing scripts beside the resources share it; pixels are rows, top row
first, of (r, g, b, a) for icons and (r, g, b) for pictures."""
import struct


def icon_image(pixels, mask_from_alpha=True, record_size=False):
    """One square icon image: its header, the bottom-up BGRA rows and the AND
    mask, which marks the fully transparent pixels (or none of them, when
    not `mask_from_alpha`). `record_size` fills in the header's image size,
    which readers may leave to be worked out (0)."""
    size = len(pixels)
    colour = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(stride)
        if mask_from_alpha:
            for x, (_, _, _, a) in enumerate(row):
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    image_size = len(colour) + len(mask) if record_size else 0
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, image_size, 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def icon_file(images):
    """An .ico file holding the images (each from icon_image), in order."""
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    data = b""
    for image in images:
        size = struct.unpack_from("<i", image, 4)[0]
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + data


def bitmap_file(rows):
    """A 24-bit .bmp picture of the rows of (r, g, b), at 72 dots per inch."""
    height, width = len(rows), len(rows[0])
    pad = bytes((4 - (width * 3) % 4) % 4)
    pixels = b"".join(bytes(v for (r, g, b) in row for v in (b, g, r)) + pad for row in reversed(rows))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)

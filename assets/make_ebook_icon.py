#!/usr/bin/env python3
"""Draws the viewer's default book icon and writes it as a 32 x 32, 256-colour icon file.

The file is exactly 2238 bytes: a 6-byte directory, one 16-byte entry, then the 2216-byte image
(40-byte BITMAPINFOHEADER with the doubled height 64, 1024-byte palette, 1024 pixel bytes
bottom-up, 128 mask bytes bottom-up). Usage: make_ebook_icon.py OUT.ico
"""
import struct
import sys

SIZE = 32
# Palette index -> (r, g, b); index 0 is the transparent background.
COLOURS = {
    0: (0, 0, 0),
    1: (31, 58, 110),     # cover, dark blue
    2: (58, 98, 170),     # cover, light blue
    3: (250, 248, 238),   # pages
    4: (196, 190, 170),   # page edges
    5: (200, 60, 40),     # bookmark ribbon
    6: (240, 200, 60),    # title plate
    7: (20, 20, 20),      # outline
}


def draw():
    """Rows top-down of palette indexes; None marks a transparent pixel."""
    img = [[None] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                img[y][x] = c

    rect(5, 3, 27, 29, 7)       # outline of the whole book
    rect(6, 4, 26, 28, 1)       # cover
    rect(8, 4, 26, 26, 2)       # lighter front face
    rect(6, 26, 26, 28, 3)      # page block at the bottom
    for x in range(7, 27, 2):
        img[27][x] = 4          # page edge lines
    rect(7, 4, 7, 25, 7)        # spine line
    rect(12, 9, 23, 13, 6)      # title plate
    rect(14, 11, 21, 11, 7)     # title text line
    rect(22, 3, 23, 20, 5)      # ribbon
    img[21][22] = 5
    img[20][23] = None
    img[21][23] = None
    return img


def icon_bytes(img):
    image = bytearray()
    image += struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0, SIZE * SIZE + SIZE * 4, 0, 0, 0, 0)
    for i in range(256):
        r, g, b = COLOURS.get(i, (0, 0, 0))
        image += bytes((b, g, r, 0))
    for y in reversed(range(SIZE)):
        image += bytes(0 if c is None else c for c in img[y])
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if img[y][x] is None:
                bits |= 1 << (SIZE - 1 - x)
        image += struct.pack(">I", bits)
    assert len(image) == 2216
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 22)
    data = head + entry + image
    assert len(data) == 2238
    return data


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(icon_bytes(draw()))

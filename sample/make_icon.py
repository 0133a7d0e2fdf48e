#!/usr/bin/env python3
"""Draws the sample book's icon, a robin on a green disc, as a 32 x 32, 256-colour icon file.

The file is the 2238-byte form books accept: a 6-byte directory, one 16-byte entry, then the
2216-byte image (40-byte bitmap header with the doubled height 64, 256-colour palette, 1024 pixel
bytes and 128 mask bytes, both bottom-up). Usage: make_icon.py OUT.ico
"""
import struct
import sys

SIZE = 32
PALETTE = [(0, 0, 0), (45, 90, 61), (138, 106, 74), (224, 103, 44), (233, 176, 58), (27, 27, 27),
           (255, 255, 255), (111, 82, 56), (123, 91, 58)]


def draw():
    px = [[None] * SIZE for _ in range(SIZE)]

    def disc(cx, cy, r, c, ry=None):
        ry = ry or r
        for y in range(SIZE):
            for x in range(SIZE):
                if ((x - cx) / r) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    px[y][x] = c

    disc(15.5, 15.5, 15.5, 1)              # green disc
    for x in range(5, 27):                 # branch
        px[25][x] = 8
        px[26][x] = 8
    disc(14, 17, 8, 2, 6)                  # body
    disc(16, 19, 5, 3, 4)                  # breast
    disc(20, 11, 5, 2)                     # head
    disc(21.5, 13, 3, 3, 2.5)              # face
    for i in range(4):                     # tail
        for x in range(3 + i, 8):
            px[15 + i][x] = 7
    px[10][21] = 5                         # eye
    px[9][21] = 6
    for x, y in ((25, 11), (26, 11), (27, 12), (25, 12), (26, 12)):  # beak
        px[y][x] = 4
    return px


def main(out):
    px = draw()
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0, SIZE * SIZE + SIZE * 4, 0, 0, 256, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    palette += b"\0" * (1024 - len(palette))
    pixels = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):
        row_mask = 0
        for x in range(SIZE):
            c = px[y][x]
            pixels.append(0 if c is None else c)
            if c is None:
                row_mask |= 1 << (31 - x)
        mask += struct.pack(">I", row_mask)
    image = header + palette + bytes(pixels) + bytes(mask)
    assert len(image) == 2216
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 22)
    data = directory + image
    assert len(data) == 2238
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""Writes two small, soundly sealed books: DIR/page-bomb, whose page inflates to 1 GiB of zeros, and
DIR/index-bomb, whose search index does. Usage: make_bomb_book.py DIR"""
import os
import struct
import sys
import zlib

GIB = 1 << 30


def deflated_zeros(size):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = bytes(16 << 20)
    out = [packer.compress(chunk) for _ in range(size // len(chunk))]
    out.append(packer.flush())
    return b''.join(out)


def block(payload, method):
    return struct.pack('<IH', len(payload), method) + payload


def archive(start, page, index):
    lines = lambda items: b''.join(i + b'\r\n' for i in items)
    dir_block = block(lines([b'', b'ebook']), 0)
    file_block = block(lines([bytes([32, 33]) + b'index.html']), 0)
    page_at = start + 16 + len(dir_block) + len(file_block) + 4
    index_at = page_at + len(page)
    return (b'QLBX' + struct.pack('<III', 1, 4, index_at) + dir_block + file_block + struct.pack('<I', page_at) +
            page + index)


def write_book(path, page, index):
    image = bytes((i * 7) % 23 + 97 for i in range(4100))
    arch = archive(len(image) + 32, page, index)
    covered = image + arch
    trailer = b'~CONTREGION~' + struct.pack('<II', len(covered), zlib.crc32(covered) & 0xFFFFFFFF) + b'~CONTREGION~'
    with open(path, 'wb') as f:
        f.write(image + trailer + arch)


def main():
    folder = sys.argv[1]
    bomb = block(deflated_zeros(GIB), 1)
    write_book(os.path.join(folder, 'page-bomb'), bomb, block(b'BIDX' + struct.pack('<I', 1) + b'\0' * 20, 0))
    write_book(os.path.join(folder, 'index-bomb'), block(b'<html><body>small page</body></html>', 0), bomb)


main()

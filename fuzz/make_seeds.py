#!/usr/bin/env python3
"""Writes the seed corpora of the archive and container fuzzers (small, deterministic)."""
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def block(data, method=None):
    packed = zlib.compressobj(6, zlib.DEFLATED, -15)
    deflated = packed.compress(data) + packed.flush()
    if method is None:
        method = 0 if len(data) < len(deflated) else 1
    payload = data if method == 0 else deflated
    return struct.pack('<IH', len(payload), method) + payload


def archive(start, dirs, files, index=b'', methods=None):
    """dirs: list of folded paths (sorted); files: list of (dir index, name, data) in list order."""
    lines = lambda items: b''.join(i + b'\r\n' for i in items)
    code = lambda n: bytes([32 + n // 128, 32 + n % 128])
    head_len = 16
    dir_block = block(lines(dirs))
    file_block = block(lines(code(d) + n for d, n, _ in files))
    at = start + head_len + len(dir_block) + len(file_block) + 4 * len(files)
    body, offsets = b'', []
    for i, (_, _, data) in enumerate(files):
        if data is None:
            offsets.append(0)
            continue
        offsets.append(at + len(body))
        body += block(data, methods[i] if methods else None)
    index_at = at + len(body)
    return (b'QLBX' + struct.pack('<III', 1, 4, index_at if index else 0) + dir_block + file_block +
            b''.join(struct.pack('<I', o) for o in offsets) + body + (block(index) if index else b''))


def container(image, arch_at_fn):
    p = len(image)
    arch = arch_at_fn(p + 32)
    covered = image + arch
    crc = zlib.crc32(covered) & 0xFFFFFFFF
    return image + b'~CONTREGION~' + struct.pack('<II', len(covered), crc) + b'~CONTREGION~' + arch


def write(corpus, name, data):
    folder = os.path.join(here, 'corpus', corpus)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


page = b'<html><head><title>Start</title></head><body><p>Hello world of pages</p></body></html>\r\n' * 3
book = dict(dirs=[b'', b'data', b'ebook'],
            files=[(0, b'readme.txt', b'read me'), (1, b'ebook.cfg', b'[Book]\r\nName=Test\r\n'),
                   (1, b'notexist.html', b'<html>missing</html>'), (2, b'gone.htm', None),
                   (2, b'index.html', page)],
            index=b'BIDX' + struct.pack('<I', 1) + b'\0' * 20)

write('archive', 'book', archive(0, **book))
write('archive', 'stored', archive(0, **book, methods=[0, 0, 0, 0, 0]))
write('archive', 'odd-methods', archive(0, **book, methods=[5, 1, 0, 0, 3]))
write('archive', 'empty', archive(0, [], []))
write('archive', 'root-only', archive(0, [b''], [(0, b'a', b'A' * 300)]))

image = bytes((i * 7) % 23 + 97 for i in range(4100))
write('container', 'signed', container(image, lambda a: archive(a, **book)))
write('container', 'program', image + b'~CONTREGION~')
damaged = bytearray(container(image, lambda a: archive(a, **book)))
damaged[100] ^= 1
write('container', 'damaged', bytes(damaged))

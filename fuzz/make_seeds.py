#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzers made here (small, deterministic)."""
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


def archive(start, dirs, files, index=b'', methods=None, eol=b'\r\n'):
    """dirs: list of folded paths (sorted); files: list of (dir index, name, data) in list order."""
    lines = lambda items: b''.join(i + eol for i in items)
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

# Lone CRs and long lines: every list the product reads is cut by one rule (CR LF, CR or LF).
write('archive', 'lone-cr-lists', archive(0, **book, eol=b'\r'))
write('archive', 'lone-lf-lists', archive(0, **book, eol=b'\n'))
write('archive', 'many-lone-crs', archive(0, [b''] + [b''] * 3000, [(0, b'a', b'A')], eol=b'\r'))
write('archive', 'long-name', archive(0, [b'', b'd' * 5000], [(1, b'n' * 9000, b'x')]))

write('settings_list', 'lone_crs.cfg', b'Common-EbookName=A\r' + b'\r' * 4000 + b'Window-InitWdt=700\r')
write('settings_list', 'long_line.cfg', b'Common-EbookName=' + b'x' * 20000 + b'\r\nWindow-InitWdt=700\r\n')

write('html_parser', 'lone_crs.html', b'<html>\r<head><title>Lone\rCR</title></head>\r<body>one\rtwo\r' +
      b'\r' * 3000 + b'<script>a\rb</script>three</body></html>\r')
write('html_parser', 'long_line.html', b'<html><body><p>' + b'word ' * 3000 + b'</p>' + b'<b>x</b>' * 500 +
      b'</body></html>')


def index_stream(titles, words, page_files, postings_of_words, eol=b'\r\n'):
    """A search-index stream: titles and words blocks, page table, posting starts, postings."""
    header_size = 28
    titles_block = block(b''.join(t + eol for t in titles))
    words_block = block(b''.join(w + eol for w in words))
    pages = b''.join(struct.pack('<h', e) for e in page_files)
    starts, postings, at = b'', b'', 0
    for plist in postings_of_words:
        starts += struct.pack('<i', at)
        postings += b''.join(struct.pack('<h', p) for p in plist)
        at += len(plist)
    starts += struct.pack('<i', at)
    titles_at = header_size
    words_at = titles_at + len(titles_block)
    pages_at = words_at + len(words_block)
    starts_at = pages_at + len(pages)
    postings_at = starts_at + len(starts)
    return (b'BIDX' + struct.pack('<IIIIII', 1, titles_at, pages_at, words_at, starts_at, postings_at) + titles_block +
            words_block + pages + starts + postings)


write('search_index', 'lone_crs.bidx',
      index_stream([b'First page', b'Second\xc3\xa9'], [b'alpha', b'beta', b'gamma'], [3, 4], [[0], [0, 1], [1]], b'\r'))
write('search_index', 'long_words.bidx',
      index_stream([b'T' * 3000], [b'a' * 4000, b'b' * 5000], [1], [[0], [0]]))

with open(os.path.join(here, '..', 'sample', 'sample.qlb'), 'rb') as f:
    sample = f.read()
write('project_file', 'sample.qlb', sample)
write('project_file', 'lone_crs.qlb', sample.replace(b'\r\n', b'\r') + b'\r' * 2000)
write('project_file', 'lone_lfs.qlb', sample.replace(b'\r\n', b'\n'))
write('project_file', 'nul.qlb', sample[:200] + b'\0' + sample[200:])
write('project_file', 'long_line.qlb', b'Common-EbookName=' + b'x' * 20000 + b'\r\n' + sample)

"""Books for the tests: the fixture book's folders and names, trees changed and packed with
quilletc, the sample book compiled, small pictures, and a damaged archive."""
import os
import shutil
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # tests/e2e
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
FIXTURE_BOOK = os.path.join(HERE, "fixtures", "book")
FIXTURE_BOOK_NAME = "Fixture Book of Tests"
# The fixture book's own key below the current user (its ID 7, the first ten letters of its name).
FIXTURE_BOOK_KEY = "SOFTWARE\\eBook Quillet Books\\7-Fixture Bo"
# Books get the product's own start-up page, as compiled books do.
INIT_PAGE = os.path.join(ROOT, "templates", "init", "init.html")
SEARCH_BAR_TEMPLATE = os.path.join(ROOT, "templates", "searchbar", "Classic")
SAMPLE_PROJECT = os.path.join(ROOT, "sample", "sample.qlb")
BOOK_ICON = os.path.join(ROOT, "assets", "ebook.svg")
STUB_MESSAGE = "This is an eBook Quillet Stub file."
CORRUPT_MESSAGE = "Exe file is corrupt!"
EXIT_URL = "https://example.invalid/goodbye"


def pack_book(app, tree, out):
    """Packs a folder behind the viewer the build made; the book can be run."""
    subprocess.run([os.path.join(app, "quilletc"), "pack", tree, out, "--stub", os.path.join(app, "ebook")],
                   check=True, capture_output=True)
    os.chmod(out, 0o755)
    return out


def build_sample_book(app, out):
    """The sample project compiled with quilletc to `out`."""
    subprocess.run([os.path.join(app, "quilletc"), "build", SAMPLE_PROJECT, "--output", out],
                   check=True, capture_output=True, timeout=120)
    return out


def book_tree(tree, source=FIXTURE_BOOK, files=None, appends=None, cfg_changes=None, init_page=True):
    """A copy of `source` at `tree` with the product's init page, extra or replaced files
    (path in the tree -> text or bytes), text added to the end of files, and configuration
    lines set (key -> value; an existing line of the key goes)."""
    shutil.copytree(source, tree)
    if init_page:
        shutil.copyfile(INIT_PAGE, os.path.join(tree, "Data", "init.html"))
    for path, content in (files or {}).items():
        full = os.path.join(tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if isinstance(content, bytes):
            with open(full, "wb") as f:
                f.write(content)
        else:
            with open(full, "w", encoding="utf-8") as f:
                f.write(content)
    for path, text in (appends or {}).items():
        with open(os.path.join(tree, path), "a", encoding="utf-8") as f:
            f.write(text)
    if cfg_changes:
        set_cfg(os.path.join(tree, "Data", "ebook.cfg"), cfg_changes)
    return tree


def set_cfg(cfg_path, changes):
    """Sets keys of a book's configuration file (CRLF lines of KEY=VALUE)."""
    with open(cfg_path) as f:
        lines = [l.rstrip("\r\n") for l in f if l.strip()]
    for key, value in changes.items():
        lines = [l for l in lines if not l.lower().startswith(key.lower() + "=")]
        lines.append("%s=%s" % (key, value))
    with open(cfg_path, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")


def png(width, height, rgb=(0x80, 0x40, 0x20)):
    """A small picture of one colour in PNG form."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def damage_archive(path, archive_start):
    """Flips one byte in the middle of the archive that starts at that offset of the file."""
    size = os.path.getsize(path)
    with open(path, "r+b") as f:
        f.seek(archive_start + (size - archive_start) // 2)
        byte = f.read(1)
        f.seek(-1, 1)
        f.write(bytes([byte[0] ^ 0xFF]))

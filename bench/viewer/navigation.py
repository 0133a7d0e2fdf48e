#!/usr/bin/env python3
"""Navigation of a book against a bare WebKit view, measured in the same run: a click on a link in
the contents pane until the main pane's load-finished for a 50 KB page, against a bare one-pane
view loading the same page by address from the same archive through the same scheme
(bare_nav_bench), so the ratio measures the book's navigation path, not the archive. Every load of
a run is a page that process has not loaded before. Runs of the two alternate.

Both ends of the book's figure are taken inside the book, on its monotonic clock: it logs a mouse
button released over a pane and a pane's load-finished when QUILLET_TIMING_LOG is set. The click
is a real one: xdotool presses the mouse over the link on the display, as a reader would (no
automation session is attached, which would watch every load), and the release is the moment the
window gets the click. The baseline times its own load request to load-finished the same way.

Usage: navigation.py APP_DIR BENCH_DIR [ROUNDS] [--quick]   (needs a display; runs itself under
xvfb-run; --quick or QUILLET_BENCH_QUICK=1: one round of a few pages, no limit judged)
"""
import os
import queue
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import benchlib  # noqa: E402

LIMIT = 1.3
PAGE_BYTES = 51200
LINK_HEIGHT = 30  # px; the contents page's links are blocks of this height from the top
SETTLE_SECONDS = 0.4  # between one load and the next click or request
BOOK_NAME = "Navigation benchmark"
WORDS = ("garden", "river", "morning", "stone", "letter", "winter", "lantern", "quiet", "harbour", "orchard",
         "meadow", "candle", "bridge", "window", "forest", "shadow")


def chapter(n):
    """About 50 KB of varied prose in paragraphs, different for every n."""
    html = ["<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Chapter %d</title></head><body>\n"
            "<h1>Chapter %d</h1>\n" % (n, n)]
    size, seed = len(html[0]), 7 + n
    while size < PAGE_BYTES:
        words = []
        for i in range(60):
            seed = (seed * 1103515245 + 12345) % 2 ** 32
            words.append(WORDS[(seed >> 16) % 16] + (". " if i % 11 == 10 else " "))
        paragraph = "<p>" + "".join(words) + "</p>\n"
        html.append(paragraph)
        size += len(paragraph)
    return "".join(html) + "</body></html>\n"


def make_book(app, tmp, pages):
    pages_dir = os.path.join(tmp, "pages")
    os.makedirs(os.path.join(pages_dir, "contents"))
    with open(os.path.join(pages_dir, "index.html"), "w") as f:
        f.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Start</title></head>"
                "<body><p>Start page</p></body></html>\n")
    links = []
    for n in range(pages):
        with open(os.path.join(pages_dir, "chapter%02d.html" % n), "w") as f:
            f.write(chapter(n))
        links.append("<a href=\"../chapter%02d.html\">Chapter %d</a>" % (n, n))
    with open(os.path.join(pages_dir, "contents", "toc.html"), "w") as f:
        f.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Contents</title><style>"
                "body { margin: 0; font: 14px sans-serif; }"
                " a { display: block; height: %dpx; line-height: %dpx; padding-left: 8px; }"
                "</style></head><body>%s</body></html>\n" % (LINK_HEIGHT, LINK_HEIGHT, "".join(links)))
    quilletc = os.path.join(app, "quilletc")
    project = os.path.join(tmp, "bench.qlb")
    book = os.path.join(tmp, "book")
    settings = {"Common-EbookName": BOOK_NAME, "Compiler-EbookFilesDir": pages_dir,
                "Compiler-EbookDefFile": os.path.join(pages_dir, "index.html"),
                "Compiler-EbookContentsDir": os.path.join(pages_dir, "contents"),
                "Compiler-EbookContentsDefFile": os.path.join(pages_dir, "contents", "toc.html"),
                "ContentsBar-Enabled": "1", "ContentsBar-Show": "1",
                # every run starts on the start page, in the same place
                "Brsr-OpenLastSeenPageOnStartup": "0", "ContentsBar-OpenLastSeenPageOnStartup": "0",
                "Window-RestoreSize": "0", "Window-RestorePosition": "0",
                "Compiler-TempDir": os.path.join(tmp, "staging"), "Compiler-OutEXEFile": book}
    new = [quilletc, "new", project]
    for key, value in settings.items():
        new += ["--set", "%s=%s" % (key, value)]
    subprocess.run(new, check=True, capture_output=True)
    subprocess.run([quilletc, "build", project], check=True, capture_output=True)
    served = subprocess.run([quilletc, "cat", book, "ebook\\chapter00.html"], check=True, capture_output=True).stdout
    return book, len(served)


class TimingLog:
    """The book's timing lines, read from its standard error as they come."""

    def __init__(self, proc):
        self.lines = queue.Queue()
        threading.Thread(target=self._read, args=(proc.stderr,), daemon=True).start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode(errors="replace").strip()
            if line.startswith("quillet: timing: "):
                self.lines.put(line[len("quillet: timing: "):].split(" ", 3))

    def next(self, timeout, what):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise SystemExit("timed out waiting for " + what)

    def until(self, pane, event, url_end, timeout, what):
        """The first entry of the pane's event (for loads: of an address ending so) with those
        before it."""
        seen = []
        end = time.monotonic() + timeout
        while True:
            entry = self.next(max(0.01, end - time.monotonic()), what)
            seen.append(entry)
            if entry[0] == pane and entry[1] == event and (url_end is None or entry[3].lower().endswith(url_end)):
                return entry, seen


def book_run(book, env, pages):
    """Milliseconds from each click on a contents link to the main pane's load-finished, and from
    the click to the contents pane's navigation rules."""
    proc = subprocess.Popen([book], env=dict(env, QUILLET_TIMING_LOG="1"), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    log = TimingLog(proc)
    try:
        log.until("main", "loaded", "/index.html", 60, "the book's start page")
        log.until("contents", "loaded", "/contents/toc.html", 30, "the contents page")
        windows = benchlib.wait_for(lambda: benchlib.visible_windows(pid=proc.pid, name="^%s$" % BOOK_NAME),
                                    30, "the book's window")
        left, top, _, _ = benchlib.harness.geometry(windows[0])
        # Part of the measurement: the control bar and search panes load after the contents, and
        # every run clicks only once the whole window has long been still.
        time.sleep(2.0)
        times, to_rules = [], []
        for n in range(pages):
            benchlib.xdo("mousemove", left + 40, top + n * LINK_HEIGHT + LINK_HEIGHT // 2)
            time.sleep(SETTLE_SECONDS)  # the same pause the baseline makes between its loads
            while not log.lines.empty():
                log.lines.get()
            benchlib.xdo("click", 1)
            loaded, seen = log.until("main", "loaded", "/chapter%02d.html" % n, 30, "chapter %d to load" % n)
            clicks = [e for e in seen if e[0] == "contents" and e[1] == "click"]
            if not clicks:
                raise SystemExit("the click on chapter %d was not seen in the contents pane" % n)
            routed = [e for e in seen if e[0] == "contents" and e[1] == "route"
                      and e[3].lower().endswith("/chapter%02d.html" % n)]
            if not routed:
                raise SystemExit("the contents pane's rules never saw the link to chapter %d" % n)
            times.append((int(loaded[2]) - int(clicks[-1][2])) / 1000.0)
            to_rules.append((int(routed[-1][2]) - int(clicks[-1][2])) / 1000.0)
        return times, to_rules
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def bare_run(bench, book, env, pages):
    """Milliseconds from each load request of the bare view to its load-finished."""
    urls = ["quillet://eBook/chapter%02d.html" % n for n in range(pages)]
    cmd = [os.path.join(bench, "bare_nav_bench"), book, str(int((SETTLE_SECONDS + 0.1) * 1000)),
           "quillet://eBook/index.html"] + urls
    out = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=120)
    times = [float(line.split()[1]) for line in out.stdout.splitlines() if line.startswith("load ")]
    if out.returncode != 0 or len(times) != pages:
        raise SystemExit("bare_nav_bench failed: %s" % out.stderr.strip()[-400:])
    return times


def main():
    benchlib.ensure_display()
    app, bench, rounds, quick = benchlib.viewer_bench_args(default_runs=5)
    pages = 3 if quick else 10
    tmp = tempfile.mkdtemp(prefix="quillet-navigation-")
    try:
        book, page_size = make_book(app, tmp, pages)
        env = benchlib.private_env(tmp)
        if not quick:  # warm the disk cache and the engine's caches on disk for both
            book_run(book, env, 1)
            bare_run(bench, book, env, 1)
        book_times, rules_times, bare_times = [], [], []
        for _ in range(rounds):
            times, to_rules = book_run(book, env, pages)
            book_times += times
            rules_times += to_rules
            bare_times += bare_run(bench, book, env, pages)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    book_ms, bare_ms = statistics.median(book_times), statistics.median(bare_times)
    ratio = book_ms / bare_ms
    print("navigation to a %.1f KB page, median of %d loads in %d rounds (limit %.1fx):"
          % (page_size / 1024.0, len(book_times), rounds, LIMIT))
    print("  book, click on a contents link to the main pane's load-finished: %.2f ms  [%s]"
          % (book_ms, " ".join("%.1f" % t for t in book_times)))
    print("    of which the click until the contents pane's navigation rules: %.2f ms" % statistics.median(rules_times))
    print("  bare one-pane view, the same page by address from the same archive and scheme, sandboxed: %.2f ms  [%s]"
          % (bare_ms, " ".join("%.1f" % t for t in bare_times)))
    print("  ratio %.2f (limit %.1f)%s" % (ratio, LIMIT, " (quick run: not judged)" if quick else ""))
    if not quick and ratio > LIMIT:
        sys.exit(3)


if __name__ == "__main__":
    main()

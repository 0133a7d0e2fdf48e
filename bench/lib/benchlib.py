"""Helpers the benchmark scripts share: a display (xvfb-run when none is set), private XDG
folders, books packed from the end-to-end fixture, a local listener that pages tell when they have
painted, timing a program until that report, and waiting for a condition. What the end-to-end
tests do as well (the display, windows and keys, processes, books, waiting) comes from their
harness (tests/e2e/harness), which this module re-exports.

Scripts import it with sys.path.insert(0, <repo>/bench/lib); import benchlib.
"""
import http.server
import os
import subprocess
import sys
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402
from harness import FIXTURE_BOOK, descendants, pack_book, visible_windows, xdo  # noqa: E402,F401

# A page with this script reports its second animation frame after load (the first one drawn) to
# the listener whose port is in the page's query ("?port=N").
BEACON = """<script>
addEventListener('load', function () {
  requestAnimationFrame(function () { requestAnimationFrame(function () {
    new Image().src = 'http://127.0.0.1:' + location.search.split('port=')[1] + '/painted';
  }); });
});
</script>"""


def beacon_to(port):
    """The same report, to a fixed port, for pages whose address cannot carry a query."""
    return BEACON.replace("' + location.search.split('port=')[1] + '", str(port))


def ensure_display():
    """Runs the calling script again under xvfb-run when no display is set."""
    if not harness.ensure_display():
        raise SystemExit("no display and no xvfb-run")


def viewer_bench_args(default_runs):
    """APP_DIR BENCH_DIR [RUNS] [--quick] of a viewer benchmark, as (app, bench, runs, quick); --quick
    or QUILLET_BENCH_QUICK=1 makes it one run."""
    args = [a for a in sys.argv[1:] if a != "--quick"]
    quick = "--quick" in sys.argv or os.environ.get("QUILLET_BENCH_QUICK") == "1"
    runs = 1 if quick else (int(args[2]) if len(args) > 2 else default_runs)
    return os.path.abspath(args[0]), os.path.abspath(args[1]), runs, quick


def private_env(tmp, runtime=False):
    """The environment of a program under test: its own config, cache, data and temporary folders
    below tmp (and a runtime folder when asked), no accessibility bus."""
    return harness.xdg_env(os.path.join(tmp, "config"), os.path.join(tmp, "cache"), os.path.join(tmp, "data"), tmp,
                           runtime=os.path.join(tmp, "runtime") if runtime else None)


class PaintListener:
    """A local HTTP listener that pages with the beacon report to."""

    def __init__(self):
        self.arrived = threading.Event()
        arrived = self.arrived

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path.startswith("/painted"):
                    arrived.set()
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.port = self.server.server_address[1]

    def close(self):
        self.server.shutdown()


def until_painted(cmd, env, listener):
    """Seconds from starting cmd until its page reports its first frame; the program is ended."""
    listener.arrived.clear()
    start = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not listener.arrived.wait(60):
            raise SystemExit("no paint report from " + cmd[0])
        return time.monotonic() - start
    finally:
        proc.kill()
        proc.wait()


def wait_for(predicate, timeout, what):
    """The harness's wait, polled every 5 ms, so that a timed wait adds little to the figure;
    returns the predicate's value and ends the benchmark on the deadline."""
    try:
        return harness.wait_for(predicate, timeout=timeout, step=0.005, what=what)
    except AssertionError as error:
        raise SystemExit(str(error))


def beacon_fixture_book(app, tmp, port, cfg=()):
    """The end-to-end fixture book with the init page, whose start page (eBook/index.html, opened
    with ?port=PORT) carries the beacon, and extra configuration lines; returns the packed book
    and the start page's file."""
    tree = harness.book_tree(os.path.join(tmp, "book"))
    page = os.path.join(tree, "eBook", "index.html")
    with open(page) as f:
        html = f.read().replace("</body>", BEACON + "</body>")
    with open(page, "w") as f:
        f.write(html)
    cfg_file = os.path.join(tree, "Data", "ebook.cfg")
    with open(cfg_file) as f:
        lines = [l for l in f.read().splitlines() if l and not l.startswith(("Common-StartFile", "Misc-"))]
    lines += ["Common-StartFile=quillet://eBook/index.html?port=%d" % port] + list(cfg)
    with open(cfg_file, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")
    return pack_book(app, tree, os.path.join(tmp, "book.bin")), page

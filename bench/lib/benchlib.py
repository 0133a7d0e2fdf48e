"""Helpers the benchmark scripts share: a display (xvfb-run when none is set), private XDG
folders, books packed from the end-to-end fixture, a local listener that pages tell when they have
painted, timing a program until that report, and waiting for a condition.

Scripts import it with sys.path.insert(0, <repo>/bench/lib); import benchlib.
"""
import http.server
import os
import shutil
import subprocess
import sys
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FIXTURE_BOOK = os.path.join(ROOT, "tests", "e2e", "fixtures", "book")
# Books get the product's own start-up page, as compiled books do.
INIT_PAGE = os.path.join(ROOT, "templates", "init", "init.html")
XVFB_SCREEN = "-screen 0 1280x1024x24"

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
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", XVFB_SCREEN, sys.executable] + sys.argv)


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
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(tmp, "config"), XDG_CACHE_HOME=os.path.join(tmp, "cache"),
               XDG_DATA_HOME=os.path.join(tmp, "data"), TMPDIR=tmp, NO_AT_BRIDGE="1")
    if runtime:
        env["XDG_RUNTIME_DIR"] = os.path.join(tmp, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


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
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return
        time.sleep(0.005)
    raise SystemExit("timed out waiting for " + what)


def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True).stdout.split()


def pack_book(app, tree, out):
    """Packs a folder behind the viewer the build made."""
    subprocess.run([os.path.join(app, "quilletc"), "pack", tree, out, "--stub", os.path.join(app, "ebook")],
                   check=True, capture_output=True)
    return out


def beacon_fixture_book(app, tmp, port, cfg=()):
    """The end-to-end fixture book with the init page, whose start page (eBook/index.html, opened
    with ?port=PORT) carries the beacon, and extra configuration lines; returns the packed book
    and the start page's file."""
    tree = os.path.join(tmp, "book")
    shutil.copytree(FIXTURE_BOOK, tree)
    shutil.copyfile(INIT_PAGE, os.path.join(tree, "Data", "init.html"))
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

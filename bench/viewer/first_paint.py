#!/usr/bin/env python3
"""First paint of a book's start page against a bare one-pane WebKitGTK window, measured in the
same run: both show the same page, which reports its second animation frame after load to a local
HTTP listener; the time from process start to that report is the figure. Runs alternate.

Usage: first_paint.py APP_DIR BENCH_DIR [RUNS] [--quick]   (needs a display; runs itself under
xvfb-run; --quick: no warm-up run)
"""
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "..", "tests", "e2e", "fixtures", "book")
# The book gets the product's own start-up page, as compiled books do.
INIT_PAGE = os.path.join(HERE, "..", "..", "templates", "init", "init.html")
BEACON = """<script>
addEventListener('load', function () {
  requestAnimationFrame(function () { requestAnimationFrame(function () {
    new Image().src = 'http://127.0.0.1:' + location.search.split('port=')[1] + '/painted';
  }); });
});
</script>"""

arrived = threading.Event()


class Listener(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/painted"):
            arrived.set()
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def measure(cmd, env):
    arrived.clear()
    start = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not arrived.wait(60):
            raise SystemExit("no paint report from " + cmd[0])
        return time.monotonic() - start
    finally:
        proc.kill()
        proc.wait()


def main():
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    app, bench = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    quick = "--quick" in sys.argv[4:]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Listener)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]

    tmp = tempfile.mkdtemp(prefix="quillet-paint-")
    try:
        tree = os.path.join(tmp, "book")
        shutil.copytree(FIXTURE, tree)
        shutil.copyfile(INIT_PAGE, os.path.join(tree, "Data", "init.html"))
        page = os.path.join(tree, "eBook", "index.html")
        with open(page) as f:
            html = f.read().replace("</body>", BEACON + "</body>")
        with open(page, "w") as f:
            f.write(html)
        cfg = os.path.join(tree, "Data", "ebook.cfg")
        with open(cfg) as f:
            lines = [l for l in f.read().splitlines() if l and not l.startswith(("Common-StartFile", "Misc-"))]
        lines.append("Common-StartFile=quillet://eBook/index.html?port=%d" % port)
        with open(cfg, "w") as f:
            f.write("\r\n".join(lines) + "\r\n")
        book = os.path.join(tmp, "book.bin")
        subprocess.run([os.path.join(app, "quilletc"), "pack", tree, book, "--stub", os.path.join(app, "ebook")],
                       check=True, capture_output=True)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(tmp, "config"), XDG_CACHE_HOME=os.path.join(tmp, "cache"),
                   XDG_DATA_HOME=os.path.join(tmp, "data"), TMPDIR=tmp, NO_AT_BRIDGE="1")
        bare_url = "file://%s?port=%d" % (page, port)
        programs = {
            "bare one-pane window, sandboxed web process as the book's": [os.path.join(bench, "bare_pane_bench"), bare_url, "--sandbox"],
            "bare one-pane window, engine defaults (no sandbox)": [os.path.join(bench, "bare_pane_bench"), bare_url],
            "book (init page, then start pages in four panes)": [book],
        }
        times = {name: [] for name in programs}
        for cmd in programs.values() if not quick else ():  # warm the disk cache for all
            measure(cmd, env)
        for _ in range(runs):
            for name, cmd in programs.items():
                times[name].append(measure(cmd, env))
        medians = {name: statistics.median(t) for name, t in times.items()}
        book_ms = medians["book (init page, then start pages in four panes)"]
        print("first paint, process start to the start page's second frame, median of %d runs (limit 1.25x):" % runs)
        for name, t in times.items():
            ratio = "" if t is times["book (init page, then start pages in four panes)"] else \
                ", book ratio %.2f" % (book_ms / medians[name])
            print("  %s: %.0f ms%s  [%s]" % (name, medians[name] * 1000, ratio, " ".join("%.0f" % (x * 1000) for x in t)))
    finally:
        server.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()

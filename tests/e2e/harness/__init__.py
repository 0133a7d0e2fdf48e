"""Shared harness of the end-to-end tests: private XDG and temporary folders per test, books packed
with quilletc, the real programs started and their panes driven through WebKitWebDriver, and a
main() that every test file runs.

A test file: `import harness`, subclass harness.BookTestCase, end with `harness.main()`.
Usage of a test file: FILE.py --app APP_DIR --artifacts DIR [unittest options]
Needs a display; without one it runs itself again under xvfb-run.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE_BOOK = os.path.join(HERE, "fixtures", "book")
# Books get the product's own start-up page, as compiled books do.
INIT_PAGE = os.path.join(HERE, "..", "..", "templates", "init", "init.html")
SEARCH_BAR_TEMPLATE = os.path.join(HERE, "..", "..", "templates", "searchbar", "Classic")
STUB_MESSAGE = "This is an eBook Quillet Stub file."
CORRUPT_MESSAGE = "Exe file is corrupt!"
EXIT_URL = "https://example.invalid/goodbye"
ARGS = None  # parsed command line
RUN_ROOT = None  # private folder of this run


def wait_for(predicate, timeout=20.0, step=0.1, what="condition"):
    """Polls predicate until it returns a true value; fails the test on the deadline."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        try:
            last = predicate()
            if last:
                return last
        except Exception as error:  # the program may still be starting
            last = error
        time.sleep(step)
    raise AssertionError("timed out waiting for %s (last: %r)" % (what, last))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class LocalSite:
    """A web site on 127.0.0.1, for tests that need pages from outside a book: one fixed HTML page
    for every address, or the files of a folder. close() stops it."""

    def __init__(self, page=None, directory=None):
        class Quiet:
            def log_message(self, *args):
                pass

        class FixedPage(Quiet, http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                body = page.encode() if isinstance(page, str) else page
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        class Files(Quiet, http.server.SimpleHTTPRequestHandler):
            pass

        handler = FixedPage if directory is None else functools.partial(Files, directory=directory)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.server.server_address[1], path)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Sandbox:
    """Private folders for one book: config (registry), cache, data, temporary files, and a
    desktop handler for https addresses that records what it is asked to open."""

    def __init__(self, root):
        self.root = root
        self.dirs = {name: os.path.join(root, name) for name in ("config", "data", "tmp")}
        # One cache folder for the whole run (and for every test program of the build that shares
        # the display): the accessibility bus that the first program starts on the display keeps
        # its socket there, and later books' sandboxes bind it.
        self.dirs["cache"] = os.environ.get("QUILLET_TEST_CACHE") or os.path.join(RUN_ROOT, "cache")
        for d in self.dirs.values():
            os.makedirs(d, exist_ok=True)
        self.opened_log = os.path.join(root, "opened.txt")
        recorder = os.path.join(root, "record-url.sh")
        with open(recorder, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.opened_log)
        os.chmod(recorder, 0o755)
        apps = os.path.join(self.dirs["data"], "applications")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "quillet-test-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n"
                    "MimeType=x-scheme-handler/https;x-scheme-handler/http;\nNoDisplay=true\n" % recorder)
        with open(os.path.join(self.dirs["config"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/https=quillet-test-recorder.desktop\n"
                    "x-scheme-handler/http=quillet-test-recorder.desktop\n")

    def env(self):
        env = dict(os.environ)
        env.update(XDG_CONFIG_HOME=self.dirs["config"], XDG_CACHE_HOME=self.dirs["cache"],
                   XDG_DATA_HOME=self.dirs["data"], TMPDIR=self.dirs["tmp"], NO_AT_BRIDGE="1")
        env.pop("BROWSER", None)
        return env

    def opened(self):
        if not os.path.exists(self.opened_log):
            return []
        with open(self.opened_log) as f:
            return [line.strip() for line in f if line.strip()]

    def registry_files(self):
        reg = os.path.join(self.dirs["config"], "quillet", "registry")
        return sorted(os.listdir(reg)) if os.path.isdir(reg) else []


def pack_book(source, out):
    quilletc = os.path.join(ARGS.app, "quilletc")
    stub = os.path.join(ARGS.app, "ebook")
    subprocess.run([quilletc, "pack", source, out, "--stub", stub], check=True, capture_output=True)
    os.chmod(out, 0o755)
    return out


def build_sample_book(out):
    """The sample project compiled with quilletc to `out`."""
    project = os.path.join(HERE, "..", "..", "sample", "sample.qlb")
    subprocess.run([os.path.join(ARGS.app, "quilletc"), "build", project, "--output", out],
                   check=True, capture_output=True, timeout=120)
    return out


def pids_of(program):
    """Processes whose executable is exactly this file."""
    real = os.path.realpath(program)
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % entry) == real:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def cmdline(pid):
    """A process's command line as one text ("" once it has gone)."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def descendants(root):
    """Every process below `root`, children first."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    out, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            out.append(child)
            todo.append(child)
    return out


def web_processes(root):
    """The web processes below `root`: the engine's own, not the sandbox launchers that carry its
    name in their command lines, nor the network process."""
    def comm(pid):
        try:
            with open("/proc/%d/comm" % pid) as f:
                return f.read().strip()
        except OSError:
            return ""
    return [p for p in descendants(root) if comm(p).startswith("WebKitWebProc")]


def visible_windows(pid=None, name=None):
    cmd = ["xdotool", "search", "--onlyvisible"]
    if pid is not None:
        cmd += ["--pid", str(pid)]
    if name is not None:
        cmd += ["--name", name]
    else:
        cmd += ["--name", "."]
    result = subprocess.run(cmd, capture_output=True, text=True)
    return [int(w) for w in result.stdout.split()]


class WebDriver:
    """Raw W3C WebDriver over HTTP against WebKitWebDriver, one driver and session per book run."""

    def __init__(self, book, env, page_load_strategy="normal", args=()):
        self.port = free_port()
        self.log = open(book + ".driver.txt", "ab")
        self.proc = subprocess.Popen(["WebKitWebDriver", "--port=%d" % self.port], env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.base = "http://127.0.0.1:%d" % self.port
        wait_for(lambda: self._call("GET", "/status")["value"]["ready"], what="WebDriver to listen")
        caps = {"capabilities": {"alwaysMatch": {
            "pageLoadStrategy": page_load_strategy,
            "webkitgtk:browserOptions": {"binary": book, "args": ["--automation"] + list(args)}}}}
        try:
            self.session = self._call("POST", "/session", caps, timeout=60)["value"]["sessionId"]
        except Exception:
            subprocess.run("ps -eo pid,ppid,stat,etime,args | grep -vE 'ps -eo|grep' | cut -c1-160 >> %s.ps.driver.txt" % book, shell=True)
            raise
        self.book = book

    def _call(self, method, path, body=None, timeout=30):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            raise RuntimeError("%s %s: %s" % (method, path, error.read()[:400]))

    def cmd(self, method, path, body=None):
        return self._call(method, "/session/%s%s" % (self.session, path), body)["value"]

    def handles(self):
        return self.cmd("GET", "/window/handles")

    def switch(self, handle):
        self.cmd("POST", "/window", {"handle": handle})

    def run(self, script, *args):
        return self.cmd("POST", "/execute/sync", {"script": script, "args": list(args)})

    def pane_states(self):
        """location and title of every pane, by handle."""
        states = {}
        for handle in self.handles():
            self.switch(handle)
            states[handle] = tuple(self.run("return [location.href, document.title]"))
        return states

    def pane_with(self, url_part):
        for handle, (url, _title) in self.pane_states().items():
            if url_part.lower() in url.lower():
                self.switch(handle)
                return handle
        raise AssertionError("no pane shows " + url_part)

    def close_book(self):
        """Closes the book the way a desktop session does, then ends the driver."""
        for pid in pids_of(self.book):
            os.kill(pid, 15)
        try:
            wait_for(lambda: not pids_of(self.book), timeout=15, what="the book to exit")
        finally:
            try:
                self._call("DELETE", "/session/" + self.session, timeout=10)
            except Exception:
                pass
            self.proc.terminate()
            self.proc.wait(timeout=10)
            self.log.close()


START_PANES = {
    "main": ("quillet://ebook/index.html", "Fixture start page"),
    "contents": ("quillet://ebook/contents.html", "Fixture contents"),
    "search": ("quillet://search/index.html", "Fixture search"),
    "control bar": ("quillet://controlbar/index.html", "Fixture control bar"),
}


class BookTestCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="quillet-e2e-")
        self.sandbox = Sandbox(self.tmp)
        self.driver = None

    def tearDown(self):
        if self.driver:
            try:
                self.driver.close_book()
            except Exception:
                pass
        # Crash logs and driver output of a failed run are kept as artefacts.
        if ARGS:
            keep = os.path.join(ARGS.artifacts, self.id().split(".")[-1])
            for folder, _, files in os.walk(self.tmp):
                for name in files:
                    if name.endswith((".log", ".driver.txt")):
                        os.makedirs(keep, exist_ok=True)
                        shutil.copy(os.path.join(folder, name), keep)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def make_book(self, name="book.bin", cfg_changes=None, source=FIXTURE_BOOK):
        tree = os.path.join(self.tmp, name + ".src")
        shutil.copytree(source, tree)
        shutil.copyfile(INIT_PAGE, os.path.join(tree, "Data", "init.html"))
        if cfg_changes:
            cfg_path = os.path.join(tree, "Data", "ebook.cfg")
            with open(cfg_path) as f:
                lines = [l.rstrip("\r\n") for l in f if l.strip()]
            for key, value in cfg_changes.items():
                lines = [l for l in lines if not l.lower().startswith(key.lower() + "=")]
                lines.append("%s=%s" % (key, value))
            with open(cfg_path, "w") as f:
                f.write("\r\n".join(lines) + "\r\n")
        return pack_book(tree, os.path.join(self.tmp, name))

    def start(self, book, panes=START_PANES):
        self.driver = WebDriver(book, self.sandbox.env())
        wait_for(lambda: self.start_pages_loaded(panes), timeout=30, what="the start pages")
        return self.driver

    def start_pages_loaded(self, panes=START_PANES):
        shown = {(url.lower(), title) for url, title in self.driver.pane_states().values()}
        return all((url, title) in shown for url, title in panes.values())

    def stop(self):
        self.driver.close_book()
        self.driver = None


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--artifacts", required=True)
    ARGS, rest = parser.parse_known_args()
    if not os.environ.get("DISPLAY"):
        if shutil.which("xvfb-run") is None:
            print("no display and no xvfb-run: end-to-end tests skipped")
            sys.exit(77)
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    ARGS.app = os.path.abspath(ARGS.app)
    ARGS.artifacts = os.path.abspath(ARGS.artifacts)
    global RUN_ROOT
    RUN_ROOT = tempfile.mkdtemp(prefix="quillet-e2e-run-")
    try:
        unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        shutil.rmtree(RUN_ROOT, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""End-to-end tests of the viewer stub: packs the fixture book with quilletc, starts the real book
program in private XDG and temporary folders, and drives its panes through WebKitWebDriver.

Usage: run_e2e.py --app APP_DIR --artifacts DIR [unittest options]
Needs a display; without one it runs itself again under xvfb-run.
"""
import argparse
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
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

    def __init__(self, book, env, page_load_strategy="normal"):
        self.port = free_port()
        self.log = open(book + ".driver.txt", "ab")
        self.proc = subprocess.Popen(["WebKitWebDriver", "--port=%d" % self.port], env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.base = "http://127.0.0.1:%d" % self.port
        wait_for(lambda: self._call("GET", "/status")["value"]["ready"], what="WebDriver to listen")
        caps = {"capabilities": {"alwaysMatch": {
            "pageLoadStrategy": page_load_strategy,
            "webkitgtk:browserOptions": {"binary": book, "args": ["--automation"]}}}}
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


class ContainerMessageTest(BookTestCase):
    """A stub without a container and a damaged book show their message and no main window."""

    def run_until_message(self, program, message):
        proc = subprocess.Popen([program], env=self.sandbox.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        try:
            boxes = wait_for(lambda: visible_windows(pid=proc.pid), what="the message box")
            names = [subprocess.run(["xdotool", "getwindowname", str(w)], capture_output=True,
                                    text=True).stdout.strip() for w in boxes]
            self.assertEqual(names, ["eBook Quillet"], "only the message box may show")
            subprocess.run(["xdotool", "windowfocus", "--sync", str(boxes[0])], capture_output=True)
            subprocess.run(["xdotool", "key", "Return"], capture_output=True)
            proc.wait(timeout=15)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        self.assertEqual(proc.returncode, 0)
        with proc.stderr:
            self.assertIn(message, proc.stderr.read())
        self.assertEqual(self.sandbox.registry_files(), [], "no book key may be created")

    def test_messages(self):
        stub = os.path.join(self.tmp, "stub.bin")
        shutil.copy(os.path.join(ARGS.app, "ebook"), stub)
        damaged = self.make_book("damaged.bin")
        stub_size = os.path.getsize(os.path.join(ARGS.app, "ebook"))
        with open(damaged, "r+b") as f:  # one byte inside the archive, under the check value
            f.seek(stub_size + (os.path.getsize(damaged) - stub_size) // 2)
            byte = f.read(1)
            f.seek(-1, 1)
            f.write(bytes([byte[0] ^ 0xFF]))
        for program, message in ((stub, STUB_MESSAGE), (damaged, CORRUPT_MESSAGE)):
            with self.subTest(message=message):
                self.run_until_message(program, message)


class CrashLogTest(BookTestCase):
    def test_fatal_signal_is_logged_beside_the_program(self):
        program = os.path.join(self.tmp, "guide.bin")
        shutil.copy(os.path.join(ARGS.app, "ebook"), program)
        proc = subprocess.Popen([program], env=self.sandbox.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: visible_windows(pid=proc.pid), what="the message box")
            os.kill(proc.pid, 11)
            proc.wait(timeout=15)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        self.assertEqual(proc.returncode, -11, "the signal still ends the program")
        with open(os.path.join(self.tmp, "guide.log")) as f:
            log = f.read()
        for part in ("fatal signal SIGSEGV", "Message: ", "Call stack: ", "ViewerWindow"):
            self.assertIn(part, log)


class RunningBookTest(BookTestCase):
    def test_start_pages_scripting_and_missing_pages(self):
        driver = self.start(self.make_book())
        self.assertEqual(len(driver.handles()), 4, "four panes")

        os.makedirs(ARGS.artifacts, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(ARGS.artifacts, "ebook-running.png")],
                       capture_output=True, timeout=30)
        windows = [w for pid in pids_of(driver.book) for w in visible_windows(pid=pid)]
        names = {subprocess.run(["xdotool", "getwindowname", str(w)], capture_output=True,
                                text=True).stdout.strip() for w in windows}
        self.assertIn("Fixture Book of Tests", names, "the window is titled with the book name")

        driver.pane_with("ebook/index.html")
        # Each read of window.external is a new root, and every read of Registry a new object.
        identity = driver.run("""
            var r = window.external;
            return [window.external !== window.external, r.Registry !== r.Registry];""")
        self.assertEqual(identity, [True, True])

        # A failing member raises a script error that carries the native message.
        message = driver.run("""
            try { window.external.TempExtract(); return 'no error'; }
            catch (e) { return String(e.message); }""")
        self.assertIn("Wrong number of arguments for TempExtract", message)

        # A file extracted through a stored root lives while the page holds the root.
        path = driver.run("window.kept = window.external; return window.kept.TempExtract('style/book.css');")
        self.assertTrue(path.startswith(self.sandbox.dirs["tmp"]), path)
        with open(path) as f, open(os.path.join(FIXTURE_BOOK, "eBook", "style", "book.css")) as g:
            self.assertEqual(f.read(), g.read())

        # A missing entry shows the book's not-found page under the requested address.
        driver.cmd("POST", "/url", {"url": "quillet://eBook/no-such-page.html"})
        wait_for(lambda: driver.run("return document.title") == "Page not found", what="the not-found page")
        self.assertEqual(driver.run("return location.href"), "quillet://eBook/no-such-page.html")
        wait_for(lambda: not os.path.exists(path), timeout=30, what="the temporary file to go with its page")

    def test_root_keeps_its_sub_objects(self):
        driver = self.start(self.make_book())
        driver.pane_with("ebook/index.html")
        result = driver.run("""
            var r = window.external, out = {};
            ['Common', 'Dialogs', 'ControlBar', 'Search'].forEach(function (name) {
              try { var first = r[name]; first = null; out[name] = r[name] === r[name]; }
              catch (e) { out[name] = String(e.message); }
            });
            return out;""")
        self.assertIs(result.pop("Search"), True)
        for name, same in result.items():
            if "not available" not in str(same):
                self.assertIs(same, True, "%s: %r" % (name, same))

        # A Search object keeps the results of its own last query, so they tell which object a
        # read returns. The first script keeps only the root; its reference to the Search object
        # ends with the script.
        count = driver.run("""
            window.keptRoot = window.external;
            return window.keptRoot.Search.DoSearch('welcome', false, true, true, false);""")
        self.assertEqual(count, 1)
        seen = driver.run("""
            var again = window.keptRoot.Search, other = window.external.Search;
            return [again.ResultTitle(0), again.ResultLocation(0), other.ResultTitle(0),
                    other === again, window.external.Search === other];""")
        self.assertEqual(seen, ["Fixture start page", "quillet://ebook/index.html", "", False, False],
                         "one root keeps its Search object; another root has a new one")

    def test_search_pane_lists_the_results_of_a_query(self):
        source = os.path.join(self.tmp, "search-book")
        shutil.copytree(FIXTURE_BOOK, source)
        shutil.copytree(SEARCH_BAR_TEMPLATE, os.path.join(source, "Search"), dirs_exist_ok=True)
        book = self.make_book(source=source, cfg_changes={"Search-HighlightEnabled": "1"})
        panes = dict(START_PANES, search=("quillet://search/index.html", "Search"))
        driver = self.start(book, panes)
        driver.pane_with("search/index.html")
        wait_for(lambda: driver.run("return document.readyState") == "complete", what="the search page")
        self.assertEqual(driver.run("return document.getElementById('hlrow').style.display"), "",
                         "the book offers highlighting")
        lanterns = ["Lanterns of the harbour", "quillet://ebook/harbour/lanterns.html"]
        tides = ["tides and moorings", "quillet://ebook/tides.html"]
        # query, whole words, all words, listed results; the not-found page holds "harbour" too
        # but is never listed.
        cases = (("Harbour", True, True, [lanterns, tides]),
                 ("lanterns HARBOUR", True, True, [lanterns]),
                 ("lantern tides", False, False, [lanterns, tides]),
                 ("lantern tides", True, False, [tides]),
                 ("lantern tides", False, True, []))
        for query, whole, every, expected in cases:
            with self.subTest(query=query, whole_words=whole, all_words=every):
                listed = driver.run("""
                    document.getElementById('query').value = arguments[0];
                    document.getElementById('wholewords').checked = arguments[1];
                    document.getElementById('allwords').checked = arguments[2];
                    document.getElementById('go').click();
                    return [document.getElementById('status').textContent,
                            Array.prototype.map.call(document.querySelectorAll('#results a'), function (a) {
                              return [a.textContent, a.getAttribute('href')]; })];""", query, whole, every)
                self.assertEqual(listed[1], expected, listed[0])
                if expected:
                    self.assertIn("There are %d items" % len(expected), listed[0])
                else:
                    self.assertIn("no items", listed[0])

    def test_other_panes_load_while_the_start_page_is_still_loading(self):
        # The start page's image comes from a server that never answers, so its load never ends.
        silent = socket.socket()
        silent.bind(("127.0.0.1", 0))
        silent.listen(8)
        self.addCleanup(silent.close)
        tree = os.path.join(self.tmp, "slow.src")
        shutil.copytree(FIXTURE_BOOK, tree)
        with open(os.path.join(tree, "eBook", "slow.html"), "w") as f:
            f.write('<!DOCTYPE html><title>Slow start page</title><img src="http://127.0.0.1:%d/never.png">'
                    % silent.getsockname()[1])
        book = self.make_book(cfg_changes={"Common-StartFile": "quillet://eBook/slow.html"}, source=tree)
        panes = dict(START_PANES, main=("quillet://ebook/slow.html", "Slow start page"))
        # Scripts must run in a pane whose page is still loading.
        self.driver = WebDriver(book, self.sandbox.env(), page_load_strategy="none")
        wait_for(lambda: self.start_pages_loaded(panes), timeout=30, what="the other start pages")
        self.driver.pane_with("ebook/slow.html")
        self.assertNotEqual(self.driver.run("return document.readyState"), "complete")

    def test_last_seen_main_page_opens_unless_it_is_the_init_page(self):
        book = self.make_book(cfg_changes={"Brsr-OpenLastSeenPageOnStartup": "1"})
        cases = (("QUILLET://Data/Init.html", "Fixture start page"),
                 ("quillet://eBook/chapter%201.html", "Chapter 1"))
        driver = self.start(book)
        for stored, expected_title in cases:
            with self.subTest(stored=stored):
                driver.pane_with("ebook/")
                # The page is shown as well, so the value stays whether or not closing stores the
                # main pane's page itself.
                driver.cmd("POST", "/url", {"url": stored})
                wait_for(lambda: driver.run("return document.readyState") == "complete", what="the page")
                driver.run("window.external.Registry.EBookWriteString('LastMainPage', arguments[0]);", stored)
                self.stop()
                driver = self.driver = WebDriver(book, self.sandbox.env())
                wait_for(lambda: any(title == expected_title for _, title in driver.pane_states().values()),
                         timeout=30, what="the main pane to show " + expected_title)

    def test_registry_values_and_exit_address_across_restarts(self):
        for once, expected_opens in (("1", [EXIT_URL]), ("0", [EXIT_URL, EXIT_URL])):
            with self.subTest(exit_url_once=once):
                self.sandbox = Sandbox(os.path.join(self.tmp, "once" + once))
                book = self.make_book("book%s.bin" % once, {"Misc-EBookExitURLOnce": once})
                driver = self.start(book)
                driver.pane_with("ebook/index.html")
                driver.run("window.external.Registry.EBookWriteString('Kept', 'across runs');")
                self.stop()
                wait_for(lambda: self.sandbox.opened() == [EXIT_URL], what="the exit address")

                driver = self.start(book)
                driver.pane_with("ebook/index.html")
                self.assertEqual(driver.run("return window.external.Registry.EBookReadString('Kept');"),
                                 "across runs")
                self.stop()
                time.sleep(1.5 if once == "1" else 0)
                wait_for(lambda: self.sandbox.opened() == expected_opens, timeout=10,
                         what="exit address count")
                time.sleep(0.5)
                self.assertEqual(self.sandbox.opened(), expected_opens)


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
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        shutil.rmtree(RUN_ROOT, ignore_errors=True)


if __name__ == "__main__":
    main()

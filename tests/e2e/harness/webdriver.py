"""Pages driven as a script sees them: a raw W3C WebDriver client of WebKitWebDriver, and a web
site on 127.0.0.1 for pages from outside a book."""
import functools
import http.server
import json
import os
import socket
import subprocess
import threading
import urllib.error
import urllib.request

from .processes import pids_of
from .waits import wait_for

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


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

    def run_async(self, script, *args, timeout=30):
        """Runs a script that ends by calling its last argument with the result."""
        body = {"script": script, "args": list(args)}
        return self._call("POST", "/session/%s/execute/async" % self.session, body, timeout=timeout)["value"]

    def find(self, css):
        """The id of the first element of the current pane's page that matches a CSS selector."""
        return self.cmd("POST", "/element", {"using": "css selector", "value": css})[ELEMENT]

    def click(self, css):
        """A click through the engine (a user gesture) on an element of the current pane's page."""
        self.cmd("POST", "/element/%s/click" % self.find(css), {})

    def type_into(self, css, text):
        """Empties a field of the current pane's page and types text into it as key events."""
        element = self.find(css)
        self.cmd("POST", "/element/%s/clear" % element, {})
        self.cmd("POST", "/element/%s/value" % element, {"text": text})

    def go(self, url):
        """Loads an address in the current pane."""
        self.cmd("POST", "/url", {"url": url})

    def wait_loaded(self, what="the page to load"):
        """Waits until the current pane's document has loaded."""
        wait_for(lambda: self.run("return document.readyState") == "complete", what=what)

    def wait_drawn(self, what="the page to be drawn"):
        """Waits until the current pane's document, its pictures included, has loaded and a frame
        has been drawn since."""
        self.wait_loaded(what)
        wait_for(lambda: self.run("return Array.prototype.every.call(document.images, function (i) {"
                                  " return i.complete; })"), what=what + " (its pictures)")
        # A pane that is not on the screen draws no frames.
        self.run_async("var done = arguments[0];"
                       " if (document.visibilityState !== 'visible') { done(false); return; }"
                       " requestAnimationFrame(function () { requestAnimationFrame(function () { done(true); }); });")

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



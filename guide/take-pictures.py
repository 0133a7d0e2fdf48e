#!/usr/bin/env python3
"""Takes the user guide's pictures from the real programs of a build, under Xvfb, and writes them
into guide/book/images/:

  viewer.png             the sample book with its left panel open (first-book.html)
  search.png             this guide's search pane with results and the hits marked (reading.html)
  popup.png              a definition shown in the popup beside its word (reference/popup.html)
  quillet-window.png     the compiler window, General page (compiler-window.html)
  quillet-files.png      its Files page with a project open (first-book.html)
  quillet-interface.png  its Interface page (compiler-window.html)

Usage, from the top folder after `make build`:  python3 guide/take-pictures.py
Options: --app DIR (default build/app), --out DIR (default guide/book/images), --only NAME...
The guide is compiled from its sources for the pictures; rebuild afterwards (`make build`) so
that build/app/guide carries the new pictures.
Without a display it runs itself again under xvfb-run. Every program runs with private XDG
folders, so nothing of the user's own settings shows or changes.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402  (the end-to-end tests' driver of the real programs)
from harness import Sandbox, WebDriver, pids_of, visible_windows, wait_for  # noqa: E402

GUIDE_WORDS = "staging folder"
GUIDE_RESULT = "Every project setting"  # the result opened for search.png
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True).stdout.strip()


def geometry(window):
    out = dict(line.split("=") for line in xdo("getwindowgeometry", "--shell", window).splitlines())
    return int(out["X"]), int(out["Y"]), int(out["WIDTH"]), int(out["HEIGHT"])


def shoot_window(window, path):
    subprocess.run(["import", "-window", str(window), path], check=True, capture_output=True, timeout=30)
    print("wrote", os.path.relpath(path, ROOT))


def shoot_screen_part(rect, path):
    """The screen inside rect, so that windows over it (the popup) are in the picture."""
    x, y, w, h = rect
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path],
                   check=True, capture_output=True, timeout=30)
    print("wrote", os.path.relpath(path, ROOT))


def all_pages_complete(driver):
    for handle in driver.handles():
        driver.switch(handle)
        wait_for(lambda: driver.run("return document.readyState") == "complete", what="every page")


def pane_origin(driver, pane, window, at):
    """Where the pane's (0, 0) lies on the screen: the pointer is moved to `at` (a fraction of the
    window's size, a point known to lie in that pane) and the pane's own mouse event tells."""
    driver.pane_with(pane)
    driver.run("window.__origin = null; document.addEventListener('mousemove', function (e) {"
               " window.__origin = [e.screenX - e.clientX, e.screenY - e.clientY]; }, true);")
    x, y, w, h = geometry(window)
    for step in range(6):  # a move the pane sees: wiggle a little
        xdo("mousemove", int(x + w * at[0]) + step, int(y + h * at[1]) + step)
        origin = driver.run("return window.__origin")
        if origin:
            return origin
        time.sleep(0.2)
    raise AssertionError("the %s pane saw no pointer" % pane)


def click_in_pane(driver, pane, window, at, css):
    """A real pointer click on the element's middle."""
    ox, oy = pane_origin(driver, pane, window, at)
    rx, ry = driver.run("var r = document.querySelector(arguments[0]).getBoundingClientRect();"
                        " return [r.left + r.width / 2, r.top + r.height / 2]", css)
    xdo("mousemove", int(ox + rx), int(oy + ry))
    time.sleep(0.3)
    xdo("click", "1")


class Session:
    def __init__(self, out):
        self.out = out
        self.tmp = tempfile.mkdtemp(prefix="quillet-pictures-")
        harness.RUN_ROOT = self.tmp
        self.driver = None

    def sandbox(self, name):
        return Sandbox(os.path.join(self.tmp, name))

    def open_book(self, book, name, panes):
        self.driver = WebDriver(book, self.sandbox(name).env())
        driver = self.driver
        wait_for(lambda: all(any(p in url.lower() for url, _ in driver.pane_states().values()) for p in panes),
                 timeout=40, what="the book's panes")
        all_pages_complete(driver)
        return wait_for(lambda: visible_windows(pid=pids_of(book)[0], name="."), what="the window")[0]

    def close(self):
        if self.driver:
            self.driver.close_book()
            self.driver = None

    def build(self, project, output):
        subprocess.run([os.path.join(ARGS.app, "quilletc"), "build", project, "--output", output],
                       check=True, capture_output=True, timeout=300)
        return output

    # --- the pictures -----------------------------------------------------------------------

    def viewer(self):
        book = self.build(os.path.join(ROOT, "sample", "sample.qlb"), os.path.join(self.tmp, "garden-birds"))
        window = self.open_book(book, "viewer", ["quillet://ebook/index.html", "contents", "controlbar"])
        time.sleep(1.5)  # pictures and the control bar's buttons
        shoot_window(window, os.path.join(self.out, "viewer.png"))
        self.close()

    def guide_copy(self):
        """The guide compiled from its sources as they are now."""
        guide = os.path.join(self.tmp, "guide")
        if not os.path.exists(guide):
            self.build(os.path.join(ROOT, "guide", "guide.qlb"), guide)
        return guide

    def search(self):
        guide = self.guide_copy()
        window = self.open_book(guide, "search", ["quillet://ebook/index.html", "controlbar"])
        driver = self.driver
        click_in_pane(driver, "controlbar", window, (0.6, 0.02), "img[title='Show Search']")
        wait_for(lambda: driver.pane_with("quillet://search/") and
                 driver.run("return document.readyState === 'complete' && !!document.getElementById('query')"),
                 what="the search pane")
        driver.run("document.getElementById('query').value = arguments[0];"
                   " document.getElementById('allwords').checked = true;"
                   " document.getElementById('wholewords').checked = true;"
                   " document.getElementById('highlight').checked = true;", GUIDE_WORDS)
        click_in_pane(driver, "quillet://search/", window, (0.1, 0.5), "#go")
        wait_for(lambda: driver.run("return document.querySelectorAll('#results a').length") > 0,
                 what="the results")
        address = driver.run("var a = document.querySelectorAll('#results a'); for (var i = 0; i < a.length; i++)"
                             " if (a[i].textContent === arguments[0]) { a[i].id = 'picked'; return a[i].href; }"
                             " return null;", GUIDE_RESULT)
        assert address, "no result titled " + GUIDE_RESULT
        click_in_pane(driver, "quillet://search/", window, (0.1, 0.5), "#picked")
        wait_for(lambda: driver.pane_with(address) and
                 driver.run("return document.querySelectorAll('span[style*=\"background-color\"]').length") > 0,
                 what="the hits marked in the opened page")
        # The first place where the first word is marked (its colour is green), a little below the top.
        driver.run("var s = Array.prototype.filter.call(document.querySelectorAll('span[style]'), function (e) {"
                   " return /background-color: #00ff00/i.test(e.getAttribute('style')); })[0];"
                   " window.scrollTo(0, Math.max(0, s.getBoundingClientRect().top + window.scrollY - 160));")
        xdo("mousemove", 1, 1)
        time.sleep(1.0)
        shoot_window(window, os.path.join(self.out, "search.png"))
        self.close()

    def popup(self):
        guide = self.guide_copy()
        window = self.open_book(guide, "popup", ["quillet://ebook/index.html", "contents", "controlbar"])
        driver = self.driver
        driver.pane_with("quillet://ebook/index.html")
        driver.run("document.querySelector('a.def').id = 'first-def';")
        click_in_pane(driver, "quillet://ebook/index.html", window, (0.7, 0.6), "#first-def")
        popup = wait_for(lambda: [w for w in visible_windows(pid=pids_of(guide)[0], name=".") if w != window],
                         what="the popup window")[0]
        wait_for(lambda: driver.pane_with("contents/defs/") and
                 driver.run("return document.readyState") == "complete", what="the definition in the popup")
        time.sleep(1.0)
        shoot_screen_part(geometry(window), os.path.join(self.out, "popup.png"))
        xdo("windowunmap", popup)
        self.close()

    def compiler(self):
        app = os.path.join(self.tmp, "app")  # projects, staging and output stay out of the build
        os.makedirs(app)
        for program in ("Quillet", "quilletc", "ebook"):
            shutil.copy2(os.path.join(ARGS.app, program), app)
        shutil.copytree(os.path.join(ARGS.app, "Templates"), os.path.join(app, "Templates"))
        # The project of the guide's first book: the sample's pages in a folder "my-book".
        work = os.path.join(self.tmp, "work")
        shutil.copytree(os.path.join(ROOT, "sample", "book"), os.path.join(work, "my-book"))
        project = os.path.join(work, "my-book.qlb")
        subprocess.run([os.path.join(app, "quilletc"), "new", project,
                        "--set", "Common-EbookName=My First Book", "--set", "Common-Author=Ann Author",
                        "--set", "Compiler-EbookFilesDir=my-book", "--set", "Compiler-EbookDefFile=my-book/index.html",
                        "--set", "Compiler-EbookContentsDir=my-book/contents",
                        "--set", "Compiler-EbookContentsDefFile=my-book/contents/toc.html",
                        "--set", "ContentsBar-Enabled=1", "--set", "Compiler-OutEXEFile=my-first-book"],
                       check=True, capture_output=True)
        sandbox = self.sandbox("compiler")
        env = sandbox.env()
        env["XDG_RUNTIME_DIR"] = os.path.join(sandbox.root, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        program = os.path.join(app, "Quillet")
        self.driver = WebDriver(program, env, args=[project])
        driver = self.driver
        wait_for(lambda: any("pages/general.html" in url for url, _ in driver.pane_states().values()),
                 timeout=60, what="the compiler's pages")
        all_pages_complete(driver)
        window = wait_for(lambda: visible_windows(pid=pids_of(program)[0], name="^(.* )?eBook Quillet$"),
                          what="the compiler window")[0]
        for page, name in (("general", "quillet-window.png"), ("files", "quillet-files.png"),
                           ("interface", "quillet-interface.png")):
            driver.pane_with("navbar")
            element = driver.cmd("POST", "/element", {"using": "css selector", "value": "#nav-" + page})[ELEMENT]
            driver.cmd("POST", "/element/%s/click" % element, {})
            wait_for(lambda: driver.pane_with("pages/%s.html" % page) and
                     driver.run("return document.readyState") == "complete", what="the %s page" % page)
            xdo("mousemove", 1, 1)
            time.sleep(1.0)
            shoot_window(window, os.path.join(self.out, name))
        self.close()


PICTURES = ("viewer", "search", "popup", "compiler")
ARGS = None


def main():
    global ARGS
    parser = argparse.ArgumentParser(description="Takes the user guide's pictures from the real programs.")
    parser.add_argument("--app", default=os.path.join(ROOT, "build", "app"))
    parser.add_argument("--out", default=os.path.join(ROOT, "guide", "book", "images"))
    parser.add_argument("--only", nargs="+", choices=PICTURES, default=list(PICTURES))
    ARGS = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    ARGS.app = os.path.abspath(ARGS.app)
    harness.ARGS = ARGS
    session = Session(os.path.abspath(ARGS.out))
    try:
        for name in ARGS.only:
            getattr(session, name)()
    finally:
        try:
            session.close()
        finally:
            shutil.rmtree(session.tmp, ignore_errors=True)


if __name__ == "__main__":
    main()

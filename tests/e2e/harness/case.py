"""The test run (the build's programs, the artefact folder, a private folder that lasts as long as
the run) and the base class of the end-to-end cases, with main()."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from . import books
from .processes import running
from .sandbox import Sandbox
from .waits import wait_for
from .webdriver import WebDriver
from .x11 import ensure_display, visible_windows, xdo

START_PANES = {
    "main": ("quillet://ebook/index.html", "Fixture start page"),
    "contents": ("quillet://ebook/contents.html", "Fixture contents"),
    "search": ("quillet://search/index.html", "Fixture search"),
    "control bar": ("quillet://controlbar/index.html", "Fixture control bar"),
}


class TestRun:
    """What every case of one run shares: the application folder of the build, the artefact
    folder, the registry tool, and a private folder removed by close()."""

    def __init__(self, app, artifacts, registry_tool):
        self.app = os.path.abspath(app)
        self.artifacts = os.path.abspath(artifacts)
        self.registry_tool = os.path.abspath(registry_tool)
        self.root = tempfile.mkdtemp(prefix="quillet-e2e-run-")
        self.cache = os.environ.get("QUILLET_TEST_CACHE") or os.path.join(self.root, "cache")
        self._app_copy = None

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def program(self, name):
        return os.path.join(self.app, name)

    def artifact(self, name):
        """A path in the artefact folder (made when missing)."""
        os.makedirs(self.artifacts, exist_ok=True)
        return os.path.join(self.artifacts, name)

    def app_copy(self):
        """A copy of the application folder made once a run, so that projects, staging and output
        folders a program makes beside itself stay out of the build."""
        if self._app_copy is None:
            app = os.path.join(self.root, "app")
            os.makedirs(app)
            for program in ("Quillet", "quilletc", "ebook", "browser"):
                shutil.copy2(self.program(program), app)
            shutil.copytree(self.program("Templates"), os.path.join(app, "Templates"))
            self._app_copy = app
        return self._app_copy


class BookTestCase(unittest.TestCase):
    """A case with a private folder and sandbox, books packed in it, and the book it started
    under WebDriver ended afterwards. main() hands every case the run as `test_run`."""

    test_run = None

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="quillet-e2e-")
        self.sandbox = self.new_sandbox(self.tmp)
        self.driver = None

    def tearDown(self):
        if self.driver:
            try:
                self.driver.close_book()
            except Exception:
                pass
        # Crash logs and driver output of a failed run are kept as artefacts.
        keep = os.path.join(self.test_run.artifacts, self.id().split(".")[-1])
        for folder, _, files in os.walk(self.tmp):
            for name in files:
                if name.endswith((".log", ".driver.txt")):
                    os.makedirs(keep, exist_ok=True)
                    shutil.copy(os.path.join(folder, name), keep)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def new_sandbox(self, root):
        return Sandbox(root, self.test_run.cache, self.test_run.registry_tool)

    def pack_book(self, tree, out):
        return books.pack_book(self.test_run.app, tree, out)

    def make_book(self, name="book.bin", cfg_changes=None, source=books.FIXTURE_BOOK, files=None, appends=None):
        """The book `name` in the case's folder: `source` with the init page, extra files and
        configuration changes (see books.book_tree)."""
        tree = books.book_tree(os.path.join(self.tmp, name + ".src"), source, files, appends, cfg_changes)
        return self.pack_book(tree, os.path.join(self.tmp, name))

    def sample_book(self):
        return books.build_sample_book(self.test_run.app, os.path.join(self.tmp, "garden-birds"))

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

    def check_container_message(self, program, message):
        """A program without a container, or with a damaged one, shows only its message box, ends
        with 0 once it is answered, says why on standard error and creates no registry key."""
        with running([program], self.sandbox.env(), kill=True, stderr=subprocess.PIPE, text=True) as proc:
            boxes = wait_for(lambda: visible_windows(pid=proc.pid), what="the message box")
            names = [xdo("getwindowname", w) for w in boxes]
            self.assertEqual(names, ["eBook Quillet"], "only the message box may show")
            xdo("windowfocus", "--sync", boxes[0])
            xdo("key", "Return")
            proc.wait(timeout=15)
            with proc.stderr:
                stderr = proc.stderr.read()
        self.assertEqual(proc.returncode, 0)
        self.assertIn(message, stderr)
        self.assertEqual(self.sandbox.registry_files(), [], "no book key may be created")


def main():
    """Runs the cases of the calling test file: FILE.py --app APP_DIR --artifacts DIR
    --registry-tool PROGRAM [unittest options]. Needs a display; without one it runs itself
    again under xvfb-run."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--registry-tool", required=True)
    args, rest = parser.parse_known_args()
    if not ensure_display():
        print("no display and no xvfb-run: end-to-end tests skipped")
        sys.exit(77)
    run = TestRun(args.app, args.artifacts, args.registry_tool)
    BookTestCase.test_run = run
    try:
        unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        BookTestCase.test_run = None
        run.close()

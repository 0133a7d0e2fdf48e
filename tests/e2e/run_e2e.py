#!/usr/bin/env python3
"""End-to-end tests of the viewer stub: start-up messages, crash log, the start pages, scripting,
search and what a book keeps across runs."""
import os
import shutil
import socket

import harness
from harness import (BookTestCase, CORRUPT_MESSAGE, EXIT_URL, FIXTURE_BOOK, SEARCH_BAR_TEMPLATE,
                     START_PANES, STUB_MESSAGE, WebDriver, pids_of, visible_windows, wait_for, xdo)


class ContainerMessageTest(BookTestCase):
    """A stub without a container and a damaged book show their message and no main window."""

    def test_messages(self):
        stub = os.path.join(self.tmp, "stub.bin")
        shutil.copy(self.test_run.program("ebook"), stub)
        damaged = self.make_book("damaged.bin")
        # one byte inside the archive, under the check value
        harness.damage_archive(damaged, os.path.getsize(self.test_run.program("ebook")))
        for program, message in ((stub, STUB_MESSAGE), (damaged, CORRUPT_MESSAGE)):
            with self.subTest(message=message):
                self.check_container_message(program, message)


class CrashLogTest(BookTestCase):
    def test_fatal_signal_is_logged_beside_the_program(self):
        program = os.path.join(self.tmp, "guide.bin")
        shutil.copy(self.test_run.program("ebook"), program)
        with harness.running([program], self.sandbox.env(), kill=True) as proc:
            wait_for(lambda: visible_windows(pid=proc.pid), what="the message box")
            os.kill(proc.pid, 11)
            proc.wait(timeout=15)
        self.assertEqual(proc.returncode, -11, "the signal still ends the program")
        with open(os.path.join(self.tmp, "guide.log")) as f:
            log = f.read()
        for part in ("fatal signal SIGSEGV", "Message: ", "Call stack: ", "ViewerWindow"):
            self.assertIn(part, log)


class RunningBookTest(BookTestCase):
    def test_start_pages_scripting_and_missing_pages(self):
        driver = self.start(self.make_book())
        self.assertEqual(len(driver.handles()), 4, "four panes")

        harness.screenshot(self.test_run.artifact("ebook-running.png"), check=False)
        windows = [w for pid in pids_of(driver.book) for w in visible_windows(pid=pid)]
        names = {xdo("getwindowname", w) for w in windows}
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
        driver.go("quillet://eBook/no-such-page.html")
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
        driver.wait_loaded("the search page")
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
        slow = ('<!DOCTYPE html><title>Slow start page</title><img src="http://127.0.0.1:%d/never.png">'
                % silent.getsockname()[1])
        book = self.make_book(cfg_changes={"Common-StartFile": "quillet://eBook/slow.html"},
                              files={"eBook/slow.html": slow})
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
                driver.pane_with("ebook/index.html")
                # The page is shown as well, so the value stays whether or not closing stores the
                # main pane's page itself.
                driver.go(stored)
                driver.wait_loaded("the page")
                driver.run("window.external.Registry.EBookWriteString('LastMainPage', arguments[0]);", stored)
                self.stop()
                driver = self.driver = WebDriver(book, self.sandbox.env())
                wait_for(lambda: any(title == expected_title for _, title in driver.pane_states().values()),
                         timeout=30, what="the main pane to show " + expected_title)

    def test_registry_values_and_exit_address_across_restarts(self):
        for once, expected_opens in (("1", [EXIT_URL]), ("0", [EXIT_URL, EXIT_URL])):
            with self.subTest(exit_url_once=once):
                self.sandbox = self.new_sandbox(os.path.join(self.tmp, "once" + once))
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
                # The book has ended, so every address it handed over is being recorded or done.
                wait_for(self.sandbox.openings_done, timeout=10, what="the addresses to be recorded")
                self.assertEqual(self.sandbox.opened(), expected_opens)


if __name__ == "__main__":
    harness.main()

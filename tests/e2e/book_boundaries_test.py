#!/usr/bin/env python3
"""End-to-end tests of what a book cannot do in the real viewer: open a page outside itself that
was planted in its registry key, start a program outside its folder, lose or mangle the texts its
pages store, hide a failed registry write, leave its temporary files behind when it is killed, or
keep four web processes after one has died."""
import os
import signal
import time

import harness
from harness import BookTestCase, FIXTURE_BOOK_KEY, wait_for

REMEMBERS_PAGES = {"Brsr-OpenLastSeenPageOnStartup": "1", "ContentsBar-OpenLastSeenPageOnStartup": "1"}


class BookBoundariesTest(BookTestCase):
    def book_key(self, book):
        """Starts the book once, so that its key exists; returns the key."""
        driver = self.start(book)
        driver.pane_with("ebook/index.html")
        key = driver.run("return window.external.Registry.GetEBookKey()")
        self.stop()
        return key

    def test_a_planted_last_page_outside_the_book_is_ignored(self):
        book = self.make_book(cfg_changes=REMEMBERS_PAGES)
        key = self.book_key(book)
        # Another book's pages could write these into this book's key.
        planted = [
            "javascript:window.external.Registry.EBookWriteString('Ran','planted script');void 0",
            "https://example.invalid/planted",
            "file:///etc/passwd",
        ]
        for value in planted:
            self.sandbox.registry.plant(key, "LastMainPage", value)
            self.sandbox.registry.plant(key, "LastLeftPage", value)
            driver = self.start(book)  # waits for the configured start pages in every pane
            # Nothing to wait for: the check is that the value starts nothing.
            time.sleep(1)
            driver.pane_with("ebook/index.html")
            self.assertEqual(driver.run("return window.external.Registry.EBookReadString('Ran')"), "", value)
            self.stop()
        # The fixture book's exit address opens on its first close; nothing planted ever does.
        self.assertEqual([u for u in self.sandbox.opened() if "planted" in u or "passwd" in u], [])

    def test_execute_file_opens_only_files_in_the_books_folder(self):
        book = self.make_book("shelf/book.bin")
        shelf = os.path.dirname(book)
        marker = os.path.join(self.tmp, "ran.txt")
        for path, text in ((os.path.join(self.tmp, "outside-tool.sh"), "outside"),
                           (os.path.join(shelf, "Additional", "tool.sh"), "inside")):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write('#!/bin/sh\necho %s >> "%s"\n' % (text, marker))
            os.chmod(path, 0o755)
        os.symlink(os.path.join(self.tmp, "outside-tool.sh"), os.path.join(shelf, "link-out.sh"))
        driver = self.start(book)
        driver.pane_with("ebook/index.html")
        refused = driver.run("""
            var out = [];
            ['..\\\\outside-tool.sh', '../outside-tool.sh', arguments[0], 'link-out.sh'].forEach(function (name) {
              try { window.external.ExecuteFile(name); out.push('opened ' + name); }
              catch (e) { out.push(e.message); }
            });
            return out;""", os.path.join(self.tmp, "outside-tool.sh"))
        self.assertEqual(len(refused), 4)
        for message in refused:
            self.assertIn("is not a file in the book's folder", message)
        driver.run("window.external.ExecuteFile('Additional\\\\tool.sh')")
        wait_for(lambda: os.path.exists(marker), what="the tool in the book's folder to run")
        # Every tool the calls started has ended: none is being started (a child the book forked
        # runs the book's own file until it starts the tool) and none runs.
        def tools():
            return [pid for name in ("tool.sh", "link-out.sh") for pid in harness.running_with_argument(name)
                    if self.tmp in harness.cmdline(pid)]
        wait_for(lambda: len(harness.pids_of(book)) == 1 and not tools(), what="the tools to end")
        with open(marker) as f:
            self.assertEqual(f.read().split(), ["inside"])

    def test_texts_are_stored_whole_or_refused_before_anything_is_stored(self):
        driver = self.start(self.make_book())
        driver.pane_with("ebook/index.html")
        result = driver.run("""
            var r = window.external.Registry, out = [];
            r.EBookWriteString('Nul', 'a\\u0000b');
            var back = r.EBookReadString('Nul');
            out.push(back.length, back.charCodeAt(1));
            try { r.EBookWriteString('List', [1, 2]); out.push(r.EBookReadString('List')); }
            catch (e) { out.push('threw ' + e.message); }
            try { r.EBookWriteString('Half', 'x\\uD800'); out.push('stored'); } catch (e) { out.push(e.message); }
            out.push(r.EBookValueExists('Half'));
            return out;""")
        self.assertEqual(result, [3, 0, "1,2",
                                  "Argument 2 is text with an unpaired surrogate (half of a UTF-16 pair), "
                                  "which cannot be passed on", False])

    def test_a_write_to_a_damaged_store_fails_in_the_page_and_the_log_says_why(self):
        book = self.make_book()
        # A store the product did not write: its file holds no database at all.
        database = self.sandbox.registry.database
        os.makedirs(os.path.dirname(database), exist_ok=True)
        with open(database, "wb") as f:
            f.write(b"not a registry " * 1000)
        driver = self.start(book)
        driver.pane_with("ebook/index.html")
        message = driver.run("""
            try { window.external.Registry.EBookWriteString('Note', 'x'); return 'written'; }
            catch (e) { return e.message; }""")
        self.assertEqual(message, "Failed to set data for 'Note'")
        log = os.path.splitext(book)[0] + ".log"
        def logged():
            if not os.path.exists(log):
                return ""
            with open(log) as f:
                text = f.read()
            return text if "Registry: Failed to set data for 'Note'" in text else ""
        self.assertIn("file is not a database", wait_for(logged, what="the crash log entry"))

    def test_a_killed_books_temporary_files_are_swept_at_its_next_start(self):
        book = self.make_book()
        driver = self.start(book)
        driver.pane_with("ebook/index.html")
        path = driver.run("window.keep = window.external; return window.keep.TempExtract('index.html');")
        self.assertTrue(os.path.isfile(path))
        folder = os.path.dirname(path)
        self.assertTrue(folder.startswith(self.sandbox.dirs["tmp"]))
        # Another book's leftovers are its own to sweep.
        other = os.path.join(self.sandbox.dirs["tmp"], "quillet-0123456789abcdef-1-left")
        os.makedirs(other)
        for pid in harness.pids_of(book):
            os.kill(pid, signal.SIGKILL)
        wait_for(lambda: not harness.pids_of(book), what="the book to die")
        self.driver.close_book()
        self.driver = None
        self.assertTrue(os.path.isfile(path), "a killed book leaves its files")
        driver = self.start(book)
        self.assertFalse(os.path.exists(folder), "the next start swept them")
        self.assertTrue(os.path.isdir(other))
        driver.pane_with("ebook/index.html")
        path = driver.run("window.keep = window.external; return window.keep.TempExtract('index.html');")
        self.assertTrue(os.path.isfile(path))
        self.stop()
        self.assertFalse(os.path.exists(os.path.dirname(path)), "a book that ends removes its own")

    def test_after_the_web_process_dies_the_panes_share_one_again(self):
        # Driven without WebDriver, whose session ends with the web process. Every pane's page
        # counts its loads in the book's key, and the main page asks its neighbours for their
        # window.external, which only documents of the book's own web process can reach.
        count = ("<script>var r = window.external.Registry, n = '%s';"
                 " r.EBookWriteInt(n, r.EBookReadInt(n) + 1);</script>")
        pages = {"eBook/index.html": "Main", "eBook/contents.html": "Contents",
                 "Search/index.html": "Search", "ControlBar/index.html": "Bar"}
        book = self.make_book("counting.bin", appends={page: count % name for page, name in pages.items()})
        names = pages.values()
        loads = lambda name: self.sandbox.registry.read_int(FIXTURE_BOOK_KEY, name)
        with harness.running([book], self.sandbox.env()) as proc:
            wait_for(lambda: all(loads(n) == 1 for n in names), timeout=30, what="the start pages")
            first = harness.web_processes(proc.pid)
            self.assertEqual(len(first), 1, "one web process for all panes")
            os.kill(first[0], signal.SIGKILL)
            wait_for(lambda: all(loads(n) == 2 for n in names), timeout=30, what="every pane to load again")
            wait_for(lambda: first[0] not in harness.web_processes(proc.pid), what="the dead web process to go")
            after = harness.web_processes(proc.pid)
            self.assertEqual(len(after), 1, "the panes share one web process again: %r" % after)
            self.assertNotEqual(after, first)
            self.assertIsNone(proc.poll(), "the book still runs")


if __name__ == "__main__":
    harness.main()

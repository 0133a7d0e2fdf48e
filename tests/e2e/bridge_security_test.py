#!/usr/bin/env python3
"""End-to-end tests of the script bridge and the book's scheme in the real viewer: outside pages get
no window.external and cannot embed book pages, oversized calls leave the bridge working, unload
handlers are served while the book closes, and missing or extension-less pages show as pages."""
import os
import time

import harness
from harness import BookTestCase, wait_for

# A book frame that tells the top document what it sees.
PROBE = "<!DOCTYPE html><script>top.postMessage('book frame: ' + typeof window.external, '*')</script>"
# An outside page that frames a book page, reports that it loaded, and passes on what it hears.
OUTSIDE = """<!DOCTYPE html><html><body>
<iframe src="quillet://ebook/probe.html"></iframe>
<script>
addEventListener('message', function (e) { top.postMessage(e.data, '*'); });
top.postMessage('outside page loaded', '*');
</script></body></html>"""


class BridgeSecurityTest(BookTestCase):
    def test_an_outside_page_cannot_embed_and_drive_book_pages(self):
        site = harness.LocalSite(page=OUTSIDE)
        self.addCleanup(site.close)
        # The book lets outside pages into its main pane, frames included.
        driver = self.start(self.make_book(files={"eBook/probe.html": PROBE},
                                                cfg_changes={"Brsr-OpenExternalPages": "1"}))
        driver.pane_with("ebook/index.html")
        # A book page frames the outside page, which frames a book page in turn.
        driver.run("""
            window.heard = [];
            addEventListener('message', function (e) { window.heard.push(e.data); });
            var f = document.createElement('iframe');
            f.src = '%s';
            document.body.appendChild(f);""" % site.url("outside.html"))
        wait_for(lambda: "outside page loaded" in driver.run("return window.heard"), what="the outside page")
        # Nothing to wait for: the check is that no book frame reports; it gets every chance to
        # load and report.
        time.sleep(2)
        heard = driver.run("return window.heard")
        self.assertNotIn("book frame: object", heard)
        # The book's own frames keep their window.external.
        driver.run("""
            var g = document.createElement('iframe');
            g.src = 'probe.html';
            document.body.appendChild(g);""")
        wait_for(lambda: "book frame: object" in driver.run("return window.heard"), what="the book's own frame")

    def test_an_oversized_argument_fails_alone(self):
        driver = self.start(self.make_book())
        driver.pane_with("ebook/index.html")
        message = driver.run("""
            try { window.external.Registry.EBookWriteString('Big', 'x'.repeat(70 * 1024 * 1024)); return 'sent'; }
            catch (e) { return String(e.message); }""")
        self.assertEqual(message, "The arguments are too large for this call")
        for handle in driver.handles():
            driver.switch(handle)
            self.assertEqual(driver.run("return typeof window.external.Registry"), "object")

    def test_unload_handlers_are_served_while_the_book_closes(self):
        book = self.make_book()
        driver = self.start(book)
        driver.pane_with("ebook/index.html")
        # The window is gone by then: panel calls do nothing, and nothing crashes.
        driver.run("""
            addEventListener('unload', function () {
              var bar = window.external.ControlBar;
              bar.LeftPanelClose();
              bar.LeftPanelOpen();
              var open = bar.LeftPanelIsOpen;
              window.external.Registry.EBookWriteString('Farewell', 'written while closing, panel ' + open);
            });""")
        self.stop()
        self.assertFalse(os.path.exists(os.path.splitext(book)[0] + ".log"), "no crash while closing")
        driver = self.start(book)
        driver.pane_with("ebook/index.html")
        self.assertEqual(driver.run("return window.external.Registry.EBookReadString('Farewell');"),
                         "written while closing, panel false")

    def test_pages_without_an_extension_and_missing_pages_show_as_pages(self):
        start = "<!DOCTYPE html><html><head><title>Start without extension</title></head><body>Hi</body></html>"
        driver = self.start(self.make_book(files={"eBook/start": start},
                                           cfg_changes={"Common-StartFile": "quillet://eBook/start"}),
                            panes={"main": ("quillet://ebook/start", "Start without extension")})
        driver.pane_with("ebook/start")
        for address in ("quillet://eBook/missing", "quillet://eBook/missing.png"):
            driver.go(address)
            wait_for(lambda: driver.run("return document.title") == "Page not found", what="the not-found page")
            self.assertEqual(driver.run("return location.href"), address)


if __name__ == "__main__":
    harness.main()

"""End-to-end tests of the test browser: pages from disk with the book's script objects and their
differences without a book, the test book key across runs and its Clear button, no script root for
pages reached over the network, the command-line argument, the address field, and the window size
kept after a resize. Driven through WebKitWebDriver and xdotool under Xvfb."""
import os
import struct
import subprocess

import harness
from harness import geometry, pids_of, screen_size, visible_windows, wait_for, xdo

TITLE = "eBook Quillet Browser"
BROWSER_KEY = "SOFTWARE\\eBook Quillet\\Browser"
TEST_BOOK_KEY = "SOFTWARE\\eBook Quillet\\Browser\\EBook Registry"
TOP_PANEL = 34  # height of the address bar
GO_FROM_RIGHT = 114  # the Go button's centre, from the window's right edge

INDEX = """<!DOCTYPE html><html><head><title>Index</title></head><body>
<p>Index page</p><a id="two" href="two.html">two</a> <a id="blank" href="two.html" target="_blank">new window</a>
<button id="open" onclick="window.open('two.html')">open</button></body></html>"""
TWO = """<!DOCTYPE html><html><head><title>Two</title></head><body><p>Page two</p></body></html>"""

# What a page sees of the script objects; every member that needs a book fails as a script error.
PROBE = """
var e = window.external, r = {};
function fails(f) { try { f(); return false; } catch (x) { return true; } }
r.root = typeof e;
r.backVisible = e.ControlBar.BackVisible;
r.searchVisible = e.ControlBar.SearchVisible;
r.backExecFails = fails(function () { e.ControlBar.BackExec(); });
r.leftPanelOpenFails = fails(function () { e.ControlBar.LeftPanelOpen(); });
r.tempExtractFails = fails(function () { e.TempExtract('index.html'); });
r.initializeFails = fails(function () { e.Initialize(); });
r.searchFails = fails(function () { return e.Search; });
r.common = [e.Common.StartFile, e.Common.Author, e.Common.Copyright, e.Common.Name];
r.bookKey = e.Registry.GetEBookKey();
r.dialogs = typeof e.Dialogs;
return r;
"""


class BrowserTest(harness.BookTestCase):
    def setUp(self):
        super().setUp()
        self.program = self.test_run.program("browser")
        self.pages = os.path.join(self.tmp, "pages")
        os.makedirs(self.pages)
        for name, text in (("index.html", INDEX), ("two.html", TWO)):
            with open(os.path.join(self.pages, name), "w") as f:
                f.write(text)
        self.index = os.path.join(self.pages, "index.html")
        self.others = []

    def tearDown(self):
        super().tearDown()
        for proc in self.others:
            harness.end_process(proc, timeout=10)

    def window_of(self, pid):
        found = visible_windows(pid=pid, name="^%s$" % TITLE)
        return found[0] if found else None

    def start_browser(self, *args):
        self.driver = harness.WebDriver(self.program, self.sandbox.env(), args=args)
        pid = wait_for(lambda: pids_of(self.program), what="the browser to start")[0]
        return wait_for(lambda: self.window_of(pid), what="the browser window")

    def location(self):
        return self.driver.run("return location.href")

    def wait_location(self, url):
        return wait_for(lambda: self.location() == url, what="the pane to show " + url)

    def click(self, window, x, y):
        """A click at a point of the window."""
        left, top, _, _ = geometry(window)
        harness.click(left + x, top + y)

    def click_clear(self, window):
        _, _, width, _ = geometry(window)
        self.click(window, width - TOP_PANEL // 2, TOP_PANEL // 2)

    def type_address(self, window, text):
        self.click(window, 60, TOP_PANEL // 2)
        xdo("key", "ctrl+a")
        xdo("type", "--delay", "5", text)
        xdo("key", "Return")

    def field_shows_location(self, window):
        """Whether the address field holds the pane's address: Go then reloads the same page."""
        before = self.location()
        self.driver.run("window.beforeGo = 1")
        _, _, width, _ = geometry(window)
        self.click(window, width - GO_FROM_RIGHT, TOP_PANEL // 2)
        wait_for(lambda: self.driver.run("return typeof window.beforeGo") == "undefined", what="Go to load")
        return self.location() == before

    def test_page_from_the_command_line_gets_the_script_root_without_a_book(self):
        window = self.start_browser(self.index)
        index_url = "file://" + self.index
        self.wait_location(index_url)
        self.assertTrue(self.field_shows_location(window))
        self.assertEqual(self.driver.run(PROBE), {
            "root": "object", "backVisible": False, "searchVisible": False, "backExecFails": True,
            "leftPanelOpenFails": True, "tempExtractFails": True, "initializeFails": True,
            "searchFails": True, "common": ["", "", "", ""], "bookKey": TEST_BOOK_KEY, "dialogs": "object"})
        # A link opens in the same pane and the address field follows it.
        self.driver.run("document.getElementById('two').click()")
        two_url = "file://" + os.path.join(self.pages, "two.html")
        self.wait_location(two_url)
        self.assertTrue(self.field_shows_location(window))
        self.assertEqual(self.driver.run("return typeof window.external.Registry"), "object")

    def test_new_windows_open_in_the_pane_as_in_a_book(self):
        window = self.start_browser(self.index)
        index_url = "file://" + self.index
        two_url = "file://" + os.path.join(self.pages, "two.html")
        for link in ("#blank", "#open"):
            with self.subTest(link=link):
                self.driver.go(index_url)
                self.wait_location(index_url)
                self.driver.click(link)  # a click, so window.open is a user gesture as a reader's is
                self.wait_location(two_url)
                self.assertTrue(self.field_shows_location(window), "the address field follows")
                self.assertEqual(len(visible_windows(name="^%s$" % TITLE)), 1, "no other window")

    def test_popup_shows_a_page_from_disk_at_the_adjusted_place_and_hides(self):
        window = self.start_browser(self.index)
        self.wait_location("file://" + self.index)
        screen_width, _ = screen_size()
        two_url = "file://" + os.path.join(self.pages, "two.html")
        # Wider than the screen: the width shrinks to the work area less 30 and the left moves in.
        self.driver.run("window.external.Popup.Show(arguments[0], 100, 50, arguments[1], 200);",
                        two_url, screen_width + 500)
        popup = wait_for(lambda: [w for w in visible_windows(name="^PopupForm$")], what="the popup")[0]
        x, y, width, height = geometry(popup)
        self.assertEqual((x, y, width, height), (30, 50, screen_width - 30, 200))
        self.driver.run("window.external.Popup.Hide();")
        wait_for(lambda: not visible_windows(name="^PopupForm$"), what="the popup to hide")
        self.assertIsNotNone(self.window_of(pids_of(self.program)[0]), "the browser window stays")

    def test_stored_value_survives_a_restart_and_clear_wipes_it(self):
        self.start_browser(self.index)
        self.wait_location("file://" + self.index)
        self.driver.run("window.external.Registry.EBookWriteString('Colour', 'green');"
                        "window.external.Registry.EBookWriteInt('Count', 7);")
        self.stop()
        window = self.start_browser(self.index)
        self.wait_location("file://" + self.index)
        read = "var r = window.external.Registry; return [r.EBookReadString('Colour'), r.EBookReadInt('Count')," \
               " r.EBookValueExists('Colour')];"
        self.assertEqual(self.driver.run(read), ["green", 7, True])
        self.click_clear(window)
        wait_for(lambda: self.driver.run(read) == ["", 0, False], what="Clear to empty the test book key")
        # The key is there again, empty, for the next value.
        self.driver.run("window.external.Registry.EBookWriteString('Colour', 'blue');")
        self.assertEqual(self.driver.run(read)[0], "blue")

    def test_network_page_gets_no_script_root(self):
        site = harness.LocalSite(directory=self.pages)
        try:
            window = self.start_browser(self.index)
            self.wait_location("file://" + self.index)
            self.assertEqual(self.driver.run("return typeof window.external"), "object")
            web_url = site.url("two.html")
            # Typed into the address field and loaded with Enter.
            self.type_address(window, web_url)
            self.wait_location(web_url)
            self.assertEqual(self.driver.run("return document.title"), "Two")
            self.assertEqual(self.driver.run("return typeof window.external"), "undefined")
        finally:
            site.close()

    def test_size_is_kept_after_a_resize_and_the_window_is_centred(self):
        screen_width, screen_height = screen_size()
        window = self.start_browser()
        self.assertEqual(geometry(window), (screen_width // 2 - 300, screen_height // 2 - 250, 600, 500))
        xdo("windowfocus", "--sync", window)
        xdo("windowsize", "--sync", window, 700, 640)
        wait_for(lambda: geometry(window)[2:] == (700, 640), what="the resize")
        # A second test browser runs beside the first; focusing it deactivates the first one,
        # which saves its size then.
        other = subprocess.Popen([self.program], env=self.sandbox.env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.others.append(other)
        second = wait_for(lambda: self.window_of(other.pid), what="a second browser")
        self.assertNotEqual(second, window)
        xdo("windowfocus", "--sync", second)
        wait_for(lambda: self.sandbox.registry.read(BROWSER_KEY, "BrowserFormSettings") ==
                 (harness.BINARY, struct.pack("<ii", 700, 640)), what="the first browser to store its size")
        other.terminate()
        other.wait(timeout=10)
        self.stop()
        window = self.start_browser()
        self.assertEqual(geometry(window), (screen_width // 2 - 350, screen_height // 2 - 320, 700, 640))

    def test_size_is_not_saved_without_a_deactivation(self):
        window = self.start_browser()
        xdo("windowfocus", "--sync", window)
        xdo("windowsize", "--sync", window, 720, 520)
        wait_for(lambda: geometry(window)[2:] == (720, 520), what="the resize")
        self.stop()
        window = self.start_browser()
        self.assertEqual(geometry(window)[2:], (600, 500))


if __name__ == "__main__":
    harness.main()

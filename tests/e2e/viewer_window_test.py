#!/usr/bin/env python3
"""End-to-end tests of the viewer window: layout, left panel and splitter, minimum size, window
style hints, placement across restarts, the bottom bar, the popup window, a web process that dies,
and a book without init page. Run: viewer_window_test.py --app APP_DIR --artifacts DIR
--registry-tool PROGRAM
"""
import os
import signal
import shutil
import struct
import subprocess
import time

import harness
from harness import BINARY, FIXTURE_BOOK_KEY, FIXTURE_BOOK_NAME as BOOK_NAME, close_to, geometry, wait_for, xdo

SCREEN = (1280, 1024)  # the Xvfb screen the harness starts, without panels: work area = screen
BOTTOM_URL = "https://example.invalid/bottom-bar"
SPLITTER_RGB = (0x33, 0x99, 0xCC)
# Every pane gets a colour of its own, so a screenshot shows where each one lies.
PANE_COLOURS = {"contents.html": (255, 0, 0), "controlbar/": (0, 0, 255), "ebook/index.html": (0, 255, 0)}

LAYOUT_CFG = {
    "ContentsBar-Splitter": "1",
    "ContentsBar-SplitterColor": "%02X%02X%02X" % SPLITTER_RGB,
    "ContentsBar-SplitterWidth": "6",
    "Window-MinLeftPanelWdt": "100",
    "Window-MinRightPanelWdt": "400",
    "Window-InitWdtL": "200",
    "Window-RestoreSize": "1",
    "Window-RestorePosition": "1",
    "Window-Resizable": "1",
    "BottomBar-Enabled": "1",
    "BottomBar-Text": "Visit the book's home",
    "BottomBar-TextColor": "0000FF",
    "BottomBar-URL": BOTTOM_URL,
}


def book_window(book):
    def find():
        for pid in harness.pids_of(book):
            for window in harness.visible_windows(pid=pid, name="^%s$" % BOOK_NAME):
                return window
        return None
    return wait_for(find, what="the book's window")


def write_placement(sandbox, value):
    """Stores a raw "MainFormSettings" value in the book's key, as an earlier run would have."""
    sandbox.registry.plant(FIXTURE_BOOK_KEY, "MainFormSettings", value, BINARY)


class WindowTestCase(harness.BookTestCase):
    def start_book(self, cfg=None, panes=harness.START_PANES, name="book.bin"):
        book = getattr(self, "book", None) or self.make_book(name, cfg)
        self.book = book
        self.start(book, panes)
        return book_window(book)

    def painted_screen(self, inside):
        """Gives every pane its colour and returns a screenshot taken once each colour shows at
        its point of `inside` (pane -> a screen point well inside that pane)."""
        for part, (r, g, b) in PANE_COLOURS.items():
            self.driver.pane_with(part)
            self.driver.run("document.documentElement.style.background = document.body.style.background ="
                            " 'rgb(%d,%d,%d)'; document.body.innerHTML = '';" % (r, g, b))

        def painted():
            shot = harness.Screenshot(os.path.join(self.tmp, "layout.png"))
            return shot if all(close_to(shot.pixel(*inside[part]), PANE_COLOURS[part]) for part in inside) else None
        return wait_for(painted, what="the panes to be painted")

    def pane_width(self, part):
        self.driver.pane_with(part)
        return self.driver.run("return window.innerWidth")


class LayoutTest(WindowTestCase):
    def test_left_panel_runs_beside_control_bar_and_main_pane_down_to_the_bottom_bar(self):
        window = self.start_book(LAYOUT_CFG)
        x, y, width, height = geometry(window)
        shot = self.painted_screen({"contents.html": (x + 100, y + height // 2),
                                    "controlbar/": (x + width // 2, y + 24),
                                    "ebook/index.html": (x + width // 2, y + height // 2)})
        shutil.copy(shot.path, self.test_run.artifact("viewer-layout.png"))
        left, splitter = 200, 6
        bar_top = y + height - 19
        checks = {
            "contents at the top left": ((x + 20, y + 5), PANE_COLOURS["contents.html"]),
            "contents down to the bottom bar": ((x + 20, bar_top - 3), PANE_COLOURS["contents.html"]),
            "splitter": ((x + left + splitter // 2, y + 100), SPLITTER_RGB),
            "control bar right of the splitter": ((x + left + splitter + 5, y + 5), PANE_COLOURS["controlbar/"]),
            "control bar at the right edge": ((x + width - 5, y + 47), PANE_COLOURS["controlbar/"]),
            "main pane under the control bar": ((x + left + splitter + 5, y + 49), PANE_COLOURS["ebook/index.html"]),
            "main pane down to the bottom bar": ((x + width - 5, bar_top - 3), PANE_COLOURS["ebook/index.html"]),
        }
        for what, ((px, py), colour) in checks.items():
            with self.subTest(what):
                self.assertTrue(close_to(shot.pixel(px, py), colour), "%r at %d,%d" % (shot.pixel(px, py), px, py))
        # The bar's text is blue and centred: its blue pixels lie around the middle of the bar.
        blue = [px - x for px in range(x, x + width) for py in range(bar_top, bar_top + 19)
                if close_to(shot.pixel(px, py), (0, 0, 255), 100)]
        self.assertTrue(blue, "blue text on the bottom bar")
        middle = (min(blue) + max(blue)) / 2
        self.assertLess(abs(middle - width / 2), 6, "text centred on the bar")

    def test_splitter_stops_at_its_limits_and_sets_the_minimum_width(self):
        window = self.start_book(LAYOUT_CFG)
        x, y, width, _ = geometry(window)
        self.assertEqual(harness.normal_hints(window)["minimum"], (200 + 6 + 400, 400), "panel + splitter + right part")
        self.assertEqual(self.pane_width("contents.html"), 200)
        grab = x + 203
        # dragged to, expected panel width: free, past the left limit, past the right limit
        cases = ((260, 260), (20, 100), (width - 50, width - 6 - 400))
        for target, expected in cases:
            with self.subTest(target=target):
                harness.move_pointer(grab, y + 150)
                xdo("mousedown", "1")
                for step in (0.5, 1.0):
                    harness.move_pointer(int(grab + (x + target + 3 - grab) * step), y + 150)
                xdo("mouseup", "1")
                wait_for(lambda: self.pane_width("contents.html") == expected, timeout=5,
                         what="panel width %d" % expected)
                grab = x + expected + 3
                self.assertEqual(harness.normal_hints(window)["minimum"][0], expected + 6 + 400)

        # Closing the panel (as the control bar does) takes the panel and splitter off the minimum.
        panel = expected
        for call, minimum in (("LeftPanelClose", 400), ("LeftPanelOpen", panel + 6 + 400)):
            with self.subTest(call=call):
                self.driver.pane_with("ebook/index.html")
                self.driver.run("window.external.ControlBar.%s();" % call)
                wait_for(lambda: harness.normal_hints(window)["minimum"][0] == minimum, timeout=5,
                         what="minimum width %d" % minimum)

    def test_closed_panel_and_fixed_size(self):
        cfg = dict(LAYOUT_CFG, **{"ContentsBar-Show": "0", "Window-Resizable": "0", "Window-MinHgt": "300"})
        window = self.start_book(cfg)
        _, _, width, height = geometry(window)
        self.assertEqual((width, height), (900, 600), "initial size from the book")
        hints = harness.normal_hints(window)
        self.assertEqual(hints["minimum"], (900, 600), "a fixed size is both minimum and maximum")
        self.assertEqual(hints["maximum"], (900, 600))
        self.assertEqual(self.pane_width("controlbar/"), 900, "without the left panel the bar spans the window")


    def test_search_pane_alone_fills_the_open_panel(self):
        panes = dict(harness.START_PANES)
        del panes["contents"]
        window = self.start_book({"ContentsBar-SearchBarOnly": "1"}, panes)
        _, _, _, height = geometry(window)
        self.driver.pane_with("search/index.html")
        self.assertEqual(self.driver.run("return [window.innerWidth, window.innerHeight]"), [241, height])
        self.assertNotIn("quillet://ebook/contents.html",
                         [url.lower() for url, _ in self.driver.pane_states().values()], "never loaded")


class WindowStyleTest(WindowTestCase):
    def test_style_keys_reach_the_window_manager_hints(self):
        MINIMIZE, MAXIMIZE, RESIZE = 8, 16, 2
        cases = (({}, 0),
                 ({"Window-Minimize": "1"}, MINIMIZE),
                 ({"Window-Maximize": "1", "Window-Resizable": "1"}, MAXIMIZE | RESIZE),
                 ({"Window-Minimize": "1", "Window-Maximize": "1", "Window-Resizable": "1"},
                  MINIMIZE | MAXIMIZE | RESIZE))
        for i, (cfg, functions) in enumerate(cases):
            with self.subTest(cfg=cfg):
                self.book = None
                window = self.start_book(cfg, name="style%d.bin" % i)
                flags, allowed, decorations = harness.motif_hints(window)
                self.assertEqual(allowed & (MINIMIZE | MAXIMIZE | RESIZE), functions)
                self.assertEqual(bool(decorations & 0x20), bool(functions & MINIMIZE), "minimize button")
                self.assertEqual(bool(decorations & 0x40), bool(functions & MAXIMIZE), "maximize button")
                self.assertEqual(bool(decorations & 0x04), bool(functions & RESIZE), "sizing border")
                self.assertEqual(flags & 3, 3, "functions and decorations both given")
                fixed = "Window-Resizable" not in cfg
                hints = harness.normal_hints(window)
                self.assertEqual(hints.get("maximum") == hints.get("minimum"), fixed)
                self.stop()


class PlacementTest(WindowTestCase):
    def test_placement_saved_restored_centred_and_recovered(self):
        cfg = {"Window-RestoreSize": "1", "Window-RestorePosition": "1"}
        window = self.start_book(cfg)
        self.assertEqual(geometry(window), ((SCREEN[0] - 900) // 2, (SCREEN[1] - 600) // 2, 900, 600),
                         "nothing stored: the initial size, centred")
        xdo("windowsize", "--sync", str(window), "820", "530")
        xdo("windowmove", "--sync", str(window), "37", "52")
        wait_for(lambda: geometry(window) == (37, 52, 820, 530), what="the window to move")
        # Nothing to wait for: the window notes its frame when it handles the display's report of
        # the change, and nothing it shows tells when that was.
        time.sleep(0.3)
        self.stop()
        self.assertEqual(geometry(self.start_book(cfg)), (37, 52, 820, 530), "restored")

        # Moved wholly off the screen (as when its monitor was unplugged): centred again.
        window = book_window(self.book)
        xdo("windowmove", "--sync", str(window), "3000", "1500")
        wait_for(lambda: geometry(window)[:2] == (3000, 1500), what="the window to move away")
        time.sleep(0.3)  # as above
        self.stop()
        self.assertEqual(geometry(self.start_book(cfg)), ((SCREEN[0] - 820) // 2, (SCREEN[1] - 530) // 2, 820, 530))
        self.stop()

        # A stored value shorter than 8 bytes counts as absent.
        write_placement(self.sandbox, struct.pack("<hhh", 500, 400, 10))
        self.assertEqual(geometry(self.start_book(cfg)), ((SCREEN[0] - 900) // 2, (SCREEN[1] - 600) // 2, 900, 600))
        self.stop()

        # Size only: the stored size, centred.
        write_placement(self.sandbox, struct.pack("<hhhh", 700, 480, 5, 5))
        self.book = self.make_book("size-only.bin", {"Window-RestoreSize": "1"})
        self.assertEqual(geometry(self.start_book()), ((SCREEN[0] - 700) // 2, (SCREEN[1] - 480) // 2, 700, 480))


class BottomBarTest(WindowTestCase):
    def test_click_opens_the_linked_address(self):
        window = self.start_book(LAYOUT_CFG)
        x, y, width, height = geometry(window)
        xdo("mousemove", str(x + 30), str(y + height - 8), "click", "1")
        wait_for(lambda: self.sandbox.opened() == [BOTTOM_URL], what="the bottom bar's address")
        self.stop()

        # Without an address the bar does nothing.
        self.book = None
        self.sandbox = self.new_sandbox(os.path.join(self.tmp, "unlinked"))
        window = self.start_book(dict(LAYOUT_CFG, **{"BottomBar-URL": ""}), name="unlinked.bin")
        x, y, width, height = geometry(window)
        xdo("mousemove", str(x + width // 2), str(y + height - 8), "click", "1")
        # Nothing to wait for: the check is that no address is handed over.
        time.sleep(1.5)
        self.assertEqual(self.sandbox.opened(), [])


POPUP_PAGE = "quillet://eBook/chapter%201.html"
POPUP_CFG = {"BrsrContext-Enabled": "1", "BrsrContext-Copy": "1", "BrsrContext-CopyCaption": "Copy"}


class PopupTest(WindowTestCase):
    def show_popup(self, left, top, width, height):
        self.driver.pane_with("ebook/index.html")
        self.driver.run("window.external.Popup.Show(arguments[0], arguments[1], arguments[2], arguments[3],"
                        " arguments[4]);", POPUP_PAGE, left, top, width, height)
        return int(wait_for(lambda: harness.visible_windows(name="^PopupForm$"), what="the popup")[0])

    def popup_shown(self):
        return bool(harness.visible_windows(name="^PopupForm$"))

    def test_main_and_popup_panes_send_the_products_user_agent(self):
        self.start_book(POPUP_CFG)
        self.show_popup(200, 150, 400, 300)
        for part in ("ebook/index.html", "chapter%201.html"):
            with self.subTest(pane=part):
                self.driver.pane_with(part)
                self.assertEqual(self.driver.run("return navigator.userAgent"), "eBook Quillet (quillet.example.org)")

    def test_popup_is_kept_on_the_work_area(self):
        self.start_book(POPUP_CFG)
        width, height = SCREEN
        cases = (((100, 40, 300, 200), (100, 40, 300, 200)),
                 ((100, 40, 5000, 200), (30, 40, width - 30, 200)),
                 ((width - 180, 40, 300, 200), (width - 300, 40, 300, 200)),
                 ((10, height - 100, 200, 300), (10, height - 300, 200, 300)),
                 ((10, 10, 200, 5000), (10, 10, 200, height - 30)),
                 ((10, 300, 200, 5000), (10, 30, 200, height - 30)),
                 ((-50, -20, 300, 200), (-50, -20, 300, 200)))
        for asked, expected in cases:
            with self.subTest(asked=asked):
                popup = self.show_popup(*asked)
                wait_for(lambda: geometry(popup) == expected, timeout=5, what="popup at %r (is %r)" % (expected, geometry(popup)))
        self.driver.pane_with("ebook/index.html")
        self.driver.run("window.external.Popup.Hide();")
        wait_for(lambda: not self.popup_shown(), timeout=5, what="the popup to hide")

    def test_popup_pane_hooks_keys_and_menu(self):
        window = self.start_book(POPUP_CFG)
        popup = self.show_popup(200, 150, 400, 300)
        pid = harness.pids_of(self.book)[0]
        self.driver.pane_with("chapter%201.html")
        self.driver.wait_loaded("the popup's page")
        hooks = self.driver.run("return [typeof document.onselectstart, typeof document.ondragstart,"
                                " typeof document.body.oncopy, typeof window.onbeforeprint];")
        self.assertEqual(hooks, ["function"] * 4, "all document hooks, whatever the book says")

        # No key reaches the popup's page; the main pane, for comparison, takes them.
        typed = {}
        for part, target in (("chapter%201.html", popup), ("ebook/index.html", window)):
            self.driver.pane_with(part)
            self.driver.run("var i = document.createElement('input'); i.id = 'typed';"
                            " document.body.prepend(i); i.focus();")
            xdo("windowfocus", "--sync", str(target))
            xdo("type", "--delay", "50", "abc")
            self.driver.pane_with(part)
            if part == "ebook/index.html":
                wait_for(lambda: self.driver.run("return document.getElementById('typed').value") == "abc",
                         timeout=5, what="the keys in the main pane")
            else:
                time.sleep(0.5)  # nothing to wait for: the check is that no key arrives
            typed[part] = self.driver.run("return document.getElementById('typed').value")
            if part == "chapter%201.html":
                self.show_popup(200, 150, 400, 300)
        self.assertEqual(typed, {"chapter%201.html": "", "ebook/index.html": "abc"})

        # A right-click shows no menu in the popup; in the main pane the book's menu shows.
        popup = self.show_popup(200, 150, 400, 300)
        before = harness.windows_of(pid)
        xdo("mousemove", "300", "250", "click", "3")
        time.sleep(1)  # nothing to wait for: the check is that no menu shows
        self.assertEqual(harness.windows_of(pid), before, "no menu over the popup")
        x, y, width, height = geometry(window)
        xdo("mousemove", str(x + width - 100), str(y + height - 100), "click", "3")
        wait_for(lambda: len(harness.windows_of(pid) - before) > 0, timeout=5, what="the main pane's menu")
        xdo("key", "Escape")

    def test_popup_hides_when_the_main_window_is_clicked(self):
        window = self.start_book(POPUP_CFG)
        self.show_popup(100, 100, 300, 200)
        x, y, width, height = geometry(window)
        # The display has no window manager: the test gives the activation a click would give.
        xdo("mousemove", str(x + width - 50), str(y + height - 50), "click", "1")
        xdo("windowactivate", str(window))
        xdo("windowfocus", str(window))
        wait_for(lambda: not self.popup_shown(), timeout=5, what="the popup to hide")


class ScriptDialogTest(WindowTestCase):
    def test_page_dialogs_carry_the_books_name(self):
        window = self.start_book()
        # script, keys typed into the dialog, what the page gets
        cases = (("confirm('Go on?')", ["Return"], True),
                 ("confirm('Go on?')", ["Escape"], False),
                 ("prompt('Your name?', 'Ann')", ["End", "e", "Return"], "Anne"))
        for script, keys, answer in cases:
            with self.subTest(script=script, keys=keys):
                self.driver.pane_with("ebook/index.html")
                self.driver.run("window.answer = 'none'; setTimeout(function () { window.answer = %s; }, 50);" % script)
                dialogs = wait_for(lambda: [w for w in harness.visible_windows(name="^%s$" % BOOK_NAME)
                                            if w != window], what="the dialog")
                xdo("windowfocus", "--sync", str(dialogs[0]))
                for key in keys:
                    xdo("key", key)
                wait_for(lambda: self.driver.run("return window.answer") == answer, timeout=5,
                         what="the answer %r" % (answer,))


class SampleBookTest(WindowTestCase):
    def test_screenshot_of_the_sample_book_with_its_left_panel_open(self):
        book = self.sample_book()
        driver = self.driver = harness.WebDriver(book, self.sandbox.env())

        def loaded():
            states = driver.pane_states().values()
            return (any("quillet://ebook/index.html" == url.lower() for url, _ in states) and
                    any("contents" in url.lower() for url, _ in states) and
                    any("controlbar" in url.lower() for url, _ in states))
        wait_for(loaded, timeout=30, what="the sample book's panes")
        for handle in driver.handles():
            driver.switch(handle)
            driver.wait_loaded("every page")
        driver.pane_with("contents")
        self.assertGreater(driver.run("return window.innerWidth"), 200, "the left panel is open")
        window = wait_for(lambda: harness.visible_windows(pid=harness.pids_of(book)[0], name="Garden"),
                          what="the window")[0]
        for handle in driver.handles():  # pictures and the control bar's buttons
            driver.switch(handle)
            driver.wait_drawn("every page to be drawn")
        shot = harness.screenshot(self.test_run.artifact("viewer-sample.png"), window)
        self.assertGreater(os.path.getsize(shot), 10000)


def window_icons(window):
    """The icons a window offers the desktop (_NET_WM_ICON): side -> rows of (r, g, b, a)."""
    out = subprocess.run(["xprop", "-len", "100000000", "-id", str(window), "-notype", "32c", "_NET_WM_ICON"],
                         capture_output=True,
                         text=True, env=dict(os.environ), check=True).stdout
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()] if "=" in out else []
    icons, at = {}, 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        argb = values[at + 2:at + 2 + width * height]
        icons[width] = [[((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24) for p in argb[y * width:(y + 1) * width]]
                        for y in range(height)]
        at += 2 + width * height
    return icons


class IconTest(WindowTestCase):
    """The icon a compile makes from the author's picture is the book window's, at every size."""

    def compiled_book(self, icon=None):
        project, book = os.path.join(self.tmp, "icon.qlb"), os.path.join(self.tmp, "icon-book")
        quilletc = os.path.join(self.test_run.app, "quilletc")
        settings = ["--set", "Common-EbookName=Garden icons", "--set", "Compiler-OutEXEFile=" + book,
                    "--set", "Compiler-IconFile=" + (icon or "")]
        subprocess.run([quilletc, "new", project, "--from", harness.books.SAMPLE_PROJECT] + settings, check=True,
                       capture_output=True, timeout=60)
        built = subprocess.run([quilletc, "build", project], capture_output=True, text=True, timeout=120)
        self.assertEqual(built.returncode, 0, built.stderr)
        return book

    def shown_icons(self, book):
        self.driver = harness.WebDriver(book, self.sandbox.env())
        window = wait_for(lambda: harness.visible_windows(pid=harness.pids_of(book)[0], name="Garden"),
                          what="the book's window")[0]
        return window, window_icons(window)

    def test_the_chosen_picture_is_the_windows_icon_at_every_size(self):
        # Left half red, right half blue, drawn by the compile at 256 pixels: every size the window
        # offers keeps the two halves apart, the smallest too.
        icon = os.path.join(self.tmp, "halves.svg")
        with open(icon, "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">'
                    '<rect width="5" height="10" fill="#ff0000"/><rect x="5" width="5" height="10" fill="#0000ff"/></svg>')
        window, icons = self.shown_icons(self.compiled_book(icon))
        self.assertEqual(sorted(icons, reverse=True), [256, 192, 128, 96, 64, 48, 32, 24, 16])
        for side, rows in icons.items():
            with self.subTest(side=side):
                self.assertEqual(len(rows), side)
                middle = rows[side // 2]
                self.assertTrue(close_to(middle[1][:3], (255, 0, 0), 8), middle[1])
                self.assertTrue(close_to(middle[side // 2 - 2][:3], (255, 0, 0), 8), middle[side // 2 - 2])
                self.assertTrue(close_to(middle[side // 2 + 1][:3], (0, 0, 255), 8), middle[side // 2 + 1])
                self.assertTrue(close_to(middle[side - 2][:3], (0, 0, 255), 8), middle[side - 2])
        # The icons as the window offers them, side by side, for the eye.
        parts = []
        for side, rows in sorted(icons.items(), reverse=True):
            raw = os.path.join(self.tmp, "icon%d.rgba" % side)
            with open(raw, "wb") as f:
                f.write(bytes(channel for row in rows for pixel in row for channel in pixel))
            parts += ["(", "-size", "%dx%d" % (side, side), "-depth", "8", "rgba:" + raw, ")"]
        subprocess.run(["convert"] + parts + ["-background", "white", "-gravity", "south", "+append",
                                              self.test_run.artifact("book-window-icons.png")], check=True)
        harness.screenshot(self.test_run.artifact("book-window.png"), window, check=False)

    def test_a_book_without_an_icon_shows_the_default_book_icon_large(self):
        _, icons = self.shown_icons(self.compiled_book())
        self.assertIn(256, icons, "the default icon is carried large")
        # The cover's blue in the middle of the drawing, a clear corner.
        self.assertTrue(close_to(icons[256][150][128][:3], (0x3A, 0x62, 0xAA), 8), icons[256][150][128])
        self.assertEqual(icons[256][0][0][3], 0)


class StartTest(WindowTestCase):
    def test_book_without_init_page_opens_its_start_pages(self):
        tree = harness.book_tree(os.path.join(self.tmp, "no-init"), init_page=False)
        book = self.pack_book(tree, os.path.join(self.tmp, "no-init.bin"))
        self.start(book)  # waits for all four start pages

    def test_dead_web_process_is_logged_and_the_panes_come_back(self):
        # The start page counts its loads in the book's key. The test drives the book without
        # WebDriver, whose session ends with the web process.
        count = ("<script>var r = window.external.Registry;"
                 " r.EBookWriteInt('Loads', r.EBookReadInt('Loads') + 1);</script>")
        book = self.make_book("counting.bin", appends={"eBook/index.html": count})
        loads = lambda: self.sandbox.registry.read_int(FIXTURE_BOOK_KEY, "Loads")
        with harness.running([book], self.sandbox.env()) as proc:
            wait_for(lambda: loads() == 1, timeout=30, what="the start page")
            web = [p for p in harness.descendants(proc.pid) if "WebKitWebProcess" in harness.cmdline(p)]
            self.assertTrue(web, "the book has a web process")
            for pid in web:
                os.kill(pid, signal.SIGKILL)
            log = os.path.splitext(book)[0] + ".log"
            wait_for(lambda: os.path.exists(log) and "web process" in open(log).read(), what="the crash log entry")
            wait_for(lambda: loads() == 2, timeout=30, what="the start page to load again")
            self.assertIsNone(proc.poll(), "the book still runs")


if __name__ == "__main__":
    harness.main()

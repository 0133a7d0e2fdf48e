#!/usr/bin/env python3
"""End-to-end tests of the book window's panes: where every navigation goes, the document hooks
and page callbacks, the main pane's context menu and find bar, the key filter, and the last pages
with their scroll offsets across a restart."""
import os
import time

import harness
from harness import BookTestCase, START_PANES, pids_of, wait_for, xdo

OUTSIDE = "https://example.invalid/outside.html"
CONTENTS_AREA = "quillet://eBook/contents"

LONG_TEXT = "".join("<p>Paragraph %d of a page long enough to scroll.</p>" % i for i in range(300))

# Pages the tests add to the fixture book. The contents and control-bar pages record the calls the
# viewer makes to them.
EXTRA_PAGES = {
    "eBook/contents.html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Fixture contents</title>
<script>window.opened = []; function onOpenPage(p) { window.opened.push(p); }</script></head>
<body><h3>Contents</h3><a id="tides" href="tides.html">Tides</a> <a id="more" href="contents-more.html">More</a>
<a id="popup" href="#" onclick="window.open('harbour/lanterns.html'); return false;">Lanterns</a>%s</body></html>"""
    % LONG_TEXT,
    "eBook/contents-more.html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>More contents</title>
</head><body>%s</body></html>""" % LONG_TEXT,
    "eBook/long.html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Long page</title></head>
<body><a id="blank" href="https://example.invalid/blank.html" target="_blank">outside</a>
<a id="inbook" href="tides.html" target="_blank">tides in a new window</a>
<a id="open" href="#" onclick="window.open('https://example.invalid/opened.html'); return false;">open</a>
%s</body></html>""" % LONG_TEXT,
    "eBook/keys.html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Keys</title>
<script>window.keys = []; document.addEventListener('keydown', function (e) {
  if (['Control', 'Alt', 'Shift'].indexOf(e.key) < 0)
    window.keys.push((e.ctrlKey ? 'ctrl+' : '') + (e.altKey ? 'alt+' : '') + e.key); });</script></head>
<body style="height:2000px"><p>Keys land here. harbour harbour harbour</p></body></html>""",
    "ControlBar/index.html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Fixture control bar</title>
<script>window.states = [];
function onBackStateChange(s) { window.states.push('back ' + s); }
function onForwardStateChange(s) { window.states.push('forward ' + s); }</script></head>
<body style="margin:4px;background:#dde4ee"><button>Back</button> <button>Forward</button></body></html>""",
    "ControlBar/other.html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Other bar</title></head>
<body>other bar</body></html>""",
    "Search/other.html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Other search</title></head>
<body>other search</body></html>""",
}


class PaneTestCase(BookTestCase):
    def make_pane_book(self, name="panes.bin", cfg=None, files=None):
        """The fixture book with the test pages (and `files`); made once per name, so a restart
        reopens it."""
        if os.path.exists(os.path.join(self.tmp, name)):
            return os.path.join(self.tmp, name)
        changes = {"Common-ContentsArea": CONTENTS_AREA, "Common-Homepage": "https://example.invalid/author",
                   "Common-Contact": "https://example.invalid/contact"}
        changes.update(cfg or {})
        return self.make_book(name, changes, files=dict(EXTRA_PAGES, **(files or {})))

    def start_book(self, cfg=None, panes=START_PANES, name="panes.bin", files=None):
        driver = self.start(self.make_pane_book(name, cfg, files), panes)
        self.roles = {}
        for handle, (url, _title) in driver.pane_states().items():
            for role, (start_url, _t) in panes.items():
                if url.lower() == start_url:
                    self.roles[role] = handle
        self.assertEqual(len(self.roles), len(panes), driver.pane_states())
        return driver

    def in_pane(self, role, script, *args):
        self.driver.switch(self.roles[role])
        return self.driver.run(script, *args)

    def url_of(self, role):
        return self.in_pane(role, "return location.href")

    def go(self, role, url):
        """A script navigation of the pane's page, as a link would make."""
        self.in_pane(role, "setTimeout(function () { location.href = arguments[0]; }.bind(null, arguments[0]), 0);", url)

    def click(self, role, css):
        """A real click (a user gesture) on an element of the pane's page."""
        self.driver.switch(self.roles[role])
        self.driver.click(css)

    def wait_url(self, role, url, what=None):
        wait_for(lambda: self.url_of(role).lower() == url.lower(), timeout=15,
                 what=what or "%s to show %s" % (role, url))

    def wait_opened(self, urls):
        wait_for(lambda: self.sandbox.opened() == urls, timeout=15, what="the desktop to be handed %s" % urls)

    def window(self):
        pid = pids_of(self.driver.book)[0]
        for w in harness.visible_windows(pid=pid, name=harness.FIXTURE_BOOK_NAME):
            return w
        raise AssertionError("no book window")

    def window_point(self, fx, fy):
        """Screen point at fractions of the book window."""
        return harness.window_point(self.window(), fx, fy)

    def point_at_main(self):
        """Moves the pointer into the main pane from outside the window, so that it enters the
        window there, and waits until the page has seen it; the page counts presses of the mouse
        and of Shift from then on (see input_seen)."""
        self.in_pane("main", """if (!window.__input) {
              addEventListener('mousemove', function () { window.__input.pointer = true; }, true);
              addEventListener('mousedown', function () { window.__input.presses++; }, true);
              addEventListener('keydown', function (e) { if (e.key === 'Shift') window.__input.shifts++; }, true); }
            window.__input = {pointer: false, presses: 0, shifts: 0};""")
        harness.move_pointer(0, 0)
        harness.move_pointer(*self.window_point(0.65, 0.6))
        wait_for(lambda: self.input_seen()["pointer"], what="the pointer over the main page")

    def input_seen(self):
        return self.in_pane("main", "return window.__input")

    def wait_keys_handled(self):
        """Presses Shift, which no rule filters and no page keeps, and waits until the main page
        has it: the keys pressed before it have all been handled by then."""
        xdo("key", "shift")
        wait_for(lambda: self.input_seen()["shifts"] > 0, what="the keys to be handled")
        self.in_pane("main", "window.__input.shifts = 0;")

    def driver_log(self):
        with open(self.driver.book + ".driver.txt", errors="replace") as f:
            return f.read()


class NavigationTest(PaneTestCase):
    """Every row of the four tables, first matching row, with a left panel holding both panes."""

    def test_rows_of_the_four_tables(self):
        self.start_book()
        outside = []

        def expect_outside(role, url):
            self.go(role, url)
            outside.append(url)
            self.wait_opened(outside)

        def expect_nothing(role, url):
            before = {r: self.url_of(r) for r in self.roles}
            self.go(role, url)
            # Nothing to wait for: the check is that no pane loads anything, and a wrong load
            # would show only after its page has come.
            time.sleep(1.0)
            self.assertEqual({r: self.url_of(r) for r in self.roles}, before, "%s from %s" % (url, role))
            self.assertEqual(self.sandbox.opened(), outside)

        main, contents, bar, search = "main", "contents", "control bar", "search"
        with self.subTest(pane=main):
            expect_outside(main, OUTSIDE)
            self.go(main, "quillet://eBook/contents-more.html")  # contents page: moved
            self.wait_url(contents, "quillet://eBook/contents-more.html")
            self.go(main, "quillet://ControlBar/other.html")  # control-bar page: moved
            self.wait_url(bar, "quillet://ControlBar/other.html")
            expect_nothing(main, "quillet://Search/other.html")  # search page with a left panel
            self.go(main, "quillet://eBook/tides.html")
            self.wait_url(main, "quillet://eBook/tides.html")
            # A control-bar address that cannot be canonicalised stays where it is asked for (and
            # names no entry, so the pane is left with an empty document).
            bar_before = self.url_of(bar)
            self.go(main, "quillet://ControlBar/a%00.html")
            wait_for(lambda: self.url_of(main) != "quillet://eBook/tides.html", what="the main pane to leave its page")
            # Nothing to wait for: the check is that the control bar loads nothing.
            time.sleep(0.5)
            self.assertEqual(self.url_of(bar), bar_before)
        with self.subTest(pane=contents):
            expect_outside(contents, "https://example.invalid/from-contents")
            self.go(contents, "quillet://ControlBar/index.html")
            self.wait_url(bar, "quillet://ControlBar/index.html")
            expect_nothing(contents, "quillet://Search/other.html")
            self.go(contents, "quillet://eBook/harbour/lanterns.html")  # not a contents page
            self.wait_url(main, "quillet://eBook/harbour/lanterns.html")
            self.go(contents, "quillet://eBook/contents.html")
            self.wait_url(contents, "quillet://eBook/contents.html")
        with self.subTest(pane=bar):
            expect_outside(bar, "https://example.invalid/from-bar")
            self.go(bar, "quillet://eBook/contents-more.html")
            self.wait_url(contents, "quillet://eBook/contents-more.html")
            self.go(bar, "quillet://eBook/tides.html")
            self.wait_url(main, "quillet://eBook/tides.html")
            self.go(bar, "quillet://ControlBar/other.html")
            self.wait_url(bar, "quillet://ControlBar/other.html")
        with self.subTest(pane=search):
            expect_outside(search, "https://example.invalid/from-search")
            self.go(search, "quillet://eBook/contents.html")
            self.wait_url(contents, "quillet://eBook/contents.html")
            self.go(search, "quillet://ControlBar/index.html")
            self.wait_url(bar, "quillet://ControlBar/index.html")
            self.go(search, "quillet://eBook/keys.html")
            self.wait_url(main, "quillet://eBook/keys.html")
            self.go(search, "quillet://Search/other.html")
            self.wait_url(search, "quillet://Search/other.html")

    def test_new_windows_and_frames_follow_the_rules(self):
        self.start_book()
        self.go("main", "quillet://eBook/long.html")
        self.wait_url("main", "quillet://eBook/long.html")
        self.click("main", "#blank")  # target=_blank to an outside address
        self.wait_opened(["https://example.invalid/blank.html"])
        self.click("main", "#open")  # window.open to an outside address
        self.wait_opened(["https://example.invalid/blank.html", "https://example.invalid/opened.html"])
        self.click("main", "#inbook")  # a new window for a book page opens in the pane itself
        self.wait_url("main", "quillet://eBook/tides.html")
        self.click("contents", "#popup")  # window.open in the contents pane: a book page
        self.wait_url("main", "quillet://eBook/harbour/lanterns.html")
        self.assertEqual(self.url_of("contents"), "quillet://eBook/contents.html")
        # A frame's navigation: a contents page framed in the main pane loads in the contents pane.
        self.in_pane("main", """var f = document.createElement('iframe');
            f.src = 'quillet://eBook/contents-more.html'; document.body.appendChild(f);""")
        self.wait_url("contents", "quillet://eBook/contents-more.html")
        self.assertEqual(self.url_of("main"), "quillet://eBook/harbour/lanterns.html")

    def test_outside_pages_let_in_and_books_without_left_panel(self):
        site = harness.LocalSite(page="<!DOCTYPE html><title>Outside page</title><p>outside</p>")
        self.addCleanup(site.close)
        outside_page = site.url("page.html")
        self.start_book({"Brsr-OpenExternalPages": "1", "ContentsBar-OpenExternalPages": "1"})
        self.go("main", outside_page)
        self.wait_url("main", outside_page)
        self.go("contents", outside_page)
        self.wait_url("contents", outside_page)
        self.go("search", OUTSIDE)  # always outside from the search pane
        self.wait_opened([OUTSIDE])
        self.stop()

        # Without a left panel: search pages load in the main pane, contents pages stay there too.
        panes = {k: v for k, v in START_PANES.items() if k in ("main", "control bar")}
        self.start_book({"ContentsBar-Enabled": "0"}, panes, name="noleft.bin")
        self.go("main", "quillet://Search/other.html")
        self.wait_url("main", "quillet://Search/other.html")
        self.go("main", "quillet://eBook/contents-more.html")
        self.wait_url("main", "quillet://eBook/contents-more.html")
        self.go("control bar", "quillet://eBook/contents.html")
        self.wait_url("main", "quillet://eBook/contents.html")


class DocumentTest(PaneTestCase):
    def test_hooks_per_pane_and_page_callbacks(self):
        self.start_book({"Brsr-DisableCopy": "1", "Brsr-DisablePrint": "1", "Brsr-DisableDragging": "1",
                         "Brsr-DisableSelection": "0"})
        probe = """
            function cancelled(target, type) {
              var e = new Event(type, {bubbles: true, cancelable: true});
              target.dispatchEvent(e); return e.defaultPrevented; }
            return {copy: cancelled(document.body, 'copy'), paste: cancelled(document.body, 'paste'),
                    drag: cancelled(document.body, 'dragstart'), select: cancelled(document.body, 'selectstart'),
                    print: typeof window.onbeforeprint === 'function'};"""
        main = wait_for(lambda: (lambda r: r if r["copy"] else None)(self.in_pane("main", probe)),
                        what="the main pane's hooks")
        self.assertEqual(main, {"copy": True, "paste": False, "drag": True, "select": False, "print": True})
        self.assertEqual(self.in_pane("contents", probe),
                         {"copy": True, "paste": True, "drag": True, "select": True, "print": True})
        self.assertEqual(self.in_pane("control bar", probe),
                         {"copy": True, "paste": True, "drag": True, "select": True, "print": True})
        self.assertEqual(self.in_pane("search", probe),
                         {"copy": False, "paste": False, "drag": True, "select": False, "print": True})
        # The print pair hides the body while printing and shows it again afterwards.
        shown = self.in_pane("main", """window.onbeforeprint(); var during = document.body.style.display;
            window.onafterprint(); return [during, document.body.style.display];""")
        self.assertEqual(shown, ["none", ""])

        # Every completed main page tells the contents page its path; outside the book, "".
        self.go("main", "quillet://eBook/harbour/lanterns.html")
        wait_for(lambda: self.in_pane("contents", "return window.opened.slice(-1)[0]") == "harbour/lanterns.html",
                 what="onOpenPage with the page's path")
        self.go("main", "quillet://Data/notexist.html")
        wait_for(lambda: self.in_pane("contents", "return window.opened.slice(-1)[0]") == "",
                 what="onOpenPage with no path")
        # Back and forward availability reaches the control bar.
        states = lambda: self.in_pane("control bar", "return window.states.join(',')")
        wait_for(lambda: "back true" in states(), what="back to become available")
        self.in_pane("main", "history.back();")
        wait_for(lambda: states().endswith("forward true") or "forward true" in states(),
                 what="forward to become available")

    def test_last_pages_and_scroll_offsets_across_a_restart(self):
        cfg = {"Brsr-OpenLastSeenPageOnStartup": "1", "ContentsBar-OpenLastSeenPageOnStartup": "1"}
        self.start_book(cfg)
        self.go("main", "quillet://eBook/long.html#")
        self.wait_url("main", "quillet://eBook/long.html#")
        self.in_pane("main", "window.scrollTo(0, 900);")
        self.go("contents", "quillet://eBook/contents-more.html")
        self.wait_url("contents", "quillet://eBook/contents-more.html")
        self.in_pane("contents", "window.scrollTo(0, 400);")
        wait_for(lambda: self.in_pane("contents", "return window.scrollY") == 400, what="the contents to scroll")
        self.stop()

        panes = dict(START_PANES, main=("quillet://ebook/long.html", "Long page"),
                     contents=("quillet://ebook/contents-more.html", "More contents"))
        self.start_book(cfg, panes)
        wait_for(lambda: self.in_pane("main", "return window.scrollY") == 900, what="the main page's offset")
        wait_for(lambda: self.in_pane("contents", "return window.scrollY") == 400, what="the contents offset")
        self.assertEqual(self.in_pane("main", "return window.external.Registry.EBookReadString('LastMainPage')"),
                         "quillet://eBook/long.html", "stored without its trailing '#'")
        # Offsets are applied once: the next page starts at the top.
        self.go("main", "quillet://eBook/contents.html".replace("contents", "keys"))
        self.wait_url("main", "quillet://eBook/keys.html")
        self.assertEqual(self.in_pane("main", "return window.scrollY"), 0)

    def test_a_page_busy_in_a_script_does_not_hold_up_closing(self):
        cfg = {"Brsr-OpenLastSeenPageOnStartup": "1"}
        self.start_book(cfg)
        self.go("main", "quillet://eBook/tides.html")
        self.wait_url("main", "quillet://eBook/tides.html")
        # The shared web process spins for good: no pane can answer anything any more. The page
        # says in the book's key when it starts to.
        self.in_pane("main", "setTimeout(function () { window.external.Registry.EBookWriteString('Spinning', 'yes');"
                             " for (;;) {} }, 100);")
        wait_for(lambda: self.sandbox.registry.read_text(harness.FIXTURE_BOOK_KEY, "Spinning") == "yes",
                 what="the page to start spinning")
        started = time.monotonic()
        for pid in pids_of(self.driver.book):
            os.kill(pid, 15)
        wait_for(lambda: not pids_of(self.driver.book), timeout=10, what="the book to exit")
        self.assertLess(time.monotonic() - started, 5.0)
        self.driver.close_book()
        self.driver = None
        panes = dict(START_PANES, main=("quillet://ebook/tides.html", "tides and moorings"))
        self.start_book(cfg, panes)


class MenuAndKeysTest(PaneTestCase):
    def right_click_main(self):
        self.point_at_main()
        xdo("click", 3)

    def shown_menus(self):
        return [line.split("context menu: ", 1)[1] for line in self.driver_log().splitlines()
                if "quillet: context menu: " in line]

    def test_menu_contents_for_flag_combinations(self):
        flags = ("Cut", "Copy", "Paste", "SelectAll", "Find", "Print", "Homepage", "Contact", "Quillet")
        cases = (
            ("all", {f: "1" for f in flags},
             "Cut (disabled) | Copy | Paste (disabled) | Select All | --- | Find on this page"
             " | --- | Print | --- | Author Homepage | Contact Author | eBook Quillet"),
            ("find and print", {"Find": "1", "Print": "1"}, "Find on this page | --- | Print"),
            ("none flagged", {}, "none"),
            ("switched off", {f: "1" for f in flags} | {"Enabled": "0"}, "none"),
            ("captions", {"Copy": "1", "CopyCaption": "Kopieren", "Quillet": "1"}, "Kopieren | --- | eBook Quillet"),
        )
        for name, menu, expected in cases:
            with self.subTest(menu=name):
                cfg = {"BrsrContext-" + f: "0" for f in flags}
                cfg["BrsrContext-Enabled"] = "1"
                cfg.update({"BrsrContext-" + k: v for k, v in menu.items()})
                self.start_book(cfg, name="menu-%s.bin" % name.replace(" ", "-"))
                pid = pids_of(self.driver.book)[0]
                windows = harness.windows_of(pid)
                self.right_click_main()
                wait_for(lambda: self.shown_menus(), what="the menu to be asked for")
                self.assertEqual(self.shown_menus(), [expected])
                if name == "all":
                    wait_for(lambda: harness.windows_of(pid) - windows, what="the menu on the screen")
                    harness.screenshot(self.test_run.artifact("ebook-context-menu.png"), check=False)
                xdo("key", "Escape")
                self.stop()

    def test_menu_commands_and_find_bar(self):
        self.start_book({"BrsrContext-Enabled": "1", "BrsrContext-SelectAll": "1", "BrsrContext-Find": "1",
                         "BrsrContext-Homepage": "1", "BrsrContext-Copy": "1"})
        self.go("main", "quillet://eBook/keys.html")
        self.wait_url("main", "quillet://eBook/keys.html")
        # Select All, chosen from the menu, selects the page; Copy is then enabled.
        self.right_click_main()
        wait_for(lambda: self.shown_menus(), what="the menu")
        xdo("key", "Down", "Down", "Return")
        wait_for(lambda: len(self.in_pane("main", "return String(window.getSelection())")) > 10,
                 what="select all")
        self.right_click_main()
        wait_for(lambda: len(self.shown_menus()) == 2, what="the menu again")
        self.assertTrue(self.shown_menus()[1].startswith("Copy | Select All |"), self.shown_menus())
        xdo("key", "Escape")
        # Author Homepage hands the book's address to the desktop.
        self.right_click_main()
        wait_for(lambda: len(self.shown_menus()) == 3, what="the menu a third time")
        xdo("key", "Up", "Return")
        self.wait_opened(["https://example.invalid/author"])
        # Find on this page opens the find bar; typing finds, Escape closes it.
        self.right_click_main()
        wait_for(lambda: len(self.shown_menus()) == 4, what="the menu a fourth time")
        xdo("key", "Down", "Down", "Down", "Return")
        wait_for(lambda: "find: open" in self.driver_log(), what="the find bar")
        xdo("type", "--delay", "50", "harbour")
        wait_for(lambda: "find: 3 matches" in self.driver_log(), what="three matches")
        harness.screenshot(self.test_run.artifact("ebook-find-bar.png"), check=False)
        xdo("key", "Escape")
        wait_for(lambda: "find: closed" in self.driver_log(), what="the find bar to close")

    def test_keys_each_pane_keeps_from_its_page(self):
        for disable_ctrl, expected in (("0", ["ctrl+b", "b"]), ("1", ["b"])):
            with self.subTest(disable_ctrl_keys=disable_ctrl):
                self.start_book({"Brsr-DisableCtrlKeys": disable_ctrl, "Brsr-DisableAltKeys": "1"},
                                name="keys%s.bin" % disable_ctrl)
                self.go("main", "quillet://eBook/keys.html")
                self.wait_url("main", "quillet://eBook/keys.html")
                self.point_at_main()
                xdo("click", 1)
                wait_for(lambda: self.input_seen()["presses"], what="the click in the main page")
                xdo("key", "ctrl+n", "F5", "ctrl+F5", "alt+b", "ctrl+b", "b")
                self.wait_keys_handled()
                keys = self.in_pane("main", "return window.keys")
                self.assertEqual(keys, expected)
                self.assertEqual(self.url_of("main"), "quillet://eBook/keys.html", "F5 does not reload")
                # Ctrl+F opens the find bar, unless the page keeps the press for itself or the
                # book switched Ctrl keys off.
                self.in_pane("main", "document.addEventListener('keydown', function keep(e) {"
                                     " if (e.ctrlKey && e.key === 'f') {"
                                     " e.preventDefault(); document.removeEventListener('keydown', keep); } });")
                xdo("key", "ctrl+f")
                self.wait_keys_handled()
                self.assertNotIn("find: open", self.driver_log(), "the page keeps its own Ctrl+F")
                xdo("key", "ctrl+f")
                if disable_ctrl == "0":
                    wait_for(lambda: "find: open" in self.driver_log(), what="Ctrl+F to open the find bar")
                    xdo("type", "--delay", "50", "harbour")  # the focus is in the bar at once
                    wait_for(lambda: "find: 3 matches" in self.driver_log(), what="three matches")
                    # (WebDriver gives the page the focus when it switches to it: asked last)
                    self.assertEqual(self.in_pane("main", "return window.keys"), expected + ["ctrl+f", "ctrl+f"])
                else:
                    self.wait_keys_handled()
                    self.assertNotIn("find: open", self.driver_log())
                    self.assertEqual(self.in_pane("main", "return window.keys"), expected)
                self.stop()


WRAPPED_TEXT = "".join('<p id="p%d">Paragraph %d %s</p>' % (i, i, "of a page whose lines wrap at any width " * 12)
                       for i in range(120))
NOT_FOUND_TEMPLATE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                  "templates", "notexist", "notexist.html")


class ReadingFaultsTest(PaneTestCase):
    def test_a_navigation_for_a_side_pane_not_made_yet_is_carried_out_when_it_is(self):
        # The start page moves at once into the contents area, before the contents pane exists.
        start = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Fixture start page</title>
<script>location.href = 'contents-more.html';</script></head><body>start</body></html>"""
        panes = dict(START_PANES, contents=("quillet://ebook/contents-more.html", "More contents"))
        self.start_book(files={"eBook/index.html": start}, panes=panes)
        self.assertEqual(self.url_of("main"), "quillet://eBook/index.html")

    def test_the_left_panel_state_is_kept_so_the_scroll_lands_where_it_was(self):
        cfg = {"Brsr-OpenLastSeenPageOnStartup": "1"}
        files = {"eBook/wrapped.html": "<!DOCTYPE html><html><head><title>Wrapped</title></head><body>%s</body></html>"
                 % WRAPPED_TEXT}
        panel_open = "return window.external.ControlBar.LeftPanelIsOpen"
        top = "return document.elementFromPoint(20, 3).id"
        self.start_book(cfg, files=files)
        self.assertIs(self.in_pane("main", panel_open), True, "the book opens with its left panel")
        self.go("main", "quillet://eBook/wrapped.html")
        self.wait_url("main", "quillet://eBook/wrapped.html")
        width = "return window.innerWidth"
        narrow = self.in_pane("main", width)
        self.in_pane("control bar", "window.external.ControlBar.LeftPanelClose();")
        wide = wait_for(lambda: self.in_pane("main", width) > narrow and self.in_pane("main", width),
                        what="the main pane to widen")
        self.in_pane("main", "document.getElementById('p60').scrollIntoView();")
        offset = wait_for(lambda: self.in_pane("main", "return window.scrollY"), what="the page to scroll")
        self.assertEqual(self.in_pane("main", top), "p60")
        self.stop()

        panes = dict(START_PANES, main=("quillet://ebook/wrapped.html", "Wrapped"))
        self.start_book(cfg, panes, files=files)
        wait_for(lambda: self.in_pane("main", "return window.scrollY") == offset, what="the stored offset")
        self.assertIs(self.in_pane("main", panel_open), False, "the panel stays closed as it was")
        self.assertEqual(self.in_pane("main", width), wide, "the main pane as wide as it was")
        self.assertEqual(self.in_pane("main", top), "p60", "the same paragraph at the top")
        # Opened again, the panel is open at the next start.
        self.in_pane("control bar", "window.external.ControlBar.LeftPanelOpen();")
        self.stop()
        self.start_book(cfg, panes, files=files)
        self.assertIs(self.in_pane("main", panel_open), True)

    def test_frames_that_navigate_after_the_page_loaded_get_the_hooks(self):
        self.start_book({"Brsr-DisableCopy": "1", "Brsr-DisableSelection": "1"})
        self.go("main", "quillet://eBook/long.html")
        self.wait_url("main", "quillet://eBook/long.html")
        hooked = """var f = document.getElementById(arguments[0]); var d = f && f.contentDocument;
            return d && d.readyState === 'complete' && d.body ? [d.location.href, typeof d.body.oncopy,
            typeof d.onselectstart] : null;"""
        # (what happens, the frame, the page it shows)
        cases = (("a frame added after the page loaded", "added",
                  "var f = document.createElement('iframe'); f.id = 'added'; f.src = 'tides.html';"
                  " document.body.prepend(f);", "quillet://eBook/tides.html"),
                 ("the frame navigated by a script", "added",
                  "document.getElementById('added').contentWindow.location.href = 'chapter%201.html';",
                  "quillet://eBook/chapter%201.html"),
                 ("a frame inside that frame", "added",
                  "var d = document.getElementById('added').contentDocument; var f = d.createElement('iframe');"
                  " f.id = 'inner'; f.src = 'tides.html'; d.body.prepend(f);", None))
        for what, frame, script, page in cases:
            with self.subTest(what):
                self.in_pane("main", script)
                if page:
                    wait_for(lambda: self.in_pane("main", hooked, frame) == [page, "function", "function"],
                             what="%s to be hooked (%r)" % (what, self.in_pane("main", hooked, frame)))
                else:
                    inner = """var d = document.getElementById('added').contentDocument.getElementById('inner');
                        d = d && d.contentDocument; return d && d.readyState === 'complete' && d.body ?
                        [typeof d.body.oncopy, typeof d.onselectstart] : null;"""
                    wait_for(lambda: self.in_pane("main", inner) == ["function", "function"],
                             what="%s to be hooked" % what)

    def test_the_not_found_page_names_the_book_path_followed(self):
        with open(NOT_FOUND_TEMPLATE, encoding="utf-8") as f:
            template = f.read()
        self.start_book(files={"Data/notexist.html": template})
        # (the address asked for, the path the page names)
        cases = (("quillet://eBook/birds/no%20such.html", "birds/no such.html"),
                 ("quillet://eBook/gone.html?from=contents#top", "gone.html"))
        for address, path in cases:
            with self.subTest(address):
                self.go("main", address)
                self.wait_url("main", address)
                wait_for(lambda: self.in_pane("main", "return document.getElementById('missing').textContent")
                         == "File '%s' does not exist!" % path, what="the not-found page to name " + path)
        harness.screenshot(self.test_run.artifact("ebook-not-found.png"), check=False)

    def test_an_address_no_program_opens_is_offered_for_copying(self):
        # A desktop with no program for web addresses.
        os.remove(os.path.join(self.sandbox.dirs["config"], "mimeapps.list"))
        os.remove(os.path.join(self.sandbox.dirs["data"], "applications", "quillet-test-recorder.desktop"))
        self.start_book()
        main_windows = harness.visible_windows()

        def messages():
            return [w for w in harness.visible_windows(name="^%s$" % harness.FIXTURE_BOOK_NAME)
                    if w not in main_windows]
        self.in_pane("control bar", "window.external.ControlBar.HomepageExec();")
        message = wait_for(messages, what="the message about the address")[0]
        harness.screenshot(self.test_run.artifact("ebook-unopened-address.png"), check=False)
        xdo("windowfocus", "--sync", message)
        xdo("key", "Return")  # Copy Address, the default
        wait_for(lambda: not messages(), what="the message to close")
        # The address is on the clipboard: pasted into a field of the main page.
        self.in_pane("main", "var i = document.createElement('input'); i.id = 'pasted';"
                             " document.body.prepend(i); i.focus();")
        xdo("windowfocus", "--sync", self.window())
        self.in_pane("main", "document.getElementById('pasted').focus();")
        xdo("key", "ctrl+v")
        wait_for(lambda: self.in_pane("main", "return document.getElementById('pasted').value")
                 == "https://example.invalid/author", what="the address to be pasted")
        self.assertEqual(self.sandbox.opened(), [])


class SampleContentsTest(PaneTestCase):
    def test_sample_contents_page_marks_the_page_shown(self):
        self.driver = harness.WebDriver(self.sample_book(), self.sandbox.env())
        panes = {"main": "quillet://ebook/index.html", "contents": "quillet://ebook/contents/toc.html"}

        def found():
            shown = {url.lower(): handle for handle, (url, _title) in self.driver.pane_states().items()}
            return {role: shown[url] for role, url in panes.items()} if all(u in shown for u in panes.values()) else None
        self.roles = wait_for(found, timeout=30, what="the sample book's main and contents pages")
        marked = lambda: self.in_pane("contents", "return Array.prototype.map.call("
                                      "document.querySelectorAll('a.current'), function (a) { return a.textContent; })")
        # The contents pane loads after the start page and learns it then.
        wait_for(lambda: marked() == ["Welcome"], what="the start page to be marked")
        # (how the main pane gets there, its address, the entry marked)
        cases = (("a click on a contents entry", "a[href$='robin.html']", None, ["Robin"]),
                 ("letter case, query and fragment", None, "quillet://eBook/Birds/Wren.html?from=test#top", ["Wren"]),
                 ("a page without an entry", None, "quillet://eBook/birds/none.html", []),
                 ("back to a listed page", "a[href$='feeding.html']", None, ["Feeding through the year"]))
        for name, link, address, expected in cases:
            with self.subTest(name):
                if link:
                    self.click("contents", link)
                else:
                    self.go("main", address)
                wait_for(lambda: marked() == expected, what="%s to mark %s" % (name, expected))


if __name__ == "__main__":
    harness.main()

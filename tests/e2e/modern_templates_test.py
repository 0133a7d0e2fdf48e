#!/usr/bin/env python3
"""End-to-end tests of the Modern control bar and search bar, the bookmarks and the dark palettes in
a real book window: keys from xdotool move through the bar and the search pane, a query runs as it
is typed, the bookmarks menu is driven from the keyboard and its bookmarks outlive a restart, and
with the desktop's dark preference the pages, the bar and the bottom bar's text are read back from
the screen. The sample book is also pictured with each template set, light and dark, at 100 % and
200 %, and the pictures are kept as artefacts."""
import os
import shutil
import subprocess
import time

import classic_templates_test as classic
import harness
from harness import FIXTURE_BOOK, FIXTURE_BOOK_KEY, wait_for, xdo
from reader_tools_test import ALL_BUTTONS, CLASSIC_PANES, ClassicBookCase

CONTROL_BAR = classic.CONTROL_BAR
SEARCH_BAR = classic.SEARCH_BAR
# The enabled buttons of a book that shows every button, no speech service and no history yet,
# left to right (Back and Forward start disabled).
MODERN_ORDER = ["but_leftpanel", "but_search", "but_bookmarks", "but_print", "but_home", "but_reviews",
                "but_contact", "but_quillet"]
# The bar's background in the light and the dark palette of each set, as its style sheet and
# background pictures draw it.
BAR = {("Modern", False): (0xEB, 0xEB, 0xEB), ("Modern", True): (0x30, 0x30, 0x30),
       ("Classic", False): (0xF6, 0xF5, 0xF4), ("Classic", True): (0x30, 0x30, 0x30)}
# The bottom bar's height in the window (apps/ebook/bottom_bar.h).
BOTTOM_BAR_HEIGHT = 19


def luminance(rgb):
    def linear(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def prefer_dark(sandbox):
    """The desktop's dark preference as GTK's own configuration holds it for the programs of the
    sandbox."""
    folder = os.path.join(sandbox.dirs["config"], "gtk-3.0")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "settings.ini"), "w") as f:
        f.write("[Settings]\ngtk-application-prefer-dark-theme=1\n")


class ModernBookCase(ClassicBookCase):
    """A book with the Modern templates as compiled books carry them."""
    template_set = "Modern"

    def make_classic_book(self, cfg):
        source = os.path.join(self.tmp, "modern-src")
        shutil.copytree(FIXTURE_BOOK, source)
        templates = self.test_run.program("Templates")
        for folder, template in (("ControlBar", "Control Bar"), ("Search", "Search Bar")):
            shutil.rmtree(os.path.join(source, folder))
            shutil.copytree(os.path.join(templates, template, self.template_set), os.path.join(source, folder),
                            ignore=shutil.ignore_patterns("preview.html"))
        # The not-found page every compiled book carries.
        shutil.copyfile(os.path.join(harness.HERE, "..", "..", "templates", "notexist", "notexist.html"),
                        os.path.join(source, "Data", "notexist.html"))
        settings = dict(ALL_BUTTONS, **{"Search-HighlightEnabled": "1", "Search-AutoHighlightColor": "1"})
        settings.update(cfg)
        return self.make_book(source=source, cfg_changes=settings)

    def start_modern(self, cfg=None):
        book = self.make_classic_book(cfg or {})
        self.sandbox.extra_env["SPEECHD_ADDRESS"] = "unix_socket:" + os.path.join(self.tmp, "no-speech.sock")
        driver = self.start(book, CLASSIC_PANES)
        self.pane(CONTROL_BAR)
        wait_for(lambda: self.driver.run("return document.querySelectorAll('#bar button.but').length") > 0,
                 what="the control bar's buttons")
        return driver


class LoggedModernBook(ModernBookCase):
    """The Modern book run without WebDriver, every key release logged by its pages (the helpers
    of the Classic keyboard tests, which work on any template set that keeps the panes' pages)."""
    start_logged = classic.KeyboardTest.start_logged
    log = classic.KeyboardTest.log
    loads = classic.KeyboardTest.loads
    key = classic.KeyboardTest.key
    tab_to = classic.KeyboardTest.tab_to
    until = classic.KeyboardTest.until

    def restart_logged(self, cfg):
        """Ends the running book (as the desktop ends it) and starts the same book again on the same
        profile, with a fresh key log."""
        self.proc.terminate()
        # The book closes as the desktop asks, menus it showed and all.
        self.assertEqual(self.proc.wait(timeout=20), 0)
        self.sandbox.registry.plant(FIXTURE_BOOK_KEY, "KeyLog", "")
        for tree in ("modern-src", "book.bin.src"):
            shutil.rmtree(os.path.join(self.tmp, tree))
        self.start_logged(cfg)


class ModernKeyboardTest(LoggedModernBook):
    def test_bar_and_search_pane_from_the_keyboard(self):
        self.start_logged()
        # Tab reaches the bar; the arrows, Home and End move along its enabled buttons, each with a
        # tooltip and a focus ring.
        self.tab_to(CONTROL_BAR, MODERN_ORDER[0])
        steps = [("Right", MODERN_ORDER[1]), ("Right", MODERN_ORDER[2]), ("End", MODERN_ORDER[-1]),
                 ("Right", MODERN_ORDER[-1]), ("Left", MODERN_ORDER[-2]), ("Home", MODERN_ORDER[0]),
                 ("Tab", MODERN_ORDER[1])]
        for key, expected in steps:
            with self.subTest(key=key):
                focus = self.key(key)
                self.assertEqual(focus[:2], (CONTROL_BAR, expected))
                self.assertEqual(focus.ring, "ring")
                self.assertTrue(focus.title)
        # Enter on the search button opens the pane and gives its field the keyboard at once.
        self.tab_to(CONTROL_BAR, "but_search", key="shift+Tab")
        self.key("Return")
        focus = self.until(lambda e: e.pane == SEARCH_BAR, "the search field")
        self.assertEqual(focus.element, "query")
        # The query runs after a pause in the typing, without Enter, ranked: the page with the
        # word in its title first, each result with the text around its hit.
        xdo("type", "--delay", "40", "harbour")
        self.until(lambda e: self.key("Down").element.startswith("link:") or None, "the result list")
        first = self.focus  # where the last Down landed
        self.assertTrue(first.element.startswith("link:Lanterns of the harbour"), first.element)
        self.assertGreater(first.element.lower().count("harbour"), 1, "a snippet under the title")
        walk = (("Down", "link:"), ("Up", "link:Lanterns"), ("Up", "query"))
        for key, expected in walk:
            with self.subTest(key=key):
                focus = self.key(key)
                self.assertEqual(focus.pane, SEARCH_BAR)
                self.assertTrue(focus.element.startswith(expected), focus.element)
        # Escape empties the field and the list; Down then stays in the field.
        self.key("Escape")
        self.assertEqual(self.until(lambda e: True, "the emptied list")[:2], (SEARCH_BAR, "query"))
        time.sleep(0.5)
        self.assertEqual(self.key("Down").element, "query")
        # Typed again, the query lists its results again; the second, opened with Enter, goes to
        # the main pane.
        xdo("type", "--delay", "20", "harbour")
        self.until(lambda e: self.key("Down").element.startswith("link:") or None, "the new results")
        self.assertTrue(self.key("Down").element.startswith("link:tides and moorings"), self.focus.element)
        self.key("Return")
        wait_for(lambda: "ebook/tides.html" in self.loads(), what="the result in the main pane")


class ModernAccessibilityTest(ModernBookCase):
    def test_controls_have_roles_names_and_states(self):
        self.start_modern()
        # pane, selector, role, name, enabled: as the engine's accessibility tree reports them
        cases = [(CONTROL_BAR, "#but_" + b, "button", name, b not in ("back", "forward")) for b, name in (
            ("back", "Back"), ("forward", "Forward"), ("leftpanel", "Hide Left Panel"), ("search", "Show Search"),
            ("bookmarks", "Bookmarks"), ("print", "Print"), ("home", "Author Homepage"),
            ("reviews", "Reviews and Comments"), ("contact", "Contact Author"), ("quillet", "eBook Quillet"))]
        cases += [(SEARCH_BAR, "#query", "searchbox", "Search query", True),
                  (SEARCH_BAR, "#wholewords", "checkbox", "Match whole words", True),
                  (SEARCH_BAR, "#allwords", "checkbox", "Match all words", True),
                  (SEARCH_BAR, "#highlight", "checkbox", "Highlight search hits", True)]
        for pane, selector, role, name, enabled in cases:
            with self.subTest(selector=selector):
                self.pane(pane)
                element = list(self.driver.cmd("POST", "/element", {"using": "css selector", "value": selector})
                               .values())[0]
                found = [self.driver.cmd("GET", "/element/%s/%s" % (element, what))
                         for what in ("computedrole", "computedlabel", "enabled")]
                self.assertEqual(found, [role, name, enabled])
        # The two panel buttons say whether what they show is shown; the bookmarks one that it
        # opens a menu.
        self.pane(CONTROL_BAR)
        states = self.driver.run("return ['leftpanel', 'search', 'bookmarks'].map(function (b) {"
                                 " var e = document.getElementById('but_' + b);"
                                 " return [e.getAttribute('aria-pressed'), e.getAttribute('aria-haspopup')]; })")
        self.assertEqual(states, [["true", None], ["false", None], [None, "menu"]])


class BookmarksTest(LoggedModernBook):
    CFG = {"Brsr-OpenLastSeenPageOnStartup": "0"}

    def bookmarks(self):
        text = self.sandbox.registry.read_text(FIXTURE_BOOK_KEY, "Bookmarks")
        return [line.split("\t") for line in text.splitlines()]

    def open_menu(self):
        """Enter on the bookmarks button: the menu opens with its first item selected."""
        self.tab_to(CONTROL_BAR, "but_bookmarks")
        xdo("key", "Return")
        # The menu shows nothing the pages can log; it is up once it has mapped.
        time.sleep(1.0)

    def choose(self, *keys):
        for key in keys:
            xdo("key", key)
            time.sleep(0.15)
        self.focus = None

    def test_bookmarks_from_the_keyboard_across_a_restart(self):
        self.start_logged(self.CFG)
        # Chapter 1, opened from the start page's link, is bookmarked from the menu's first item.
        self.tab_to("ebook/", "link:Chapter 1")
        self.key("Return")
        wait_for(lambda: "ebook/chapter%201.html" in self.loads(), what="chapter 1")
        self.open_menu()
        self.choose("Return")
        marked = wait_for(self.bookmarks, what="the bookmark in the registry")
        self.assertEqual([m[0].lower() for m in marked], ["quillet://ebook/chapter%201.html"])
        self.assertEqual(marked[0][1], "Chapter 1")

        # After a restart on the start page, the menu lists it: Down past "Bookmark This Page"
        # reaches it, and Enter opens it in the main pane.
        self.restart_logged(self.CFG)
        self.assertNotIn("ebook/chapter%201.html", self.loads())
        self.open_menu()
        harness.screenshot(self.test_run.artifact("modern-bookmarks-menu.png"))
        self.choose("Down", "Return")
        wait_for(lambda: "ebook/chapter%201.html" in self.loads(), what="the bookmarked page")

        # On the bookmarked page the first item removes its bookmark.
        self.open_menu()
        self.choose("Return")
        wait_for(lambda: self.bookmarks() == [], what="the bookmark to go")


class DarkPaletteTest(ModernBookCase):
    """Both template sets, the init and not-found pages and the bottom bar with the desktop's light
    and dark preference."""
    BOTTOM = {"BottomBar-Enabled": "1", "BottomBar-Text": "Powered by a navy line of text",
              "BottomBar-TextColor": "000080", "BottomBar-URL": ""}

    def bar_and_bottom(self, template_set, dark):
        self.template_set = template_set
        self.sandbox = self.new_sandbox(os.path.join(self.tmp, "%s-%s" % (template_set, dark)))
        if dark:
            prefer_dark(self.sandbox)
        shutil.rmtree(os.path.join(self.tmp, "modern-src"), ignore_errors=True)
        shutil.rmtree(os.path.join(self.tmp, "book.bin.src"), ignore_errors=True)
        self.start_modern(self.BOTTOM)
        schemes = {}
        for pane in (CONTROL_BAR, SEARCH_BAR, "ebook/index.html"):
            self.pane(pane)
            schemes[pane] = self.driver.run("return matchMedia('(prefers-color-scheme: dark)').matches")
        self.driver.pane_with("ebook/index.html")
        self.driver.run("location.href = 'quillet://eBook/nothere.html'")
        wait_for(lambda: any("nothere" in url.lower() for url, _ in self.driver.pane_states().values()),
                 what="the not-found page")
        self.driver.pane_with("nothere")
        not_found = self.driver.run("return [matchMedia('(prefers-color-scheme: dark)').matches,"
                                    " getComputedStyle(document.body).backgroundColor]")
        self.pane(CONTROL_BAR)
        pictures = self.driver.run("return Array.prototype.map.call(document.querySelectorAll('#bar img'),"
                                   " function (i) { return i.currentSrc.split('/').pop(); })")
        for handle in self.driver.handles():
            self.driver.switch(handle)
            self.driver.wait_drawn("every page to be drawn")
        window = self.window()
        x, y, w, h = harness.geometry(window)
        shot = harness.Screenshot(self.test_run.artifact("palette-%s-%s.png" % (template_set, "dark" if dark else
                                                                                 "light")))
        bar = shot.pixel(x + w // 2, y + 2)
        bottom = [shot.pixel(px, py) for py in range(y + h - BOTTOM_BAR_HEIGHT, y + h)
                  for px in range(x, x + w)]
        self.stop()
        return schemes, not_found, bar, bottom, pictures

    def test_palettes_follow_the_desktop(self):
        for template_set in ("Modern", "Classic"):
            for dark in (False, True):
                with self.subTest(template_set=template_set, dark=dark):
                    schemes, not_found, bar, bottom, pictures = self.bar_and_bottom(template_set, dark)
                    self.assertEqual(set(schemes.values()), {dark}, schemes)
                    self.assertEqual(not_found[0], dark)
                    self.assertEqual(not_found[1], "rgb(36, 36, 36)" if dark else "rgba(0, 0, 0, 0)")
                    self.assertEqual(tuple(bar), BAR[template_set, dark])
                    # The Classic bar shows the pictures drawn for the style (the Modern one draws
                    # its icons in the text colour and has none).
                    self.assertEqual(bool(pictures), template_set == "Classic")
                    for name in pictures:
                        self.assertEqual("Dark" in name, dark, name)
                    # The bottom bar: its background is what most pixels show; its text, the
                    # pixel that stands out most, reads at a contrast of at least 4.5 in the dark
                    # style, and keeps the author's blue hue.
                    background = max(set(bottom), key=bottom.count)
                    text = max(bottom, key=lambda p: contrast(p, background))
                    self.assertGreaterEqual(contrast(text, background), 4.5, (text, background))
                    self.assertGreater(text[2], text[0], "the author's blue")
                    if not dark:
                        self.assertEqual(tuple(text), (0, 0, 0x80), "the author's colour as chosen")


class SettingsPortalTest(ModernBookCase):
    """The desktop's choice as a GNOME session publishes it, through the settings portal on the
    session bus: the viewer reads it at start and follows a switch while it runs."""

    def test_pages_follow_the_portals_colour_scheme(self):
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             check=True, capture_output=True, text=True).stdout.split()
        address, daemon = bus[0], int(bus[1])
        self.addCleanup(os.kill, daemon, 15)
        env = dict(self.sandbox.env(), DBUS_SESSION_BUS_ADDRESS=address)
        portal = subprocess.Popen([os.path.join(os.path.dirname(self.test_run.registry_tool), "fake_settings_portal"),
                                   "1"], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(portal.wait, 10)
        self.addCleanup(portal.stdin.close)
        self.addCleanup(portal.stdout.close)
        self.assertEqual(portal.stdout.readline().strip(), "ready")
        self.sandbox.extra_env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.start_modern()

        def dark():
            self.pane(CONTROL_BAR)
            return self.driver.run("return [matchMedia('(prefers-color-scheme: dark)').matches,"
                                   " getComputedStyle(document.body).backgroundColor]")
        # Read at start: the desktop prefers dark.
        self.assertEqual(wait_for(lambda: dark()[0] or None, what="the dark style"), True)
        self.assertEqual(dark()[1], "rgb(48, 48, 48)")
        # Switched to light, then to no preference (GTK's own configuration: light here).
        for value, expected in (("2", False), ("1", True), ("0", False)):
            with self.subTest(value=value):
                portal.stdin.write(value + "\n")
                portal.stdin.flush()
                self.assertEqual(portal.stdout.readline().strip(), "changed")
                wait_for(lambda: dark()[0] == expected, what="the style for %s" % value)


class PicturesTest(ModernBookCase):
    """The sample book with each template set, light and dark, at 100 % and 200 %, its search pane
    open with results."""

    def sample_with(self, template_set):
        tree = os.path.join(self.tmp, "sample-" + template_set)
        shutil.copytree(os.path.join(harness.HERE, "..", "..", "sample"), tree)
        project = os.path.join(tree, "sample.qlb")
        with open(project, encoding="latin-1", newline="") as f:
            text = f.read()
        for key in ("Compiler-ControlBarSubDir", "Compiler-SearchSubDir"):
            text = text.replace(key + "=Classic", key + "=" + template_set)
        with open(project, "w", encoding="latin-1", newline="") as f:
            f.write(text)
        out = os.path.join(self.tmp, "garden-" + template_set)
        subprocess.run([self.test_run.program("quilletc"), "build", project, "--output", out], check=True,
                       capture_output=True, timeout=120)
        return out

    def test_sample_book_with_each_set_light_and_dark_at_both_scales(self):
        for template_set in ("Classic", "Modern"):
            book = self.sample_with(template_set)
            for dark in (False, True):
                for scale in (1, 2):
                    name = "%s-%s-%d00" % (template_set.lower(), "dark" if dark else "light", scale)
                    with self.subTest(picture=name), harness.PrivateDisplay(2200, 1500) as display:
                        sandbox = self.new_sandbox(os.path.join(self.tmp, name))
                        if dark:
                            prefer_dark(sandbox)
                        env = sandbox.env()
                        env.update(DISPLAY=display, GDK_SCALE=str(scale))
                        self.driver = harness.WebDriver(book, env)
                        try:
                            classic.ScalingTest.show_search(self, env)
                            self.pane(CONTROL_BAR)
                            self.assertEqual(self.driver.run("return window.devicePixelRatio"), scale)
                            self.assertEqual(self.driver.run(
                                "return matchMedia('(prefers-color-scheme: dark)').matches"), dark)
                            window = harness.visible_windows(pid=harness.pids_of(book)[0], name="Garden",
                                                             display=display)[0]
                            x, y, w, h = harness.geometry(window, display=display)
                            harness.screenshot(self.test_run.artifact(name + ".png"), display=display,
                                               crop=(x, y, w, h))
                        finally:
                            self.driver.close_book()
                            self.driver = None


if __name__ == "__main__":
    harness.main()

#!/usr/bin/env python3
"""End-to-end tests of the Classic control bar and search bar driven by the keyboard alone: key
presses from xdotool into the real book window move the focus through the panes, activate buttons,
run a search and open a result. The sample book is also shown at 100 % and 200 % scaling with its
search pane open, and both pictures are kept as artefacts."""
import os
import time

import harness
from harness import FIXTURE_BOOK_KEY, wait_for, xdo
from reader_tools_test import ClassicBookCase

CONTROL_BAR = "controlbar/index.html"
SEARCH_BAR = "search/index.html"
MAIN = "ebook/index.html"
# The enabled buttons of a book that shows every button, no speech service and no history yet,
# in the order Tab visits them (Back and Forward start disabled).
TAB_ORDER = ["but_leftpanel", "but_search", "but_print", "but_home", "but_reviews", "but_contact", "but_quillet"]
# Added to every page of the test book: each pane logs its loads and where each key release lands
# (the focused element, its tooltip, a check box's state and whether a focus ring is drawn) into a
# value of the book's key, which the test reads from the registry's database. The book runs
# without WebDriver, whose session would move the keyboard focus between the panes itself.
KEY_LOG = """<script>
(function () {
  function log(fields) {
    try {
      var r = window.external.Registry;
      r.EBookWriteString('KeyLog', r.EBookReadString('KeyLog') + fields.join('\\t') + '\\n');
    } catch (e) { }
  }
  var where = (location.host + location.pathname).toLowerCase();
  // Whether the pane is on screen: a pane shown a moment ago may not be in the window's focus
  // chain yet, so tests wait for this before they Tab into it.
  document.addEventListener('visibilitychange', function () { log(['shown', where, document.visibilityState]); });
  addEventListener('load', function () {
    log(['load', where]);
    log(['shown', where, document.visibilityState]);
    var tries = 0;
    var timer = setInterval(function () {
      var marks = document.querySelectorAll('[data-quillet-hit]');
      if (marks.length || ++tries > 30) {
        clearInterval(timer);
        if (marks.length) log(['marks', where, Array.prototype.map.call(marks, function (m) {
          return m.textContent.toLowerCase(); }).join(' ')]);
      }
    }, 100);
  });
  document.addEventListener('keyup', function (ev) {
    var e = document.activeElement;
    if (!e || e === document.body) e = null;
    var style = e && getComputedStyle(e);
    var ring = e && e.matches(':focus-visible') && (style.outlineStyle !== 'none' || style.boxShadow !== 'none');
    log(['key', ev.key, where, e ? (e.id || 'link:' + e.textContent) : '', e && e.title || '',
         e && e.type === 'checkbox' ? String(e.checked) : '', ring ? 'ring' : '']);
  }, true);
})();
</script>
"""


class Entry(tuple):
    """One key release: the pane, the focused element, its tooltip, a check box's state, the ring."""
    pane = property(lambda self: self[0])
    element = property(lambda self: self[1])
    title = property(lambda self: self[2])
    checked = property(lambda self: self[3])
    ring = property(lambda self: self[4])


class KeyboardTest(ClassicBookCase):
    def start_logged(self, cfg=None):
        book = self.make_classic_book(cfg or {})
        # The logger goes into every page of a copy of the book's tree.
        tree = book + ".src"
        for folder, _, files in os.walk(tree):
            for name in files:
                if name.endswith(".html") and name != "init.html":
                    with open(os.path.join(folder, name), "a") as f:
                        f.write(KEY_LOG)
        self.pack_book(tree, book)
        self.sandbox.extra_env["SPEECHD_ADDRESS"] = "unix_socket:" + os.path.join(self.tmp, "no-speech.sock")
        self.proc = self.enterContext(harness.running([book], self.sandbox.env()))
        wait_for(lambda: {"controlbar/index.html", "search/index.html", "ebook/index.html"} <= set(self.loads()),
                 timeout=30, what="the start pages")
        window = wait_for(lambda: harness.visible_windows(pid=self.proc.pid), what="the book window")[0]
        xdo("windowfocus", "--sync", window)  # returns once the window has the keyboard
        # The window settles where Tab leads after its pages have loaded (without this pause Tab
        # was once seen to go round the main page alone), and nothing it shows tells when.
        time.sleep(0.5)
        self.seen = 0
        self.focus = None

    def log(self):
        text = self.sandbox.registry.read_text(FIXTURE_BOOK_KEY, "KeyLog")
        return [line.split("\t") for line in text.splitlines()]

    def loads(self):
        return [fields[1] for fields in self.log() if fields[0] == "load"]

    def key(self, key):
        """Presses `key` and returns where its release landed."""
        xdo("key", key)
        def landed():
            keys = [f for f in self.log() if f[0] == "key"]
            return keys[self.seen:]
        new = wait_for(landed, timeout=5, what="the release of " + key)
        self.seen += len(new)
        fields = new[-1]
        pane = next(p for p in (CONTROL_BAR, SEARCH_BAR, "ebook/") if p in fields[2])
        self.focus = Entry((pane,) + tuple(fields[3:]))
        return self.focus

    def tab_to(self, pane, element, key="Tab", limit=40):
        """Presses `key` until `element` of `pane` has the focus (unless it has it already);
        returns where each press landed."""
        seen = []
        if self.focus and self.focus[:2] == (pane, element):
            return seen
        for _ in range(limit):
            seen.append(self.key(key))
            if seen[-1][:2] == (pane, element):
                return seen
        self.fail("%s of %s never reached with %s; saw %r" % (element, pane, key, seen))

    def until(self, predicate, what):
        """Presses Shift (which changes nothing) until the focus it reports satisfies `predicate`."""
        return wait_for(lambda: (lambda e: e if predicate(e) else None)(self.key("shift")), timeout=10, what=what)

    def test_control_bar_is_driven_by_the_keyboard(self):
        self.start_logged()
        # From where the window's focus starts, Tab reaches the bar and visits its enabled buttons
        # from left to right, each with its tooltip and a focus ring; Back and Forward, disabled,
        # are skipped.
        self.tab_to(CONTROL_BAR, TAB_ORDER[0])
        visited = [TAB_ORDER[0]] + [self.key("Tab").element for _ in TAB_ORDER[1:]]
        self.assertEqual(visited, TAB_ORDER)
        focus = self.key("shift")
        self.assertEqual((focus.title, focus.ring), ("eBook Quillet", "ring"))

        # key, button, its tooltip afterwards (the viewer's callbacks change it)
        steps = (("Return", "but_search", "Hide Search"),
                 ("space", "but_search", "Show Search"),
                 ("space", "but_leftpanel", "Show Left Panel"),
                 ("Return", "but_leftpanel", "Hide Left Panel"))
        for key, button, title in steps:
            with self.subTest(key=key, button=button):
                self.tab_to(CONTROL_BAR, button, key="shift+Tab")
                self.assertEqual(self.key(key).element, button)
                self.until(lambda e: e[:3] == (CONTROL_BAR, button, title), "%s after %s" % (title, key))

    def test_back_button_and_the_focus_when_it_turns_disabled(self):
        self.start_logged()
        # The start page's link, opened from the keyboard, gives the main pane a page to go back to.
        self.tab_to("ebook/", "link:Chapter 1")
        self.key("Return")
        wait_for(lambda: "ebook/chapter%201.html" in self.loads(), what="chapter 1")
        self.tab_to(CONTROL_BAR, "but_back")
        self.key("Return")
        wait_for(lambda: self.loads().count("ebook/index.html") == 2, what="the main pane to go back")
        # Back is disabled now; the focus moved on to Forward, enabled by the same step, so the
        # keyboard goes on from there.
        self.until(lambda e: e[:2] == (CONTROL_BAR, "but_forward"), "the focus on Forward")
        self.assertEqual(self.key("Tab").element, TAB_ORDER[0])

    def test_search_bar_is_driven_by_the_keyboard(self):
        self.start_logged()
        self.tab_to(CONTROL_BAR, "but_search")
        self.key("Return")
        self.until(lambda e: e.title == "Hide Search", "the search pane")
        wait_for(lambda: [f[2] for f in self.log() if f[0] == "shown" and f[1] == SEARCH_BAR][-1:] == ["visible"],
                 what="the search pane on screen")
        # Tab goes on from the bar into the search pane: the query, its button, then the check
        # boxes, which Space toggles.
        path = self.tab_to(SEARCH_BAR, "wholewords")
        self.assertEqual([e[:2] for e in path[-3:]],
                         [(SEARCH_BAR, "query"), (SEARCH_BAR, "go"), (SEARCH_BAR, "wholewords")])
        for expected in ("false", "true"):
            self.key("space")
            # The box toggles after the release is logged; the next key shows the new state.
            self.assertEqual(self.key("shift").checked, expected)
        self.tab_to(SEARCH_BAR, "query", key="shift+Tab", limit=3)
        xdo("type", "--delay", "20", "harbour")
        self.key("Return")
        results = ["link:Lanterns of the harbour", "link:tides and moorings"]
        # Arrow keys wait for the list: Down finds the first result once it is drawn.
        self.until(lambda e: self.key("Down").element == results[0] or None, "the result list")
        # key, where the focus must be afterwards
        walk = (("Down", results[1]), ("Down", results[1]), ("Up", results[0]), ("Up", "query"),
                ("Down", results[0]), ("End", results[1]), ("Home", results[0]), ("Tab", results[1]))
        for key, expected in walk:
            with self.subTest(key=key, expected=expected):
                focus = self.key(key)
                self.assertEqual(focus[:2], (SEARCH_BAR, expected))
                self.assertEqual(focus.ring, "ring")
        self.key("Return")
        # The result opens in the main pane, with its hits marked.
        wait_for(lambda: "ebook/tides.html" in self.loads(), what="the result in the main pane")
        marks = wait_for(lambda: [f for f in self.log() if f[0] == "marks" and f[1] == "ebook/tides.html"],
                         what="the marks")
        self.assertEqual(set(marks[-1][2].split()), {"harbour"})


class AccessibilityTest(ClassicBookCase):
    def test_controls_have_roles_names_and_states(self):
        self.start_classic()
        # pane, selector, role, name, enabled: as the engine's accessibility tree reports them
        cases = [(CONTROL_BAR, "#but_" + b, "button", name, b not in ("back", "forward")) for b, name in (
            ("back", "Back"), ("forward", "Forward"), ("leftpanel", "Hide Left Panel"), ("search", "Show Search"),
            ("print", "Print"), ("home", "Author Homepage"), ("reviews", "Reviews and Comments"),
            ("contact", "Contact Author"), ("quillet", "eBook Quillet"))]
        cases += [(SEARCH_BAR, "#query", "textbox", "Search query", True),
                  (SEARCH_BAR, "#go", "button", "Search Now", True),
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


class ScalingTest(ClassicBookCase):
    """The sample book with its search pane open at 100 % and 200 %: the pictures of the bar are the
    ones drawn for the scale, and a screenshot of each is kept."""

    def test_sample_book_at_both_scales(self):
        book = self.sample_book()
        for scale in (1, 2):
            with self.subTest(scale=scale), harness.PrivateDisplay(2200, 1500) as display:
                # A sandbox of its own, so that no size stored by the other run is restored.
                env = self.new_sandbox(os.path.join(self.tmp, "scale%d" % scale)).env()
                env.update(DISPLAY=display, GDK_SCALE=str(scale))
                self.driver = harness.WebDriver(book, env)
                try:
                    self.show_search(env)
                    self.pane(CONTROL_BAR)
                    pictures = self.driver.run(
                        "return [window.devicePixelRatio].concat(Array.prototype.map.call("
                        "document.querySelectorAll('#bar img'), function (i) { return i.currentSrc.split('/').pop(); }))")
                    self.assertEqual(pictures[0], scale)
                    suffix = "@2x.png" if scale == 2 else ".png"
                    for name in pictures[1:]:
                        self.assertTrue(name.endswith(suffix) and (scale == 2 or "@2x" not in name), name)
                    shot = self.test_run.artifact("classic-templates-%d00.png" % scale)
                    window = harness.visible_windows(pid=harness.pids_of(book)[0], name="Garden", display=display)[0]
                    x, y, w, h = harness.geometry(window, display=display)
                    self.assertGreaterEqual(w, 850 * scale, "the window is laid out at the scale")
                    harness.screenshot(shot, display=display, crop=(x, y, w, h))
                finally:
                    self.driver.close_book()
                    self.driver = None

    def show_search(self, env):
        def loaded():
            return all(any(part in url.lower() for url, _ in self.driver.pane_states().values())
                       for part in ("quillet://ebook/index.html", CONTROL_BAR, SEARCH_BAR))
        wait_for(loaded, timeout=30, what="the sample book's panes")
        self.pane(CONTROL_BAR)
        wait_for(lambda: self.driver.run("return document.querySelectorAll('#bar button.but').length") > 0,
                 what="the control bar's buttons")
        self.driver.run("window.external.ControlBar.SearchOpen()")
        self.pane(SEARCH_BAR)
        self.driver.run("document.getElementById('query').value = 'nest song'; RunSearch();")
        wait_for(lambda: self.driver.run("return document.querySelectorAll('#results a').length") > 0,
                 what="the sample book's results")
        for handle in self.driver.handles():  # pictures and the last paint
            self.driver.switch(handle)
            self.driver.wait_drawn("every page to be drawn")


if __name__ == "__main__":
    harness.main()

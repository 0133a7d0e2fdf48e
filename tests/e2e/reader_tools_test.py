#!/usr/bin/env python3
"""End-to-end tests of the reader tools in a real viewer: the Classic control bar clicked with the
mouse, the page calls of the panel step lists, a search typed into the Classic search bar with its
hits marked in the main page, speech heard by a recording speech-dispatcher, the Dialogs object's
choosers answered with the mouse, and every member called from every pane without freezing the
window."""
import os
import shutil
import subprocess
import sys
import time

import harness
from harness import BookTestCase, FIXTURE_BOOK, START_PANES, wait_for, xdo

sys.path.insert(0, os.path.join(harness.HERE, "..", "support"))
from recording_speechd import RecordingSpeechServer  # noqa: E402

ALL_BUTTONS = {"ControlBar-" + k: "1" for k in (
    "Back", "Forward", "Contents", "Search", "Print", "TextToSpeech", "Homepage", "Reviews", "Contact",
    "Quillet")}
CLASSIC_PANES = dict(START_PANES, search=("quillet://search/index.html", "Search"),
                     **{"control bar": ("quillet://controlbar/index.html", "Control Bar")})
# Wraps the control-bar page's callbacks so that the order of the viewer's page calls is recorded.
RECORD_CALLS = """
  window.__calls = [];
  ['onLeftPanelOpen', 'onLeftPanelClose', 'onSearchOpen', 'onSearchClose'].forEach(function (name) {
    var original = window[name];
    window[name] = function () { window.__calls.push(name); return original.apply(this, arguments); };
  });"""


class ClassicBookCase(BookTestCase):
    """A book with the Classic templates, and the ways to reach its panes on the screen."""

    def make_classic_book(self, cfg):
        """The fixture book with the Classic control bar and search bar as compiled books carry them."""
        source = os.path.join(self.tmp, "classic-src")
        shutil.copytree(getattr(self, "classic_source", FIXTURE_BOOK), source)
        templates = self.test_run.program("Templates")
        for folder, template in (("ControlBar", "Control Bar"), ("Search", "Search Bar")):
            shutil.rmtree(os.path.join(source, folder))
            shutil.copytree(os.path.join(templates, template, "Classic"), os.path.join(source, folder),
                            ignore=shutil.ignore_patterns("preview.html"))
        settings = dict(ALL_BUTTONS, **{"Search-HighlightEnabled": "1", "Search-AutoHighlightColor": "1"})
        settings.update(cfg)
        return self.make_book(source=source, cfg_changes=settings)

    def start_classic(self, cfg=None, speech=None):
        book = self.make_classic_book(cfg or {})
        # Without a recording server the book gets an address where no speech service listens
        # (and none can be started), as on a desktop without speech.
        self.sandbox.extra_env["SPEECHD_ADDRESS"] = (speech.address if speech else
                                                     "unix_socket:" + os.path.join(self.tmp, "no-speech.sock"))
        driver = self.start(book, CLASSIC_PANES)
        self.pane("controlbar/index.html")
        wait_for(lambda: self.driver.run("return document.querySelectorAll('#bar button.but').length") > 0,
                 what="the control bar's buttons")
        return driver

    def pane(self, part):
        self.driver.pane_with(part)

    def button_titles(self):
        """The tooltips of the control bar's buttons, left to right."""
        self.pane("controlbar/index.html")
        return self.driver.run("return Array.prototype.map.call(document.querySelectorAll('#bar button.but'),"
                               " function (b) { return b.title; })")

    def window(self):
        pids = harness.pids_of(self.driver.book)
        return wait_for(lambda: harness.visible_windows(pid=pids[0]), what="the book window")[0]

    def screen_offset(self, part):
        """Where the pane showing `part` starts on the screen: a mouse move over the window's top
        right (the control bar) or its middle (the main pane) is read back by the page."""
        self.pane(part)
        self.driver.run("window.__mouse = null; document.addEventListener('mousemove', function (e) {"
                        " window.__mouse = [e.screenX - e.clientX, e.screenY - e.clientY];"
                        " window.__pointer = [e.clientX, e.clientY]; });")
        x, y, w, h = harness.geometry(self.window())
        if "controlbar" in part:
            target = (x + w - 12, y + 12)
        elif "search" in part:
            target = (x + 40, y + h // 2)
        else:
            target = (x + w - 60, y + h // 2)
        for dx in (0, 1):
            harness.move_pointer(target[0] + dx, target[1])
        return wait_for(lambda: self.driver.run("return window.__mouse"), what="the pane's mouse position")

    def click_element(self, part, selector):
        offset = self.screen_offset(part)
        rect = self.driver.run("var r = document.querySelector(arguments[0]).getBoundingClientRect();"
                               "return [r.left + r.width / 2, r.top + r.height / 2];", selector)
        at = int(offset[0] + rect[0]), int(offset[1] + rect[1])
        harness.move_pointer(*at)
        # The click goes where the page has seen the pointer arrive.
        wait_for(lambda: self.driver.run("return window.__pointer") == [at[0] - offset[0], at[1] - offset[1]],
                 what="the pointer over " + selector)
        xdo("click", 1)

    def click_button(self, button_id):
        self.click_element("controlbar/index.html", "#but_" + button_id)


class ReaderToolsTest(ClassicBookCase):
    def calls(self):
        self.pane("controlbar/index.html")
        return self.driver.run("var c = window.__calls; window.__calls = []; return c;")

    def test_control_bar_buttons_follow_the_panel_step_lists(self):
        self.start_classic()
        titles = self.button_titles()
        # No speech service in this sandbox: the speech buttons are not written.
        self.assertEqual(titles, ["Back", "Forward", "Hide Left Panel", "Show Search", "Print", "Author Homepage",
                                  "Reviews and Comments", "Contact Author", "eBook Quillet"])
        self.driver.run(RECORD_CALLS)
        steps = (
            ("search", ["onSearchOpen"], "Hide Search", True),      # panel already open
            ("search", ["onSearchClose"], "Show Search", False),   # contents pane again, panel stays
            ("search", ["onSearchOpen"], "Hide Search", True),
            ("leftpanel", ["onSearchClose", "onLeftPanelClose"], "Show Search", False),
            ("search", ["onLeftPanelOpen", "onSearchOpen"], "Hide Search", True),
        )
        for button, expected_calls, search_title, search_open in steps:
            with self.subTest(button=button, calls=expected_calls):
                self.click_button(button)
                wait_for(lambda: len(self.driver.run("return window.__calls")) >= len(expected_calls),
                         what="the page calls")
                self.assertEqual(self.calls(), expected_calls)
                self.assertEqual(self.driver.run("return document.getElementById('but_search').title"), search_title)
                self.assertEqual(self.driver.run("return window.external.ControlBar.SearchIsOpen"), search_open)

    def test_history_and_link_buttons(self):
        self.start_classic({"Common-Homepage": "https://example.invalid/author"})
        self.assertEqual(self.driver.run("return document.getElementById('but_back').title"), "Back")
        self.assertIs(self.driver.run("return document.getElementById('but_back').disabled"), True)
        self.pane("ebook/index.html")
        self.driver.run("location.href = 'chapter%201.html'")
        wait_for(lambda: "chapter" in self.driver.run("return location.href"), what="chapter 1")
        self.pane("controlbar/index.html")
        # The main pane's history notification is the navigation's to test; the button follows it.
        self.driver.run("onBackStateChange(true)")
        self.assertIs(self.driver.run("return document.getElementById('but_back').disabled"), False)
        self.click_button("back")
        wait_for(lambda: any(u.lower().endswith("ebook/index.html") for u, _ in self.driver.pane_states().values()),
                 what="the main pane to go back")
        self.click_button("home")
        self.click_button("quillet")
        wait_for(lambda: len(self.sandbox.opened()) >= 2, what="the links to open")
        self.assertEqual(self.sandbox.opened()[:2], ["https://example.invalid/author", "https://www.quillet-books.org/"])
        # Going back further than the history reaches is a script error, not a freeze.
        self.pane("controlbar/index.html")
        error = self.driver.run("try { window.external.ControlBar.BackExec(); return ''; } catch (e) { return String(e); }")
        self.assertIn("no previous page", error)

    def test_search_marks_hits_in_the_main_page(self):
        self.start_classic({"Search-AutoHighlightColor": "1"})
        self.click_button("search")
        self.pane("search/index.html")
        wait_for(lambda: self.driver.run("return getComputedStyle(document.body).display") != "none", what="search")
        self.click_element("search/index.html", "#query")
        xdo("type", "--delay", "20", "harbour lanterns")
        xdo("key", "Return")
        self.pane("search/index.html")
        wait_for(lambda: self.driver.run("return document.querySelectorAll('#results a').length") == 1,
                 what="the result list")
        self.assertEqual(self.driver.run("return document.getElementById('status').textContent"),
                         "There are 1 items that match your search criteria.")
        main = self.driver.pane_with("ebook/index.html")
        self.click_element("search/index.html", "#results a")
        # The result opens in the main pane, and its hits are marked once it completes.
        self.driver.switch(main)
        wait_for(lambda: "lanterns" in self.driver.run("return location.href"), what="the result in the main pane")
        marks = wait_for(lambda: self.driver.run(
            "return Array.prototype.map.call(document.querySelectorAll('[data-quillet-hit]'), function (s) {"
            " return [s.textContent.toLowerCase(), s.getAttribute('style')]; })"), what="the marks")
        styles = {word: style for word, style in marks}
        self.assertIn("background-color: #00FF00", styles["harbour"])
        self.assertIn("background-color: #CC3333", styles["lanterns"])
        path = os.path.join(self.tmp, "marked.png")
        harness.screenshot(path)
        # The two colours are on the screen.
        histogram = subprocess.run(["convert", path, "-format", "%c", "histogram:info:-"], capture_output=True,
                                   text=True).stdout
        self.assertIn("#00FF00", histogram.upper())
        self.assertIn("#CC3333", histogram.upper())

    def search_in_pane(self, query):
        """Types a query into the Classic search bar and waits for its status to change."""
        self.pane("search/index.html")
        # The query is put in the field by script (the X server's keyboard has no kana), and
        # Enter pressed as a reader would.
        self.driver.run("document.getElementById('status').textContent = '';"
                        "document.getElementById('query').value = arguments[0];", query)
        self.click_element("search/index.html", "#query")
        xdo("key", "End", "Return")
        self.pane("search/index.html")
        wait_for(lambda: self.driver.run("return document.getElementById('status').textContent"), what="the status")
        return self.driver.run(
            "return Array.prototype.map.call(document.querySelectorAll('#results td'), function (td) {"
            " return [td.querySelector('a').textContent, (td.querySelector('.place') || {}).textContent || '',"
            " td.querySelector('.snippet').innerHTML]; })")

    def test_search_finds_what_readers_look_for(self):
        """A Japanese word inside a run of text, an accent left out of the query, words in curly
        quotes and beside a pilcrow or a dash, a quoted phrase,
        same titles told apart; the result opened scrolls to its first hit, and a new search or an
        empty one takes the old marks off the page."""
        extra = {
            "ja/pkg.html": "<title>パッケージ管理</title><p>Debianのパッケージを管理する</p>",
            "people/thanks.html": "<title>Thanks</title><p>Contributed by St&eacute;phane Wirtel.</p>",
            "typo/quotes.html": "<title>Quotes</title><h1>Heading<a href='#x'>\u00b6</a></h1>"
                                "<p>He said \u201cmarvellous\u201d and the caf\u00e9\u2014bistro.</p>",
            "fmt/one.html": "<title>Format</title><p>Use the format string here.</p>",
            "fmt/two.html": "<title>Format</title><div style='height:4000px'>top</div>"
                            "<p id='far'>A string format is another thing.</p><div style='height:4000px'></div>",
        }
        source = os.path.join(self.tmp, "search-src")
        shutil.copytree(FIXTURE_BOOK, source)
        for name, html in extra.items():
            path = os.path.join(source, "eBook", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write("<!DOCTYPE html><html><head><meta charset='utf-8'>" + html + "</html>")
        self.classic_source = source
        self.start_classic({"Search-AutoHighlightColor": "1"})
        self.click_button("search")
        self.assertEqual([r[0] for r in self.search_in_pane("パッケージ")], ["パッケージ管理"])
        rows = self.search_in_pane("stephane")
        self.assertEqual([r[0] for r in rows], ["Thanks"])
        self.assertIn("<mark>Stéphane</mark>", rows[0][2])
        # Curly quotes, a pilcrow and a dash end words: each word is found whole and marked alone.
        for word in ("marvellous", "heading", "bistro"):
            rows = self.search_in_pane(word)
            self.assertEqual([r[0] for r in rows], ["Quotes"], word)
        self.assertIn("\u201c<mark>marvellous</mark>\u201d", self.search_in_pane("marvellous")[0][2])
        # The phrase: only the page where the words stand in this order; without quotes both
        # pages, told apart by their place in the book and their snippets.
        self.assertEqual([r[0] for r in self.search_in_pane('"string format"')], ["Format"])
        rows = self.search_in_pane("string format")
        self.assertEqual(sorted(r[1] for r in rows), ["ebook/fmt/one.html", "ebook/fmt/two.html"])
        self.assertNotEqual(rows[0][2], rows[1][2])
        # Opening the far page scrolls its first hit into view, with the hits marked.
        main = self.driver.pane_with("ebook/index.html")
        self.click_element("search/index.html", "#results tr:nth-child(%d) a" % (1 + [r[1] for r in rows].index("ebook/fmt/two.html")))
        self.driver.switch(main)
        wait_for(lambda: "two.html" in self.driver.run("return location.href"), what="the result in the main pane")
        wait_for(lambda: self.driver.run("return document.querySelectorAll('[data-quillet-hit]').length") == 2, what="the marks")
        wait_for(lambda: self.driver.run("return window.scrollY") > 3000, what="the scroll to the first hit")
        # A new search marks the shown page anew; an empty one takes every mark off.
        self.search_in_pane("thing")
        self.driver.switch(main)
        wait_for(lambda: self.driver.run(
            "return Array.prototype.map.call(document.querySelectorAll('[data-quillet-hit]'), function (s) {"
            " return s.textContent; }).join()") == "thing", what="the new marks only")
        self.search_in_pane("")
        self.driver.switch(main)
        wait_for(lambda: self.driver.run("return document.querySelectorAll('[data-quillet-hit]').length") == 0,
                 what="no marks")
        self.assertEqual(self.driver.run("return document.getElementById('far').innerHTML"),
                         "A string format is another thing.")

    def test_speech_reads_the_selection_else_the_page(self):
        with RecordingSpeechServer(os.path.join(self.tmp, "speechd")) as speech:
            self.start_classic(speech=speech)
            titles = self.button_titles()
            self.assertIn("Text to Speech - Play", titles)
            self.click_button("play")
            wait_for(lambda: "Welcome to the fixture book" in speech.spoken(), what="the page to be read")
            self.pane("ebook/index.html")
            self.driver.run("var r = document.createRange(); r.selectNodeContents(document.querySelector('a'));"
                            "getSelection().removeAllRanges(); getSelection().addRange(r);")
            before = len(speech.spoken())
            self.click_button("play")
            wait_for(lambda: "Chapter 1" in speech.spoken()[before:], what="the selection to be read")
            # Only the selection follows; what is left of the cancelled reading is at most its last
            # fragment, already handed to the synthesiser.
            lines = [l for l in speech.spoken()[before:].splitlines() if l.strip(" .")]
            self.assertEqual(lines[-1], "Chapter 1")
            self.assertNotIn("Welcome", speech.spoken()[before:])
            self.pane("controlbar/index.html")
            self.assertIs(self.driver.run("return window.external.ControlBar.SAPIAvailable"), True)

    def answer_dialog(self, title, *steps):
        """Answers the dialog titled `title`: ("click", x, y) clicks at a point of it (negative
        numbers count from its right or bottom edge), "type:TEXT" types, anything else is a key."""
        pattern = "^%s$" % title if title else "^"
        # GTK's 1 x 1 helper windows are not dialogs.
        found = wait_for(lambda: [w for w in harness.visible_windows(name=pattern)
                                  if w not in self.main_windows and harness.geometry(w)[2] > 50],
                         what="the %s dialog" % title)
        # A question over a chooser is the smaller of the two.
        dialog = min(found, key=lambda w: harness.geometry(w)[2] * harness.geometry(w)[3])
        # Clicks count from the edges: the dialog has to have its final size first.
        x, y, w, h = harness.settled(lambda: harness.geometry(dialog), what="the %s dialog's size" % title)
        for step in steps:
            if isinstance(step, tuple):
                px = x + (step[1] if step[1] >= 0 else w + step[1])
                py = y + (step[2] if step[2] >= 0 else h + step[2])
                harness.click(px, py)
            elif step.startswith("type:"):
                xdo("type", "--delay", "15", step[5:])
            else:
                xdo("key", step)

    def call_in_page(self, part, expression):
        """Starts `expression` from a timer of the pane's page (the call then blocks that page, as a
        button would) and returns a function that reads its outcome."""
        self.pane(part)
        self.driver.run("window.__done = null; setTimeout(function () { try { window.__done = ['ok', "
                        + expression + "]; } catch (e) { window.__done = ['error', String(e)]; } }, 50);")
        return lambda: (self.pane(part), self.driver.run("return window.__done"))[1]

    def test_dialogs_are_answered_by_the_user(self):
        self.start_classic()
        self.main_windows = harness.visible_windows()
        existing = os.path.join(self.tmp, "existing.txt")
        with open(existing, "w") as f:
            f.write("x")
        folder = os.path.join(self.tmp, "folder")
        os.makedirs(folder)
        select, cancel = ("click", -45, -25), ("click", -130, -25)
        into_list = ("click", -200, 200)
        cases = (
            ("window.external.Dialogs.GetColor('3366cc')", "Color", [select], "3366CC"),
            ("window.external.Dialogs.GetColor('3366cc')", "Color", [cancel], ""),
            ("window.external.Dialogs.GetFileToOpen('%s', 'Text files', '*.txt', 'Open a text')" % existing,
             "Open a text", [select], existing),
            ("window.external.Dialogs.GetFileToOpen('%s', 'Text files', '*.txt', 'Open a text')" % existing,
             "Open a text", [cancel], ""),
            ("window.external.Dialogs.GetFileToSave('%s', 'Text files', '*.txt', 'Save a text')" % existing,
             "Save a text", [select], None),
            ("window.external.Dialogs.GetDirectory('%s', '%s')" % (folder, self.tmp), "Select Directory", [select],
             folder + "/"),
        )
        for expression, title, steps, expected in cases:
            with self.subTest(expression=expression):
                outcome = self.call_in_page("ebook/index.html", expression)
                self.answer_dialog(title, *steps)
                if expected is None:
                    # Replacing an existing file is asked first; its default answer replaces.
                    self.main_windows += harness.visible_windows(name="^Save a text$")
                    self.answer_dialog("", select)
                    expected = existing
                result = wait_for(outcome, timeout=20, what="the answer")
                self.assertEqual(result, ["ok", expected])
        invalid = self.call_in_page("ebook/index.html", "window.external.Dialogs.GetColor('GG11ZZ')")
        self.assertEqual(wait_for(invalid, what="the error"), ["error", "Error: '$ZZ11GG' is not a valid integer value"])

    def test_no_member_freezes_the_window_from_any_pane(self):
        with RecordingSpeechServer(os.path.join(self.tmp, "speechd")) as speech:
            self.start_classic(speech=speech)
            self.main_windows = harness.visible_windows()
            members = ["LeftPanelOpen", "SearchOpen", "SearchClose", "LeftPanelClose", "LeftPanelOpen",
                       "TextToSpeechPlay", "TextToSpeechStop", "ForwardExec", "HomepageExec"]
            for part in ("controlbar/index.html", "search/index.html", "ebook/index.html"):
                with self.subTest(pane=part):
                    self.pane("controlbar/index.html")
                    self.driver.run("window.external.ControlBar.SearchOpen()")  # shows the search pane
                    self.pane(part)
                    started = time.monotonic()
                    outcome = self.driver.run("""
                        var bar = window.external.ControlBar, out = [];
                        arguments[0].forEach(function (m) {
                          try { bar[m](); out.push(m); } catch (e) { out.push(m + ': ' + e); } });
                        out.push(window.external.Common.Name, bar.SearchIsOpen, bar.LeftPanelIsOpen);
                        return out;""", members)
                    self.assertLess(time.monotonic() - started, 5)
                    self.assertEqual(outcome[-3:], ["Fixture Book of Tests", False, True])
                    wait_for(lambda: "fixture" in speech.spoken().lower(), what="the page read from " + part)
                    # A modal chooser and printing from this pane: both answered, then the pane answers again.
                    done = self.call_in_page(part, "window.external.Dialogs.GetColor('000000')")
                    self.answer_dialog("Color", ("click", -130, -25))
                    self.assertEqual(wait_for(done, what="the chooser's answer"), ["ok", ""])
                    self.pane(part)
                    self.driver.run("window.external.ControlBar.PrintExec()")
                    # The engine's print dialog, renamed after the book once it shows.
                    self.answer_dialog("Fixture Book of Tests", ("click", 30, 30), "Escape")
                    self.pane(part)
                    self.assertEqual(self.driver.run("return 6 * 7"), 42)


if __name__ == "__main__":
    harness.main()

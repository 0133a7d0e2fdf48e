#!/usr/bin/env python3
"""End-to-end tests of the compiler window `Quillet`: the real program in a private application
folder, driven through WebKitWebDriver, xdotool clicks and keys, under Xvfb.

Usage: compiler_e2e.py --app APP_DIR --artifacts DIR --registry-tool PROGRAM [unittest options]
"""
import json
import os
import select
import shutil
import subprocess
import time

import harness
from harness import BookTestCase, Sandbox, WebDriver, geometry, pids_of, visible_windows, wait_for, xdo

GENERAL = "quillet://quillet/pages/general.html"
CONTROL_BAR = "quillet://quillet/controlbar/controlbar.html"
# The compiler window's title: the project's name (with "*" while modified), then the program's.
WINDOW_TITLE = "(.* )?eBook Quillet"


class CompilerSandbox(Sandbox):
    """The harness's sandbox with a session bus of its own, where the running compiler owns its
    name, and a runtime folder. The runtime folder lies in the shared cache folder and outlives
    the run: an accessibility bus that a compiler starts on the display keeps its socket there, and
    every later program's web-process sandbox on that display binds it."""

    def __init__(self, root, cache, registry_tool):
        super().__init__(root, cache, registry_tool)
        self.dirs["runtime"] = os.path.join(self.dirs["cache"], "runtime")
        os.makedirs(self.dirs["runtime"], mode=0o700, exist_ok=True)
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                                     "--address=unix:path=" + os.path.join(root, "session-bus")],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        # The daemon prints its address once it listens.
        self.bus_address = self.bus.stdout.readline().strip()

    def env(self):
        env = super().env()
        env["XDG_RUNTIME_DIR"] = self.dirs["runtime"]
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def name_owner_uid(self, name):
        """The user id of the program owning a name on this sandbox's bus, or None."""
        out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                              "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixUser", name],
                             env=self.env(), capture_output=True, text=True)
        return int(out.stdout.strip("()\n ,").split()[-1]) if out.returncode == 0 else None

    def close(self):
        self.bus.kill()
        self.bus.wait()
        self.bus.stdout.close()


def write_book(folder, pages=3, words=40):
    """A small book: a start page, a contents folder and some chapters with text."""
    os.makedirs(os.path.join(folder, "Contents"), exist_ok=True)
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write("<html><head><title>Harbour Lights</title></head><body><h1>Harbour Lights</h1></body></html>")
    with open(os.path.join(folder, "Contents", "index.html"), "w") as f:
        f.write("<html><body><a href='../index.html'>Start</a></body></html>")
    for n in range(pages):
        with open(os.path.join(folder, "chapter%03d.html" % n), "w") as f:
            text = " ".join("lantern%d tide%d harbour" % (i, n) for i in range(words))
            f.write("<html><body><p>%s</p></body></html>" % text)


class Compiler:
    """One run of Quillet under WebDriver, with its panes and its X window."""

    def __init__(self, case, args=()):
        self.case = case
        self.program = os.path.join(case.test_run.app_copy(), "Quillet")
        self.driver = WebDriver(self.program, case.sandbox.env(), args=args)
        wait_for(lambda: self.pages_loaded(), timeout=40, what="the compiler's pages")
        self.window = harness.wait_window(WINDOW_TITLE, pid=pids_of(self.program)[0])

    def pages_loaded(self):
        urls = [url for url, _ in self.driver.pane_states().values()]
        return GENERAL in urls and CONTROL_BAR in urls

    def pane(self, url_part):
        self.driver.pane_with(url_part)

    def run(self, pane, script, *args):
        self.pane(pane)
        return self.driver.run(script, *args)

    def type_into(self, css, text):
        self.driver.type_into(css, text)

    def click(self, css):
        self.driver.click(css)

    def bar_state(self):
        return self.run("controlbar", "return [document.getElementById('State').textContent,"
                        " document.getElementById('ProjectName').textContent, document.body.dataset.lastCompile || '',"
                        " ProgressSeen.slice()]")

    def wait_compile_started(self):
        """Waits until the bar has drawn a compile's first step. The bar keeps the steps it drew
        until the next compile starts, so a compile that ends before the first look is still seen;
        a poll of CompileRunning can miss it."""
        wait_for(lambda: len(self.bar_state()[3]) > 0, timeout=10, what="the compile to start")

    def click_in_bar(self, css):
        """A real pointer click on a control-bar element, at its place in the window."""
        self.click_at("controlbar", css, 0, 0)

    def click_at(self, pane, css, pane_left, pane_top):
        """A real pointer click on an element of a pane whose top left corner lies at that place
        in the window."""
        rect = self.run(pane, "var r = document.querySelector(arguments[0]).getBoundingClientRect();"
                        " return [r.left + r.width / 2, r.top + r.height / 2]", css)
        xdo("mousemove", "--window", self.window, pane_left + int(rect[0]), pane_top + int(rect[1]))
        xdo("click", "1")

    def open_page(self, name):
        self.click_nav(name)
        wait_for(lambda: any(("pages/%s.html" % name.lower()) in url for url, _ in self.driver.pane_states().values()),
                 what="the %s page" % name)
        self.pane("pages/%s.html" % name.lower())
        self.driver.wait_loaded("the page to load")

    def check_with_f7(self):
        """Presses F7 in the window and waits for the check panel to load."""
        xdo("windowfocus", "--sync", self.window)
        xdo("key", "--window", self.window, "F7")
        wait_for(lambda: any("pages/check.html" in url for url, _ in self.driver.pane_states().values()),
                 what="the check panel")
        self.pane("pages/check.html")
        self.driver.wait_loaded("the check panel to load")

    def click_nav(self, name):
        self.pane("navbar")
        self.click("#nav-" + name.lower())

    def quit_answering(self, key):
        """Asks the window to close as a session does and answers the page's question."""
        for pid in pids_of(self.program):
            os.kill(pid, 15)
        box = harness.wait_window("Confirm")
        xdo("windowfocus", "--sync", box)
        xdo("key", key)

    def end(self):
        try:
            self.driver.close_book()
        except Exception:
            pass


class CompilerTestCase(BookTestCase):
    def setUp(self):
        super().setUp()
        self.compiler = None

    def new_sandbox(self, root):
        return CompilerSandbox(root, self.test_run.cache, self.test_run.registry_tool)

    def tearDown(self):
        if self.compiler:
            for pid in pids_of(self.compiler.program):
                os.kill(pid, 9)
            self.compiler.end()
        self.sandbox.close()
        super().tearDown()

    def start(self, *args):
        self.compiler = Compiler(self, args)
        return self.compiler


class StartTest(CompilerTestCase):
    def test_second_instance_ends_at_once_and_the_first_stays(self):
        program = os.path.join(self.test_run.app_copy(), "Quillet")
        with harness.running([program], self.sandbox.env(), kill=True) as first:
            harness.wait_window(WINDOW_TITLE, pid=first.pid)
            second = subprocess.run([program], env=self.sandbox.env(), timeout=20, capture_output=True)
            self.assertEqual(second.returncode, 0)
            self.assertIsNone(first.poll(), "the first compiler keeps running")
            self.assertEqual(len(visible_windows(name="^%s$" % WINDOW_TITLE)), 1)

    def test_the_window_carries_the_class_its_desktop_entry_names(self):
        # Docks and task bars group the window under the menu entry through this class.
        with open(os.path.join(harness.HERE, "..", "..", "desktop", "org.quillet.Quillet.desktop")) as f:
            entry = dict(line.strip().split("=", 1) for line in f if "=" in line)
        c = self.start()
        classes = subprocess.run(["xprop", "-id", str(c.window), "WM_CLASS"], capture_output=True, text=True,
                                 check=True).stdout
        self.assertIn('"%s"' % entry["StartupWMClass"], classes)

    def test_about_names_the_builds_version(self):
        with open(os.path.join(harness.HERE, "..", "..", "CMakeLists.txt")) as f:
            version = next(line.split("VERSION")[1].split()[0] for line in f if line.startswith("project("))
        c = self.start()
        c.open_page("About")
        self.assertEqual(c.driver.run("return document.getElementById('Version').textContent"), "Version " + version)

    def test_the_title_bar_names_the_project(self):
        c = self.start()
        name = lambda: xdo("getwindowname", c.window)
        wait_for(lambda: name() == "Untitled.qlb \u2013 eBook Quillet", what="the untitled project's name")
        c.pane("general.html")
        c.type_into("#Author", "Ada")
        wait_for(lambda: name() == "*Untitled.qlb \u2013 eBook Quillet", what="the mark of a modified project")
        c.run("controlbar", "window.external.Project.SaveProject(arguments[0])", os.path.join(self.tmp, "reef.qlb"))
        wait_for(lambda: name() == "reef.qlb \u2013 eBook Quillet", what="the saved project's name")

    def test_container_messages(self):
        bare = os.path.join(self.tmp, "Quillet-bare")
        shutil.copy(os.path.join(os.path.dirname(self.test_run.app), "internal", "Quillet"), bare)
        damaged = os.path.join(self.tmp, "Quillet-damaged")
        shutil.copy(os.path.join(self.test_run.app_copy(), "Quillet"), damaged)
        # One byte inside the archive, which follows the 32-byte trailer whose offset verify prints.
        verified = subprocess.run([os.path.join(self.test_run.app_copy(), "quilletc"), "verify", damaged],
                                  capture_output=True, text=True, check=True)
        harness.damage_archive(damaged, int(verified.stdout.split()[-1]) + 32)
        for program, message in ((bare, harness.STUB_MESSAGE), (damaged, harness.CORRUPT_MESSAGE)):
            with self.subTest(message=message):
                self.check_container_message(program, message)


class ProjectTest(CompilerTestCase):
    def test_make_save_reopen_check_compile_and_run_a_book(self):
        book = os.path.join(self.tmp, "book")
        write_book(book, pages=400, words=400)
        out = os.path.join(self.tmp, "out", "harbour")
        project = os.path.join(self.tmp, "harbour.qlb")
        c = self.start()
        self.assertEqual(len(c.driver.handles()), 3, "three panes")
        self.assertEqual(c.bar_state()[:2], ["Not saved", "Untitled.qlb"])

        # Every page's fields, edited by typing and clicking.
        c.pane("general.html")
        c.type_into("#EbookName", "Harbour Lights")
        c.type_into("#Author", "Ada Keeper")
        self.assertEqual(c.bar_state()[0], "Modified")
        c.open_page("Files")
        c.type_into("#FilesDir", book)
        c.type_into("#DefFile", os.path.join(book, "index.html"))
        c.type_into("#ContentsDir", os.path.join(book, "Contents"))
        c.type_into("#ContentsDefFile", os.path.join(book, "Contents", "index.html"))
        c.type_into("#OutFile", out)
        c.open_page("Interface")
        c.click("#LpEnabled")
        c.type_into("#InitWdt", "820")
        self.assertEqual(c.driver.run("return document.getElementById('LpSplitterWidth').disabled"), False,
                         "the split bar fields follow the left panel switch")
        self.assertEqual(c.driver.run("return document.getElementById('CtrlTemplate').value"), "Modern")

        c.run("controlbar", "window.external.Project.SaveProject(arguments[0])", project)
        self.assertEqual(c.bar_state()[:2], ["Saved", "harbour.qlb"])
        with open(project, encoding="latin-1", newline="") as f:
            saved = f.read()
        # The pages lie beside the project file, so the project names them relative to itself.
        for line in ("Common-EbookName=Harbour Lights", "Common-Author=Ada Keeper", "Compiler-EbookFilesDir=book",
                     "Compiler-OutEXEFile=out/harbour",
                     "ContentsBar-Enabled=1", "Window-InitWdt=820", "Compiler-OutEXEFileEdited=1"):
            self.assertIn(line + "\r\n", saved)

        # A new project, then the saved one reopened: its fields come back into the shown page.
        c.run("controlbar", "AccelNew()")
        wait_for(lambda: c.bar_state()[1] == "Untitled.qlb", what="a new project")
        c.run("controlbar", "window.external.Project.OpenProject(arguments[0])", project)
        wait_for(lambda: c.run("interface.html", "return document.getElementById('InitWdt').value") == "820",
                 what="the reopened project's fields")
        self.assertEqual(c.bar_state()[:2], ["Saved", "harbour.qlb"])
        self.assertEqual(c.run("controlbar", "return window.external.Project.CheckErrors()"), 0)

        # Compile by a real click: the window answers while the book is written, and shows progress.
        c.click_in_bar("#Compile")
        c.wait_compile_started()
        c.pane("interface.html")
        self.assertEqual(c.driver.run("return document.title"), "Interface", "the settings page answers meanwhile")
        wait_for(lambda: c.bar_state()[2] == "ok", timeout=120, what="the compile to end")
        steps = c.bar_state()[3]
        self.assertEqual(steps[0], 0)
        self.assertEqual(steps[-1], 100)
        self.assertGreater(len(steps), 5, "the steps between were drawn")
        # The end says what was made, and the book's folder opens from the bar by a real click.
        self.assertRegex(c.bar_state()[0], r"^Made: [0-9.]+ MB, [0-9.]+ s$")
        self.assertEqual(c.run("controlbar", "return document.getElementById('State').title"), out)
        harness.screenshot(self.test_run.artifact("compiled.png"), check=False)
        c.click_in_bar("#ShowOutput")
        folder = os.path.dirname(out)
        wait_for(lambda: {folder, "file://" + folder} & set(self.sandbox.opened()), what="the book's folder to open")
        self.verify_and_run(out)

        # Ctrl+F9 compiles again.
        os.remove(out)
        c.run("controlbar", "document.body.dataset.lastCompile = ''; ProgressSeen = [];")
        xdo("windowfocus", "--sync", c.window)
        xdo("key", "--window", c.window, "ctrl+F9")
        wait_for(lambda: c.bar_state()[2] == "ok", timeout=120, what="the compile by Ctrl+F9")
        self.assertEqual(c.bar_state()[3][-1], 100)
        self.verify_and_run(out)

    def verify_and_run(self, out):
        verified = subprocess.run([os.path.join(self.test_run.app_copy(), "quilletc"), "verify", out],
                                  capture_output=True, text=True)
        self.assertEqual(verified.returncode, 0, verified.stderr)
        with harness.running([out], self.sandbox.env(), kill=True) as reader:
            harness.wait_window("Harbour Lights", pid=reader.pid)

    def test_a_failing_check_shows_its_text(self):
        c = self.start()
        c.run("controlbar", "var q = window.external.Project; q.SetParam('Compiler', 'EbookFilesDir', arguments[0]);"
              " q.SetParam('Compiler', 'EbookDefFile', arguments[0] + '/missing.html');", self.tmp)
        self.assertEqual(c.run("controlbar", "var q = window.external.Project; return q.ErrorText(q.CheckErrors())"),
                         "Invalid eBook Default File. (Files->eBook Files->EBook Default File)")
        c.click_in_bar("#Compile")
        box = harness.wait_window("Compilation Error")
        xdo("windowfocus", "--sync", box)
        xdo("key", "Return")
        wait_for(lambda: not visible_windows(name="^Compilation Error$"), what="the box to close")
        self.assertEqual(c.bar_state()[2], "", "nothing was compiled")


class PreviewTest(CompilerTestCase):
    TEST_BOOK_KEY = "SOFTWARE\\eBook Quillet\\Browser\\EBook Registry"

    def tearDown(self):
        for pid in pids_of(os.path.join(self.test_run.app_copy(), "browser")):
            os.kill(pid, 9)
        super().tearDown()

    def test_preview_by_click_and_f5_shows_the_start_page_in_the_test_browser(self):
        book = os.path.join(self.tmp, "book")
        write_book(book, pages=1)
        # The start page counts its showings and tells where it was loaded from, and whether the
        # root-relative address of a chapter reaches the book folder, through the book's script root.
        with open(os.path.join(book, "index.html"), "w") as f:
            f.write("<html><head><title>Harbour Lights</title></head><body><h1>Harbour Lights</h1><script>"
                    "var r = window.external.Registry; r.EBookWriteInt('Shown', r.EBookReadInt('Shown') + 1);"
                    "r.EBookWriteString('Address', location.href);"
                    "fetch('/chapter000.html').then(function (a) { return a.text(); })"
                    ".then(function (t) { r.EBookWriteString('Chapter', String(t.indexOf('lantern0') >= 0)); });"
                    "</script></body></html>")
        c = self.start()
        c.run("controlbar", "var q = window.external.Project; q.SetParam('Common', 'EbookName', 'Harbour Lights');"
              " q.SetParam('Compiler', 'EbookFilesDir', arguments[0]);"
              " q.SetParam('Compiler', 'EbookDefFile', arguments[0] + '/gone.html');"
              " q.SetParam('Window', 'InitWdt', '640'); q.SetParam('Window', 'InitHgt', '480');", book)
        registry = self.sandbox.registry
        browser = os.path.join(self.test_run.app_copy(), "browser")

        # No start page: a message says so, and no browser starts.
        c.click_in_bar("#Preview")
        box = harness.wait_window("Preview")
        xdo("windowfocus", "--sync", box)
        xdo("key", "Return")
        wait_for(lambda: not visible_windows(name="^Preview$"), what="the box to close")
        self.assertEqual(pids_of(browser), [], "no browser for a missing start page")

        c.run("controlbar", "window.external.Project.SetParam('Compiler', 'EbookDefFile', arguments[0])",
              os.path.join(book, "index.html"))
        # A real click on Preview, then the real F5 key: each opens the start page in a test browser
        # with the book's name and start size, its folder served as the book's own addresses.
        for n, press in ((1, lambda: c.click_in_bar("#Preview")),
                         (2, lambda: (xdo("windowfocus", "--sync", c.window), xdo("key", "--window", c.window, "F5")))):
            with self.subTest(showing=n):
                press()
                window = harness.wait_window("Harbour Lights", what="the preview's window")
                wait_for(lambda: registry.read_int(self.TEST_BOOK_KEY, "Shown") == n, what="the start page to run")
                self.assertEqual(registry.read_text(self.TEST_BOOK_KEY, "Address").lower(),
                                 "quillet://ebook/index.html")
                wait_for(lambda: registry.read_text(self.TEST_BOOK_KEY, "Chapter") == "true",
                         what="a root-relative address to reach the book folder")
                self.assertEqual(harness.geometry(window)[2:], (640, 480))
                harness.screenshot(self.test_run.artifact("preview-%d.png" % n), check=False)
                for pid in pids_of(browser):
                    os.kill(pid, 9)
                wait_for(lambda: not visible_windows(name="^Harbour Lights$"), what="the preview to close")
                registry.plant(self.TEST_BOOK_KEY, "Chapter", "")


class RecentTest(CompilerTestCase):
    def restart(self, *args):
        """Ends the running compiler as a crash would (the list is kept as projects open) and
        starts it again."""
        program = self.compiler.program
        for pid in pids_of(program):
            os.kill(pid, 9)
        self.compiler.end()
        wait_for(lambda: not pids_of(program), what="the compiler to end")
        return self.start(*args)

    def note(self, c):
        """The note at the top of the settings page, or ""."""
        return c.run("general.html", "var n = document.getElementById('Note'); return n ? n.textContent : ''")

    def recent(self, c):
        return json.loads(c.run("controlbar", "return window.external.Project.RecentProjects"))

    def choose_in_menu(self, c, downs, key="Return"):
        """A real click on the Recent button, then the arrow keys and Enter in the menu it opens."""
        pid = pids_of(c.program)[0]
        before = harness.windows_of(pid)
        c.click_in_bar("#Recent")
        wait_for(lambda: harness.windows_of(pid) - before, what="the recent projects menu")
        harness.screenshot(self.test_run.artifact("recent-menu.png"), check=False)
        for _ in range(downs):
            xdo("key", "Down")
        xdo("key", key)
        wait_for(lambda: not harness.windows_of(pid) - before, what="the menu to close")

    def test_the_last_project_reopens_and_the_menu_offers_the_others_most_recent_first(self):
        alder, birch, cedar = (os.path.join(self.tmp, name + ".qlb") for name in ("alder", "birch", "cedar"))
        for project in (alder, birch, cedar):
            subprocess.run([os.path.join(self.test_run.app_copy(), "quilletc"), "new", project], check=True,
                           capture_output=True)
        c = self.start()
        self.assertEqual(c.bar_state()[:2], ["Not saved", "Untitled.qlb"], "a first start has nothing to reopen")
        # An empty list says so in the menu, and Escape closes it.
        self.choose_in_menu(c, downs=0, key="Escape")
        # Two projects opened: one as Open does, one handed over by a second start of the program.
        c.run("controlbar", "window.external.Project.OpenProject(arguments[0])", alder)
        subprocess.run([c.program, birch], env=self.sandbox.env(), timeout=20, check=True)
        wait_for(lambda: c.bar_state()[1] == "birch.qlb", what="the handed-over project")
        self.assertEqual(self.recent(c), [birch, alder])

        c = self.restart()
        wait_for(lambda: c.bar_state()[:2] == ["Saved", "birch.qlb"], what="the last project to reopen")
        self.assertEqual(self.recent(c), [birch, alder])

        # The menu lists the most recent first: Down and Enter open the one before.
        self.choose_in_menu(c, downs=1)
        wait_for(lambda: c.bar_state()[1] == "alder.qlb", what="the project chosen in the menu")
        self.assertEqual(self.recent(c), [alder, birch])

        # A project that is gone leaves the list with a note when it is chosen; the open one stays.
        os.remove(birch)
        self.choose_in_menu(c, downs=1)
        wait_for(lambda: self.note(c) == birch + " is no longer there; it was taken off the recent projects.\u2715",
                 what="the note on the project that is gone")
        self.assertEqual(c.bar_state()[1], "alder.qlb")
        self.assertEqual(self.recent(c), [alder])

        # A project named on the command line opens instead of the last one.
        c = self.restart(cedar)
        wait_for(lambda: c.bar_state()[:2] == ["Saved", "cedar.qlb"], what="the command line's project")
        self.assertEqual(self.recent(c), [cedar, alder])

        # The last project gone by the next start: a note that asks nothing, and a new project.
        os.remove(cedar)
        c = self.restart()
        wait_for(lambda: self.note(c) == "The last project, %s, is no longer there.\u2715" % cedar,
                 what="the note on the last project")
        self.assertEqual(c.bar_state()[1], "Untitled.qlb")
        self.assertEqual(self.recent(c), [alder])
        self.assertFalse(visible_windows(name="^(eBook Quillet|Confirm)$"), "no box waits for an answer")


class CheckPanelTest(CompilerTestCase):
    def test_f7_lists_every_problem_and_a_click_goes_to_its_field(self):
        book = os.path.join(self.tmp, "book")
        write_book(book, pages=1)
        with open(os.path.join(book, "chapter000.html"), "a") as f:
            f.write("<a href='missing.html'>gone</a>")
        c = self.start()
        c.run("controlbar", "var q = window.external.Project; q.SetParam('Common', 'EbookName', '');"
              " q.SetParam('Compiler', 'EbookFilesDir', arguments[0]);"
              " q.SetParam('Compiler', 'EbookDefFile', arguments[0] + '/nothere.html');"
              " q.SetParam('Compiler', 'OutEXEFile', arguments[0] + '/out');", book)
        c.check_with_f7()
        rows = c.driver.run("return Array.prototype.map.call(document.querySelectorAll('.problem'), function (p) {"
                            " return [p.dataset.code, p.querySelector('.place').textContent]; })")
        self.assertEqual(rows, [["99", "General › eBook › Name  Common-EbookName"],
                                ["2", "Files › eBook files › Start page  Compiler-EbookDefFile"],
                                ["5000", "Book pages"],
                                ["4013", "Files › Compiled eBook › Output file  Compiler-OutEXEFile"]])
        self.assertEqual(c.driver.run("return document.getElementById('Summary').textContent"), "4 problems")
        harness.screenshot(self.test_run.artifact("check-panel.png"), check=False)

        # A real click on the start page's problem shows the Files page with that field focused.
        c.click_at("pages/check.html", ".problem[data-code='2']", 100, 55)
        wait_for(lambda: any("pages/files.html" in url for url, _ in c.driver.pane_states().values()),
                 what="the Files page")
        c.pane("pages/files.html")
        c.driver.wait_loaded()
        wait_for(lambda: c.driver.run("return document.activeElement.id") == "DefFile", what="the field to be focused")


class CheckPanelPicturesTest(CompilerTestCase):
    """The check panel of CheckPanelTest's project, light and dark, at 100 % and 200 %, each on a
    display of its own. The pictures are kept as artefacts (docs/screenshots/check-panel*.png are
    these)."""

    def test_the_check_panel_light_and_dark_at_both_scales(self):
        from modern_templates_test import prefer_dark
        book = os.path.join(self.tmp, "book")
        write_book(book, pages=1)
        with open(os.path.join(book, "chapter000.html"), "a") as f:
            f.write("<a href='missing.html'>gone</a>")
        program = os.path.join(self.test_run.app_copy(), "Quillet")
        for dark in (False, True):
            for scale in (1, 2):
                name = "check-panel-%s-%d00" % ("dark" if dark else "light", scale)
                with self.subTest(picture=name), harness.PrivateDisplay(1600, 1200) as display:
                    sandbox = self.new_sandbox(os.path.join(self.tmp, name))
                    if dark:
                        prefer_dark(sandbox)
                    env = sandbox.env()
                    env.update(DISPLAY=display, GDK_SCALE=str(scale))
                    driver = WebDriver(program, env)
                    try:
                        self.show_check_panel(driver, book)
                        self.assertEqual(driver.run("return window.devicePixelRatio"), scale)
                        self.assertEqual(driver.run("return matchMedia('(prefers-color-scheme: dark)').matches"), dark)
                        window = visible_windows(pid=pids_of(program)[0], name=WINDOW_TITLE, display=display)[0]
                        harness.screenshot(self.test_run.artifact(name + ".png"), display=display,
                                           crop=geometry(window, display=display))
                    finally:
                        # The project is modified: a close would wait on the save question.
                        for pid in pids_of(program):
                            os.kill(pid, 9)
                        try:
                            driver.close_book()
                        except Exception:
                            pass
                        sandbox.close()

    def show_check_panel(self, driver, book):
        wait_for(lambda: CONTROL_BAR in [url for url, _ in driver.pane_states().values()], timeout=40,
                 what="the compiler's pages")
        driver.pane_with("controlbar")
        driver.wait_loaded()
        driver.run("var q = window.external.Project; q.SetParam('Common', 'EbookName', '');"
                   " q.SetParam('Compiler', 'EbookFilesDir', arguments[0]);"
                   " q.SetParam('Compiler', 'EbookDefFile', arguments[0] + '/nothere.html');"
                   " q.SetParam('Compiler', 'OutEXEFile', arguments[0] + '/out'); AccelCheck();", book)
        wait_for(lambda: any("pages/check.html" in url for url, _ in driver.pane_states().values()),
                 what="the check panel")
        driver.pane_with("pages/check.html")
        driver.wait_drawn("the check panel")
        self.assertEqual(driver.run("return document.querySelectorAll('.problem').length"), 4)


class ContentsPageTest(CompilerTestCase):
    def test_make_contents_page_by_click_and_the_book_marks_the_page_shown(self):
        book = os.path.join(self.tmp, "book")
        pages = {"index.html": "<title>Harbour Lights</title><h1>Harbour Lights</h1>",
                 "tides/spring.html": "<title>Spring tides</title><h2 id='moon'>The moon</h2>",
                 "tides/neap.html": "<title>Neap tides</title>",
                 "café/naïve.html": "<title>Naïve café</title>"}
        for rel, text in pages.items():
            os.makedirs(os.path.dirname(os.path.join(book, rel)), exist_ok=True)
            with open(os.path.join(book, rel), "w", encoding="utf-8") as f:
                f.write("<html><head><meta charset='utf-8'>%s</head><body>x</body></html>" % text)
        out = os.path.join(self.tmp, "out", "harbour")
        made = os.path.join(book, "contents", "index.html")
        c = self.start()
        c.pane("general.html")
        c.type_into("#EbookName", "Harbour Lights")
        c.open_page("Files")
        c.type_into("#FilesDir", book)
        c.type_into("#OutFile", out)
        self.assertEqual(c.driver.run("return document.getElementById('ContentsDir').value"), "",
                         "the folder has no contents folder to propose")

        # Real clicks on the headings switch and the button.
        c.run("files.html", "document.getElementById('MakeContents').scrollIntoView({block: 'center'})")
        c.click_at("files.html", "#ContentsHeadings", 100, 55)
        wait_for(lambda: c.run("files.html", "return document.getElementById('ContentsHeadings').checked"),
                 what="the headings switch on")
        c.click_at("files.html", "#MakeContents", 100, 55)
        wait_for(lambda: c.run("files.html", "return document.getElementById('ContentsMade').textContent")
                 == "Made %s; the left panel shows it." % made, what="the made page's note")
        harness.screenshot(self.test_run.artifact("make-contents-page.png"), check=False)
        self.assertEqual(c.driver.run("return [document.getElementById('ContentsDir').value,"
                                      " document.getElementById('ContentsDefFile').value]"),
                         [os.path.join(book, "contents") + "/", made], "the fields show the left panel's page")
        with open(made, encoding="utf-8") as f:
            text = f.read()
        self.assertIn('content="Quillet contents page"', text)
        self.assertIn('href="../tides/spring.html#moon">The moon</a>', text)
        self.assertIn('href="../café/naïve.html">Naïve café</a>', text)

        c.click_in_bar("#Compile")
        c.wait_compile_started()
        wait_for(lambda: c.bar_state()[2] == "ok", timeout=120, what="the compile to end")

        # The book's left panel shows the made page and marks the page the main pane shows.
        reader = WebDriver(out, self.sandbox.env())
        try:
            contents = "quillet://ebook/contents/index.html"

            def current():
                reader.pane_with(contents)
                return reader.run("return Array.prototype.map.call(document.querySelectorAll('a.current'),"
                                  " function (a) { return a.textContent; })")

            wait_for(lambda: current() == ["Harbour Lights"], what="the start page marked")
            for label in ("Neap tides", "Naïve café"):
                reader.pane_with(contents)
                reader.run("var label = arguments[0];"
                           " Array.prototype.find.call(document.querySelectorAll('a.page'), function (a) {"
                           " return a.textContent == label; }).id = 'wanted';", label)
                reader.click("#wanted")
                wait_for(lambda: current() == [label], what="%s marked in the left panel" % label)
                reader.pane_with("quillet://ebook/")
                self.assertEqual(len([u for u, t in reader.pane_states().values() if t == label]), 1,
                                 "the page opens in the main pane")
        finally:
            reader.close_book()


class FileNamesCheckTest(CompilerTestCase):
    def test_f7_lists_every_name_the_book_cannot_carry_and_passes_names_in_any_language(self):
        book = os.fsencode(os.path.join(self.tmp, "book"))
        names = [b"index.html", "café/naïve.html".encode(), "日本語.html".encode(),
                 b"tab\tname.html", b"caf\xe9.html", b"c1\xc2\x85.html"]
        for name in names:
            path = os.path.join(book, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(b"<html><body>x</body></html>")
        c = self.start()
        c.run("controlbar", "var q = window.external.Project; q.SetParam('Common', 'EbookName', 'Names');"
              " q.SetParam('Compiler', 'EbookFilesDir', arguments[0]);"
              " q.SetParam('Compiler', 'EbookDefFile', arguments[0] + '/index.html');"
              " q.SetParam('Compiler', 'OutEXEFile', arguments[1]);", os.fsdecode(book),
              os.path.join(self.tmp, "out", "names"))
        c.check_with_f7()
        rows = c.driver.run("return Array.prototype.map.call(document.querySelectorAll('.problem'), function (p) {"
                            " return [p.dataset.code, p.querySelector('.path').textContent]; })")
        root = os.fsdecode(book) + "/"
        # Every name at once; the names in other languages pass.
        self.assertEqual(sorted(rows), sorted([["1501", root + "tab\tname.html"], ["1501", root + "caf\\xe9.html"],
                                               ["1501", root + "c1\x85.html"]]))


class SizeFieldTest(CompilerTestCase):
    def test_a_size_that_is_no_whole_number_is_refused_with_its_reason(self):
        c = self.start()
        c.open_page("Interface")
        # Typed key by key: "4.5" passes through "4", which is a whole number and stays.
        for typed, kept in (("-5", "460"), ("4.5", "4"), ("520", "520"), ("0", "520")):
            with self.subTest(typed=typed):
                c.pane("interface.html")
                c.type_into("#InitHgt", typed)
                self.assertEqual(c.run("controlbar", "return window.external.Project.GetParam('Window', 'InitHgt')"),
                                 kept)
                c.pane("interface.html")
                note = c.driver.run("var n = document.getElementById('InitHgtRefused');"
                                    " return n && !n.classList.contains('hidden') ? n.textContent : ''")
                self.assertEqual(note, "" if typed in ("520",) else
                                 "Enter a whole number of pixels, 1 or more; the setting keeps %s." % kept)


class PopupTest(CompilerTestCase):
    def test_a_help_text_shows_beside_the_pointer_and_goes_away(self):
        c = self.start()
        c.open_page("Files")
        help_button = "#EbookIcon .help"
        c.click_at("files.html", help_button, 100, 55)  # right of the page switcher, below the control bar
        popup = harness.wait_window("PopupForm")
        x, y = harness.pointer()
        left, top, width, height = geometry(popup)
        self.assertEqual((left, top, width), (x - 30, y + 15, 300),
                         "the section's help width, 30 pixels left of and 15 below the pointer")
        self.assertGreaterEqual(height, 110, "at least the section's help height, more when the text needs it")
        wait_for(lambda: c.pane("help/filEbookIcon.html") or True, what="the help text in the popup")
        c.driver.wait_loaded("the help text to load")
        self.assertEqual(c.driver.run("return [typeof document.onselectstart, typeof document.body.oncopy,"
                                      " typeof window.onbeforeprint]"), ["function"] * 3,
                         "the popup's documents get the document hooks")

        # Escape puts it away; so does a click back into the window.
        xdo("windowfocus", "--sync", popup)
        xdo("key", "Escape")
        wait_for(lambda: not visible_windows(name="^PopupForm$"), what="Escape to hide the popup")
        c.click_at("files.html", help_button, 100, 55)
        popup = harness.wait_window("PopupForm")
        xdo("windowfocus", "--sync", popup)
        c.click_at("files.html", "h1", 100, 55)
        # The display has no window manager: the test gives the activation a click would give.
        xdo("windowfocus", c.window)
        wait_for(lambda: not visible_windows(name="^PopupForm$"), what="a click in the window to hide the popup")


class TemplatePreviewTest(CompilerTestCase):
    """A template's preview gets window.external as the book's panes do, and its ControlBar answers
    with the project's settings."""

    PROBE = ("<!DOCTYPE html><html><body><pre id='out'></pre><script>"
             "var b = window.external.ControlBar, seen = {};"
             "['PrintVisible', 'BackVisible', 'LeftPanelVisible', 'ContentsVisible', 'SAPIAvailable', 'BookmarkCount',"
             " 'LeftPanelIsOpen', 'SearchIsOpen'].forEach(function (n) { seen[n] = b[n]; });"
             "b.PrintExec(); b.LeftPanelOpen(); b.SearchOpen(); b.BookmarksMenu(1, 2, 3, 4);"
             "document.getElementById('out').textContent = JSON.stringify(seen);"
             "</script></body></html>")

    def setUp(self):
        super().setUp()
        self.probe = os.path.join(self.test_run.app_copy(), "Templates", "Control Bar", "Probe")
        os.makedirs(self.probe)
        for name in ("index.html", "preview.html"):
            with open(os.path.join(self.probe, name), "w") as f:
                f.write(self.PROBE)

    def tearDown(self):
        shutil.rmtree(self.probe, ignore_errors=True)
        super().tearDown()

    def show_preview(self, c, template, settings):
        """Sets the project's control-bar settings, chooses the template and clicks its Preview
        button; the popup's page is then the current pane."""
        c.open_page("Interface")
        for key, value in settings.items():
            c.run("interface.html", "quillet.SetParam('ControlBar', arguments[0], arguments[1]);", key, value)
        c.run("interface.html", "var s = document.getElementById('CtrlTemplate'); s.value = arguments[0];"
              " s.dispatchEvent(new Event('change')); s.scrollIntoView({block: 'center'});", template)
        c.click_at("interface.html", "#CtrlPreview", 100, 55)
        harness.wait_window("PopupForm")
        address = "templates/controlbar/%s/preview.html" % template.lower()
        wait_for(lambda: any(address in url.lower() for url, _ in c.driver.pane_states().values()),
                 what="the preview in the popup")
        c.pane(address)
        c.driver.wait_loaded("the preview to load")

    def hide_popup(self, c):
        xdo("windowfocus", "--sync", harness.wait_window("PopupForm"))
        xdo("key", "Escape")
        wait_for(lambda: not visible_windows(name="^PopupForm$"), what="the popup to go")

    def test_a_template_that_calls_the_control_bar_runs_in_its_preview(self):
        c = self.start()
        self.show_preview(c, "Probe", {"Print": "0", "Back": "1", "Contents": "1", "TextToSpeech": "0"})
        seen = wait_for(lambda: c.driver.run("return document.getElementById('out').textContent"),
                        what="the template's answers")
        self.assertEqual(json.loads(seen), {"PrintVisible": False, "BackVisible": True, "LeftPanelVisible": True,
                                            "ContentsVisible": True, "SAPIAvailable": False, "BookmarkCount": 0,
                                            "LeftPanelIsOpen": False, "SearchIsOpen": False})
        self.assertTrue(pids_of(c.program), "the bar's methods act on nothing")

    def test_the_bars_show_print_only_when_the_project_prints(self):
        c = self.start()
        for template in ("Modern", "Classic"):
            for print_button in ("0", "1"):
                with self.subTest(template=template, print_button=print_button):
                    self.show_preview(c, template, {"Print": print_button, "Back": "1"})
                    # The Classic preview shows the bar's own page in a frame.
                    shown = wait_for(lambda: c.driver.run(
                        "var f = document.querySelector('iframe'), d = f ? f.contentDocument : document;"
                        " return d && d.querySelectorAll('#bar button').length > 0"
                        " && [!!d.getElementById('but_print'), !!d.getElementById('but_back')]"),
                        what="the bar's buttons")
                    self.assertEqual(shown, [print_button == "1", True])
                    if print_button == "0":
                        harness.screenshot(self.test_run.artifact("control-bar-preview-%s-no-print.png" % template),
                                           harness.wait_window("PopupForm"), check=False)
                    self.hide_popup(c)


class HelpTextTest(CompilerTestCase):
    def test_every_help_popup_shows_its_whole_text(self):
        c = self.start()
        for page in ("General", "Files", "Interface"):
            c.open_page(page)
            sections = c.driver.run("return Array.prototype.map.call(document.querySelectorAll('.group[data-help]'),"
                                    " function (g) { return [g.id, g.getAttribute('data-help')]; })")
            for section, help_page in sections:
                with self.subTest(section=section):
                    c.pane("pages/%s.html" % page.lower())
                    c.click("#%s .help" % section)
                    popup = harness.wait_window("PopupForm")
                    c.pane(help_page)
                    c.driver.wait_loaded("the help text to load")
                    self.assertLessEqual(c.driver.run("return document.documentElement.scrollHeight"),
                                         c.driver.run("return window.innerHeight"), "the whole text shows")
                    xdo("windowfocus", "--sync", popup)
                    xdo("key", "Escape")
                    wait_for(lambda: not visible_windows(name="^PopupForm$"), what="the popup to go")


class IconTest(CompilerTestCase):
    def icon_files(self):
        """Pictures of each kind and two files that are none, by what the Files page shows for
        them: (path, width of the preview, note under the row)."""
        svg = os.path.join(self.tmp, "harbour icon #1.svg")  # a space and a "#" in the name
        shutil.copy(harness.BOOK_ICON, svg)
        png = os.path.join(self.tmp, "lighthouse.png")
        with open(png, "wb") as f:
            f.write(harness.png(20, 12))
        ico = os.path.join(self.tmp, "sizes.ico")
        sizes = []
        for side, colour in ((16, "red"), (48, "green"), (256, "blue")):
            sizes.append(os.path.join(self.tmp, "s%d.png" % side))
            subprocess.run(["convert", "-size", "%dx%d" % (side, side), "xc:" + colour, sizes[-1]], check=True)
        subprocess.run(["convert"] + sizes + [ico], check=True)
        page = os.path.join(self.tmp, "page.ico")
        with open(page, "w") as f:
            f.write("<html><body><script>window.external.QuitApp()</script></body></html>")
        # Values put in without typing (as the page fills its fields in) get no note.
        # A file that is no picture leaves the preview hidden, not showing a broken picture.
        return {"svg": (svg, 256, ""), "png": (png, 20, ""), "ico": (ico, 256, ""), "page": (page, "hidden", ""),
                "missing": (os.path.join(self.tmp, "missing.ico"), "hidden", ""), "none": ("", "default", "")}

    def preview_and_note(self, c):
        """The preview's width in pixels ("default" for the default book icon, "hidden" when none is
        shown, -1 while it loads) and the note under the row."""
        return c.run("files.html", "var i = document.getElementById('IconImage'),"
                     " n = document.getElementById('IconFileRefused');"
                     " return [!i.complete ? -1 : getComputedStyle(i).visibility == 'hidden' ? 'hidden'"
                     " : /images[/]ebookicon.svg$/.test(i.src) && i.naturalWidth ? 'default'"
                     " : i.naturalWidth, n && !n.classList.contains('hidden') ? n.textContent : '']")

    def test_the_files_page_previews_the_icon_the_book_gets(self):
        c = self.start()
        c.open_page("Files")
        for kind, (value, width, note) in self.icon_files().items():
            with self.subTest(icon=kind):
                # As typing sets it.
                c.run("files.html", "putField('IconFile', arguments[0]); updateStates();", value)
                wait_for(lambda: self.preview_and_note(c) == [width, note],
                         what="the preview %s and the note %r" % (width, note))
                if kind == "ico":
                    c.run("files.html", "document.getElementById('EbookIcon').scrollIntoView();")
                    c.driver.wait_drawn("the icon's preview to be drawn")
                    harness.screenshot(self.test_run.artifact("icon-preview.png"), c.window, check=False)
        self.assertTrue(pids_of(c.program), "a page given as the icon runs nothing")

    def test_browse_refuses_a_file_that_is_no_picture_and_keeps_the_icon(self):
        c = self.start()
        c.open_page("Files")
        files = self.icon_files()
        chosen = files["svg"][0]
        for kind in ("page", "svg"):
            with self.subTest(chosen=kind):
                # The file chooser's answer, as the author picks that file in it.
                c.run("files.html", "var answer = arguments[0];"
                      " window.dialogs = function () { return { GetFileToOpen: function () { return answer; } }; };",
                      files[kind][0])
                c.run("files.html", "document.getElementById('IconFileBrowse').scrollIntoView({block: 'center'});")
                c.click_at("files.html", "#IconFileBrowse", 100, 55)
                if kind == "page":
                    wait_for(lambda: self.preview_and_note(c)[1].startswith(
                        "This file cannot be the book's icon: Its content is not a PNG, SVG or ICO picture."
                        " The icon stays the default book icon."), what="the refusal under the row")
                    self.assertEqual(c.run("files.html", "return document.getElementById('IconFile').value"), "")
                    self.assertEqual(c.run("files.html", "return quillet.GetParam('Compiler', 'IconFile')"), "")
                else:
                    wait_for(lambda: self.preview_and_note(c) == [256, ""], what="the chosen icon's preview")
                    self.assertEqual(c.run("files.html", "return quillet.GetParam('Compiler', 'IconFile')"), chosen)

    def test_a_typed_name_gets_the_reason_once_typing_pauses_and_keeps_the_keyboard(self):
        c = self.start()
        c.open_page("Files")
        files = self.icon_files()
        c.run("files.html", "document.getElementById('IconFile').scrollIntoView({block: 'center'});")
        xdo("windowfocus", "--sync", c.window)
        c.click_at("files.html", "#IconFile", 100, 55)
        field = "return [document.activeElement.id, document.getElementById('IconFile').value]"
        wait_for(lambda: c.run("files.html", field)[0] == "IconFile", what="the icon field to have the keyboard")
        refused = "This file cannot be the book's icon: "
        for kind, note in (("page", refused + "Its content is not a PNG, SVG or ICO picture."),
                           ("missing", refused + "The file does not exist."), ("png", "")):
            with self.subTest(typed=kind):
                xdo("key", "ctrl+a")
                xdo("type", files[kind][0])
                wait_for(lambda: self.preview_and_note(c)[1] == note, what="the note %r" % note)
                if kind == "page":
                    c.driver.wait_drawn("the note to be drawn")
                    harness.screenshot(self.test_run.artifact("typed-icon-note.png"), c.window, check=False)
                # The note came while the keyboard stayed in the field: the next key lands there.
                xdo("type", "~")
                wait_for(lambda: c.run("files.html", field) == ["IconFile", files[kind][0] + "~"],
                         what="a key typed after the note to reach the field")
                xdo("key", "BackSpace")
        wait_for(lambda: self.preview_and_note(c) == [20, ""], what="the typed picture's preview")
        self.assertEqual(c.run("files.html", "return quillet.GetParam('Compiler', 'IconFile')"), files["png"][0],
                         "a typed name is kept as typed")

    def test_the_files_page_guesses_only_what_a_folder_holds(self):
        def folder(name, files):
            root = os.path.join(self.tmp, name)
            for rel in files:
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w") as f:
                    f.write("<html><body>%s</body></html>" % rel)
            return root

        # Laid out like generated documentation: downloads and sources first, chapters in folders.
        docs = folder("docs", ["_downloads/example.zip", "_static/basic.css", "about.html", "index.html",
                               "c-api/index.html", "library/os.html"])
        with_toc = folder("withtoc", ["book.htm", "art/logo.png", "toc/list.html"])
        no_pages = folder("nopages", ["notes.txt"])
        with open(os.path.join(with_toc, "book.htm"), "w") as f:
            f.write("<html><head><title> The  Book </title></head></html>")
        c = self.start()
        c.open_page("Files")
        # The name follows the folder (its start page's title, else its name) until the author names it.
        fields = "return ['DefFile', 'ContentsDir', 'ContentsDefFile'].map(function (id) {" \
                 " return document.getElementById(id).value; }).concat([quillet.GetParam('Common', 'EbookName')])"
        cases = (
            (docs, [os.path.join(docs, "index.html"), "", "", "docs"]),
            (with_toc, [os.path.join(with_toc, "book.htm"), os.path.join(with_toc, "toc") + "/",
                        os.path.join(with_toc, "toc", "list.html"), "The Book"]),
        )
        for root, expected in cases:
            with self.subTest(folder=os.path.basename(root)):
                c.run("files.html", "bookFolderChosen(arguments[0]); updateStates();", root)  # as Browse does
                self.assertEqual(c.driver.run(fields), expected, "chosen")
                c.run("files.html", "['DefFile', 'ContentsDir', 'ContentsDefFile'].forEach(function (id) {"
                      " putField(id, ''); })")
                c.type_into("#FilesDir", root)
                self.assertEqual(c.driver.run(fields), expected, "typed")
        c.run("files.html", "bookFolderChosen(arguments[0]); updateStates();", no_pages)
        self.assertEqual(c.driver.run(fields), ["", "", "", "nopages"], "a folder without pages proposes no page")
        c.run("files.html", "quillet.SetParam('Common', 'EbookName', 'Tides')")
        c.run("files.html", "bookFolderChosen(arguments[0]); updateStates();", docs)
        self.assertEqual(c.driver.run(fields)[3], "Tides", "a name the author gave stays")


class HandOverTest(CompilerTestCase):
    def test_a_second_start_hands_its_project_file_to_the_running_compiler(self):
        quilletc = os.path.join(self.test_run.app_copy(), "quilletc")
        for name in ("tide", "reef"):
            subprocess.run([quilletc, "new", os.path.join(self.tmp, name + ".qlb"), "--set", "Common-EbookName=" + name],
                           check=True, capture_output=True)
        c = self.start()
        # Hand-overs go through the user's own session bus, to the name the compiler holds there.
        self.assertEqual(self.sandbox.name_owner_uid("org.quillet.Quillet"), os.getuid(),
                         "only the user may hand files over")

        # A modified project: the page asks first, as Open does. The file is named relative to
        # the second start's own folder.
        c.pane("general.html")
        c.type_into("#EbookName", "Unsaved")
        second = subprocess.run([c.program, "tide.qlb"], cwd=self.tmp, env=self.sandbox.env(), timeout=20,
                                capture_output=True)
        self.assertEqual(second.returncode, 0)
        box = harness.wait_window("Confirm")
        xdo("windowfocus", "--sync", box)
        xdo("key", "alt+n")
        wait_for(lambda: c.bar_state()[:2] == ["Saved", "tide.qlb"], what="the handed-over project")
        self.assertEqual(c.run("general.html", "return document.getElementById('EbookName').value"), "tide")

        # Unmodified: it opens at once, and the window comes to the front.
        harness.focus_elsewhere()
        self.assertNotEqual(harness.focused_window(), c.window)
        subprocess.run([c.program, os.path.join(self.tmp, "reef.qlb")], env=self.sandbox.env(), timeout=20, check=True)
        wait_for(lambda: c.bar_state()[:2] == ["Saved", "reef.qlb"], what="the second handed-over project")
        self.assertFalse(visible_windows(name="^Confirm$"))
        wait_for(lambda: harness.focused_window() == c.window, what="the window to come to the front")
        self.assertEqual(len(pids_of(c.program)), 1, "the second starts have ended")


class DropTest(CompilerTestCase):
    """Folders and files dragged from another program (a stand-in for a file manager) onto the
    window with the real pointer, through the display's drag-and-drop protocol."""

    def drag(self, c, path, target):
        """Drags `path` from a drag source at the screen's bottom right onto a point (x, y within the
        compiler window) and returns what the source printed."""
        program = os.path.join(os.path.dirname(self.test_run.registry_tool), "drag_source")
        width, height = harness.screen_size()
        left, top = width - 140, height - 100
        source = subprocess.Popen([program, str(left), str(top), path], env=self.sandbox.env(),
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            lines, pending = [], b""
            def read_until(*ends):
                # Unbuffered reads: a line already read into a buffer would not wake select().
                nonlocal pending
                while True:
                    while b"\n" in pending:
                        line, pending = pending.split(b"\n", 1)
                        lines.append(line.decode())
                        if lines[-1].split(" ")[0] in ends:
                            return lines[-1]
                    ready, _, _ = select.select([source.stdout], [], [], 20)
                    self.assertTrue(ready, "the drag source said %r, then nothing" % lines)
                    chunk = os.read(source.stdout.fileno(), 4096)
                    self.assertTrue(chunk, "the drag source ended after %r" % lines)
                    pending += chunk
            read_until("ready")
            wx, wy, _, _ = geometry(c.window)
            start = (left + 60, top + 40)
            end = (wx + target[0], wy + target[1])
            harness.move_pointer(*start)
            xdo("mousedown", "1")
            # Small steps with pauses, as a hand moves: the source starts its drag past a threshold,
            # and the target answers each step before the next.
            for step in range(1, 6):
                xdo("mousemove", start[0] - 4 * step, start[1] - 4 * step)
                time.sleep(0.05)
            for step in range(1, 21):
                xdo("mousemove", start[0] + (end[0] - start[0]) * step // 20, start[1] + (end[1] - start[1]) * step // 20)
                time.sleep(0.03)
            for step in range(5):
                xdo("mousemove", end[0] + step, end[1])
                time.sleep(0.1)
            xdo("mouseup", "1")
            read_until("end", "failed")
            return lines[1:]
        finally:
            source.kill()
            source.wait()
            source.stdout.close()

    def files_fields(self, c):
        return c.run("files.html", "return ['FilesDir', 'DefFile', 'ContentsDir', 'ContentsDefFile'].map("
                     "function (id) { return document.getElementById(id).value; })")

    def note(self, c, page):
        return c.run(page, "var n = document.getElementById('Note'); return n ? n.firstChild.textContent : ''")

    def test_a_dropped_folder_starts_a_project_and_a_dropped_project_opens(self):
        book = os.path.join(self.tmp, "harbour lights")  # a blank, escaped in the address
        write_book(book, pages=2, words=5)
        project = os.path.join(self.tmp, "reef.qlb")
        subprocess.run([os.path.join(self.test_run.app_copy(), "quilletc"), "new", project, "--set",
                        "Common-EbookName=Reef"], check=True, capture_output=True)
        c = self.start()
        settings = (300, 250)  # a point in the settings pane

        # A page is neither a folder nor a project: the project stays, and a note says why.
        c.pane("general.html")
        c.type_into("#EbookName", "Unsaved")
        page = os.path.join(book, "index.html")
        self.assertIn("get text/uri-list", self.drag(c, page, settings))
        wait_for(lambda: self.note(c, "general.html").startswith(page + " is neither a folder nor a project file"),
                 what="the note on the dropped page")
        self.assertEqual(c.bar_state()[:2], ["Modified", "Untitled.qlb"])
        self.assertFalse(visible_windows(name="^Confirm$"))

        # A folder onto the page switcher: the save question first, then a new project whose Files
        # page holds the folder and what it proposes, as Browse fills them in.
        self.assertIn("get text/uri-list", self.drag(c, book, (50, 200)))
        box = harness.wait_window("Confirm")
        xdo("windowfocus", "--sync", box)
        xdo("key", "alt+n")
        wait_for(lambda: any("pages/files.html" in url for url, _ in c.driver.pane_states().values()),
                 what="the Files page")
        c.pane("files.html")
        c.driver.wait_loaded("the Files page to load")
        expected = [book + "/", os.path.join(book, "index.html"), os.path.join(book, "Contents") + "/",
                    os.path.join(book, "Contents", "index.html")]
        wait_for(lambda: self.files_fields(c) == expected, what="the dropped folder's fields")
        # A new project, named after the start page's title, its output after the name.
        self.assertEqual(c.run("files.html", "return [quillet.GetParam('Common', 'EbookName'),"
                               " document.getElementById('OutFile').value.split('/').pop()]"),
                         ["Harbour Lights", "Harbour_Lights"])
        self.assertEqual(c.run("files.html", "return location.search"), "", "the page's address lets the folder go")
        self.assertEqual(c.bar_state()[:2], ["Modified", "Untitled.qlb"])
        c.pane("files.html")
        c.driver.wait_drawn("the Files page with the dropped folder to be drawn")
        harness.screenshot(self.test_run.artifact("dropped-folder.png"), c.window, check=False)

        # A project file onto the control bar opens it, after the same question.
        self.assertIn("get text/uri-list", self.drag(c, project, (400, 25)))
        box = harness.wait_window("Confirm")
        xdo("windowfocus", "--sync", box)
        xdo("key", "alt+n")
        wait_for(lambda: c.bar_state()[:2] == ["Saved", "reef.qlb"], what="the dropped project")
        self.assertTrue(pids_of(c.program), "the window is still there")


# The accent colour of the compiler's pages, which draws the focus ring (light palette).
ACCENT = (0x35, 0x84, 0xe4)
# Regions of the window, as x, y, width, height: the page switcher and the settings page.
SWITCHER = (0, 60, 96, 400)
SETTINGS = (104, 60, 580, 420)
# The page switcher's Files button and the control bar's Save button, where a pointer clicks them.
FILES_BUTTON = (50, 156)
SAVE_CENTRE = (198, 27)


class KeyboardTest(CompilerTestCase):
    """Runs the compiler without WebDriver, whose session moves the keyboard focus between the
    panes itself, and reads what the keys did from the project file that Ctrl+S writes."""

    def ring(self, region):
        """The box (left, top, right, bottom in the window) of the accent-coloured pixels in a region
        of the window, or None."""
        x0, y0, w0, h0 = geometry(self.window)
        shot = harness.Screenshot(os.path.join(self.tmp, "focus.png"))
        rx, ry, rw, rh = region
        found = [(x, y) for y in range(ry, ry + rh, 1) for x in range(rx, rx + rw, 1)
                 if harness.close_to(shot.pixel(x0 + x, y0 + y), ACCENT, slack=12)]
        if not found:
            return None
        xs, ys = [x for x, _ in found], [y for _, y in found]
        return (min(xs), min(ys), max(xs), max(ys))

    def wait_ring(self, region, other_than=None, what="a focus ring"):
        try:
            return self._wait_ring(region, other_than, what)
        except AssertionError:
            harness.screenshot(self.test_run.artifact("no-focus-ring.png"), check=False)
            raise

    def _wait_ring(self, region, other_than, what):
        return wait_for(lambda: (lambda box: box if box and box != other_than else None)(self.ring(region)),
                        timeout=20, what=what)

    def lines(self):
        with open(self.project, encoding="latin-1") as f:
            return f.read().replace("\r\n", "\n").splitlines()

    def saved(self, line):
        """Presses Ctrl+S until the project file holds `line`: the shortcut acts at once, while the
        keys typed before it may still be on their way to the page."""
        def save_and_look():
            xdo("key", "ctrl+s")
            return line in self.lines()
        try:
            wait_for(save_and_look, step=0.5, what="the project to be saved with " + line)
        except AssertionError:
            key = line.split("=")[0] + "="
            self.fail("the project holds %r, not %s" % ([l for l in self.lines() if l.startswith(key)], line))

    def keys(self, *keys):
        for key in keys:
            xdo("key", key)

    def test_the_keyboard_reaches_the_settings_page_and_tab_leaves_it(self):
        self.project = os.path.join(self.tmp, "reef.qlb")
        subprocess.run([os.path.join(self.test_run.app_copy(), "quilletc"), "new", self.project], check=True,
                       capture_output=True)
        program = os.path.join(self.test_run.app_copy(), "Quillet")
        with harness.running([program, self.project], self.sandbox.env(), kill=True,
                             stderr=open(os.path.join(self.tmp, "quillet.log"), "w")) as proc:
            self.window = harness.wait_window(WINDOW_TITLE, pid=proc.pid)
            harness.focus(self.window)
            # The window starts with a fresh project and opens the named one when its control bar
            # is up; keys typed before then would go to the fresh project's page.
            wait_for(lambda: xdo("getwindowname", self.window) == "reef.qlb \u2013 eBook Quillet", timeout=40,
                     what="the named project to open")

            # At start the first field of the settings page has the keyboard, with a ring.
            general = self.wait_ring(SETTINGS, what="the ring on the first field at start")
            self.keys("ctrl+a")
            xdo("type", "Reef")
            self.saved("Common-EbookName=Reef")

            # After a click in the page switcher, the page it shows has the keyboard.
            xdo("mousemove", "--window", self.window, *FILES_BUTTON)
            xdo("click", "1")
            self.wait_ring(SETTINGS, other_than=general, what="the ring on the Files page's first field")
            xdo("type", "shelf")
            self.saved("Compiler-EbookFilesDir=shelf")

            # After a click on a control-bar button the keyboard is back in the field it left. The
            # button gives it back before it saves, so once the file holds the "x" the next key
            # goes to the field (the title's mark says the "x" has reached the project).
            xdo("type", "x")
            wait_for(lambda: xdo("getwindowname", self.window) == "*reef.qlb \u2013 eBook Quillet",
                     what="the typed key to mark the project modified")
            xdo("mousemove", "--window", self.window, *SAVE_CENTRE)
            xdo("click", "1")
            wait_for(lambda: "Compiler-EbookFilesDir=shelfx" in self.lines(), what="the Save button to save")
            xdo("type", "2")
            self.saved("Compiler-EbookFilesDir=shelfx2")

            # Shift+Tab leaves the page (through the section's help and expander buttons) for the
            # page switcher, where it lands on the last button.
            self.keys("shift+Tab", "shift+Tab", "shift+Tab")
            self.wait_ring(SWITCHER, what="the ring on the page switcher's last button")

            # Enter on the switcher's Files button shows that page with the keyboard in its first
            # field, and the first key typed there counts: the Shift+Tab that left the page came
            # back from the engine after the focus had moved, and goes back to the settings pane.
            self.keys("shift+Tab", "shift+Tab", "Return")
            self.wait_ring(SETTINGS, what="the ring on the Files page's first field after Enter")
            xdo("type", "ab")
            self.saved("Compiler-EbookFilesDir=shelfx2ab")


class CloseTest(CompilerTestCase):
    def test_unsaved_changes_ask_the_page_and_the_placement_is_restored(self):
        c = self.start()
        x, y, w, h = geometry(c.window)
        self.assertEqual((w, h), (700, 500), "the first start is 700 x 500")
        xdo("windowsize", "--sync", c.window, 760, 560)
        xdo("windowmove", "--sync", c.window, 40, 30)
        wait_for(lambda: geometry(c.window) == (40, 30, 760, 560), what="the window's new place")
        c.pane("general.html")
        c.type_into("#EbookName", "Unsaved")
        # Cancel keeps the window; No closes it without saving.
        c.quit_answering("Escape")
        wait_for(lambda: not visible_windows(name="^Confirm$"), what="the question to go")
        time.sleep(1)  # nothing to wait for: the check is that the compiler does not end
        self.assertTrue(pids_of(c.program), "cancel keeps the compiler open")
        c.quit_answering("alt+n")
        wait_for(lambda: not pids_of(c.program), timeout=15, what="the compiler to end")
        c.end()

        self.compiler = c = Compiler(self)
        x, y, w, h = geometry(c.window)
        self.assertEqual((x, y, w, h), (40, 30, 760, 560))


if __name__ == "__main__":
    harness.main()

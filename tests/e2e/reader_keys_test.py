#!/usr/bin/env python3
"""End-to-end tests of the reader's keys and mouse buttons in the book window: zoom (kept per book
across a restart, with the popup zoomed alike), history steps with Alt and the arrows and the
mouse's back and forward buttons, and printing with Ctrl+P; each where the book's Ctrl and Alt
switches allow it."""
import time

import harness
from harness import FIXTURE_BOOK_KEY, NUMBER, wait_for, xdo
from viewer_navigation_test import PaneTestCase

POPUP_PAGE = "quillet://eBook/chapter%201.html"


class ReaderKeysTestCase(PaneTestCase):
    def focus_main(self):
        """The pointer over the main page and a click into it, so that keys go to the page."""
        self.point_at_main()
        xdo("click", "1")
        wait_for(lambda: self.input_seen()["presses"], what="the click in the main page")

    def main_width(self):
        return self.in_pane("main", "return window.innerWidth")

    def wait_zoom(self, role, base, zoom, what):
        """Waits until the pane's page is as wide as `base` CSS pixels zoomed by `zoom`."""
        wait_for(lambda: abs(self.in_pane(role, "return window.innerWidth") - base / zoom) <= 2, timeout=10,
                 what="%s (%s at %.0f %%, width %r of %r)" % (what, role, zoom * 100,
                                                               self.in_pane(role, "return window.innerWidth"), base))

    def show_popup(self):
        """Shows the popup's page (the popup may hide again at once when the display gives the
        focus back to the book window; its pane keeps its size and page)."""
        self.in_pane("main", "window.external.Popup.Show(arguments[0], 200, 150, 400, 300);", POPUP_PAGE)
        handle = wait_for(lambda: next((h for h, (url, _t) in self.driver.pane_states().items()
                                        if url.lower() == POPUP_PAGE.lower()), None), what="the popup's page")
        self.roles["popup"] = handle
        self.driver.switch(handle)
        self.driver.wait_loaded("the popup's page")

    def zoom_stored(self):
        return self.sandbox.registry.read_int(FIXTURE_BOOK_KEY, "MainPaneZoom")


class ZoomTest(ReaderKeysTestCase):
    def test_keys_and_wheel_zoom_the_main_and_popup_panes_and_the_zoom_is_kept(self):
        self.start_book()
        self.show_popup()
        popup_base = self.in_pane("popup", "return window.innerWidth")
        self.assertGreater(popup_base, 300, "the popup's page fills its 400 pixels")
        self.in_pane("main", "window.external.Popup.Hide();")
        self.focus_main()
        base = self.main_width()
        # (what the reader does, the zoom after it)
        steps = (("Ctrl+plus", ["ctrl+plus"], 1.1), ("Ctrl+=", ["ctrl+equal"], 1.2),
                 ("Ctrl and keypad plus", ["ctrl+KP_Add"], 1.33), ("Ctrl+minus", ["ctrl+minus"], 1.2),
                 ("Ctrl+0", ["ctrl+0"], 1.0), ("Ctrl+minus again", ["ctrl+minus"], 0.9),
                 ("Ctrl and wheel up", ["wheel", "4"], 1.0), ("Ctrl and wheel up again", ["wheel", "4"], 1.1),
                 ("Ctrl and wheel down", ["wheel", "5"], 1.0), ("Ctrl and wheel up to stay", ["wheel", "4"], 1.1),
                 ("Ctrl+= to stay", ["ctrl+equal"], 1.2))
        for what, action, zoom in steps:
            with self.subTest(what):
                if action[0] == "wheel":
                    xdo("keydown", "ctrl", "click", action[1], "keyup", "ctrl")
                else:
                    xdo("key", *action)
                self.wait_zoom("main", base, zoom, what)
        # The popup shows its page at the main pane's zoom.
        self.show_popup()
        self.wait_zoom("popup", popup_base, 1.2, "the popup zoomed with the main pane")
        self.in_pane("main", "window.external.Popup.Hide();")
        harness.screenshot(self.test_run.artifact("ebook-zoom-120.png"), check=False)
        self.stop()
        self.assertEqual(self.zoom_stored(), 120, "the zoom is stored under the book's key")

        # Kept across a restart, for the main pane and the popup alike.
        self.start_book()
        self.wait_zoom("main", base, 1.2, "the zoom after a restart")
        self.show_popup()
        self.wait_zoom("popup", popup_base, 1.2, "the popup's zoom after a restart")

    def test_a_book_without_ctrl_keys_is_never_zoomed(self):
        self.start_book(name="plain.bin")
        base = self.main_width()
        self.stop()
        self.sandbox.registry.plant(FIXTURE_BOOK_KEY, "MainPaneZoom", (150).to_bytes(4, "little"), NUMBER)
        self.start_book({"Brsr-DisableCtrlKeys": "1"}, name="noctrl.bin")
        self.focus_main()
        self.assertEqual(self.main_width(), base, "a stored zoom does not apply")
        xdo("key", "ctrl+plus", "ctrl+equal", "ctrl+KP_Add", "ctrl+minus")
        xdo("keydown", "ctrl", "click", "4", "keyup", "ctrl")
        self.wait_keys_handled()
        self.assertEqual(self.main_width(), base, "neither keys nor wheel zoom")
        self.stop()
        self.assertEqual(self.zoom_stored(), 150, "the stored zoom is left alone")


class HistoryKeysTest(ReaderKeysTestCase):
    def test_alt_arrows_and_mouse_buttons_step_through_the_history(self):
        for alt_keys in ("on", "off"):
            with self.subTest(alt_keys=alt_keys):
                self.start_book({"Brsr-DisableAltKeys": "1" if alt_keys == "off" else "0"},
                                name="history-%s.bin" % alt_keys)
                self.focus_main()
                for page in ("tides.html", "keys.html"):
                    self.go("main", "quillet://eBook/" + page)
                    self.wait_url("main", "quillet://eBook/" + page)
                    self.in_pane("main", "window.__shown = true;")  # gone once another page shows
                # (what the reader does, the page shown after it); the init page before the start
                # page is kept out of the history, as for the control bar's Back.
                if alt_keys == "on":
                    steps = ((["key", "alt+Left"], "tides.html"), (["key", "alt+Left"], "index.html"),
                             (["key", "alt+Left"], "index.html"), (["key", "alt+Right"], "tides.html"),
                             (["click", "8"], "index.html"), (["click", "8"], "index.html"),
                             (["click", "9"], "tides.html"), (["click", "9"], "keys.html"),
                             (["key", "alt+Right"], "keys.html"))
                else:
                    steps = ((["key", "alt+Left"], "keys.html"), (["click", "8"], "tides.html"),
                             (["key", "alt+Left"], "tides.html"), (["click", "9"], "keys.html"))
                for action, page in steps:
                    before = self.url_of("main")
                    self.in_pane("main", "window.__before = true;")
                    xdo(*action)
                    if before.lower().endswith(page.lower()):
                        # Nothing to wait for: the page must stay; Shift shows the keys were handled.
                        if action[0] == "key":
                            self.point_at_main()
                            self.wait_keys_handled()
                        else:
                            time.sleep(1)
                        self.assertTrue(self.in_pane("main", "return window.__before === true"),
                                        "%s leaves %s" % (action, page))
                    else:
                        self.wait_url("main", "quillet://eBook/" + page, "%s to show %s" % (action, page))
                    self.assertTrue(self.url_of("main").lower().endswith(page.lower()))
                self.stop()


class PrintKeyTest(ReaderKeysTestCase):
    def test_ctrl_p_prints_the_main_page_where_the_book_allows_it(self):
        cases = (("printing allowed", {}, True), ("Ctrl keys off", {"Brsr-DisableCtrlKeys": "1"}, False),
                 ("printing off", {"Brsr-DisablePrint": "1"}, False))
        for number, (what, cfg, prints) in enumerate(cases):
            with self.subTest(what):
                self.start_book(cfg, name="print-%d.bin" % number)
                main_windows = harness.visible_windows()
                self.focus_main()
                xdo("key", "ctrl+p")

                def dialogs():
                    return [w for w in harness.visible_windows(name="^%s$" % harness.FIXTURE_BOOK_NAME)
                            if w not in main_windows and harness.geometry(w)[2] > 50]
                if prints:
                    dialog = wait_for(dialogs, what="the print dialog")[0]
                    harness.screenshot(self.test_run.artifact("ebook-print-dialog.png"), check=False)
                    xdo("windowfocus", "--sync", dialog)
                    xdo("key", "Escape")
                    wait_for(lambda: not dialogs(), what="the print dialog to be cancelled")
                else:
                    self.wait_keys_handled()
                    time.sleep(1)  # nothing to wait for: no dialog may show
                    self.assertEqual(dialogs(), [])
                self.assertEqual(self.in_pane("main", "return 6 * 7"), 42, "the window answers again")
                self.stop()


if __name__ == "__main__":
    harness.main()

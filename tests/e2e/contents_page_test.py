#!/usr/bin/env python3
"""A contents page made by `quilletc contents` in a compiled book: the sample book with its own
contents page taken away and one made for it (with headings) in each template set's look, shown
in the left panel with the page the main pane shows marked, light and dark, at 100 % and 200 %.
The pictures are kept as artefacts (docs/screenshots/contents-*.png are these)."""
import os
import shutil
import subprocess

import harness
from harness import wait_for
from modern_templates_test import prefer_dark

CONTENTS = "quillet://ebook/contents/index.html"


class ContentsPagePicturesTest(harness.BookTestCase):
    def sample_with_made_contents(self, template_set):
        tree = os.path.join(self.tmp, "sample-" + template_set)
        shutil.copytree(os.path.join(harness.HERE, "..", "..", "sample"), tree)
        shutil.rmtree(os.path.join(tree, "book", "contents"))
        quilletc = self.test_run.program("quilletc")
        project = os.path.join(tree, "sample.qlb")
        subprocess.run([quilletc, "set", project, "Compiler-ControlBarSubDir=" + template_set,
                        "Compiler-SearchSubDir=" + template_set], check=True, capture_output=True)
        subprocess.run([quilletc, "contents", project, "--headings"], check=True, capture_output=True)
        out = os.path.join(self.tmp, "garden-" + template_set)
        subprocess.run([quilletc, "build", project, "--output", out], check=True, capture_output=True, timeout=120)
        return out

    def test_made_contents_page_in_each_look_light_and_dark_at_both_scales(self):
        for template_set in ("Modern", "Classic"):
            book = self.sample_with_made_contents(template_set)
            for dark in (False, True):
                for scale in (1, 2):
                    name = "contents-%s-%s-%d00" % (template_set.lower(), "dark" if dark else "light", scale)
                    with self.subTest(picture=name), harness.PrivateDisplay(2200, 1500) as display:
                        sandbox = self.new_sandbox(os.path.join(self.tmp, name))
                        if dark:
                            prefer_dark(sandbox)
                        env = sandbox.env()
                        env.update(DISPLAY=display, GDK_SCALE=str(scale))
                        self.driver = harness.WebDriver(book, env)
                        try:
                            self.show_robin_marked()
                            self.assertEqual(self.driver.run("return window.devicePixelRatio"), scale)
                            self.assertEqual(self.driver.run(
                                "return matchMedia('(prefers-color-scheme: dark)').matches"), dark)
                            self.driver.wait_drawn("the contents page")
                            window = harness.visible_windows(pid=harness.pids_of(book)[0], name="Garden",
                                                             display=display)[0]
                            x, y, w, h = harness.geometry(window, display=display)
                            harness.screenshot(self.test_run.artifact(name + ".png"), display=display,
                                               crop=(x, y, w, h))
                        finally:
                            self.driver.close_book()
                            self.driver = None

    def show_robin_marked(self):
        """Opens the robin's page from the made contents page, which then marks it (and only it)."""
        driver = self.driver
        wait_for(lambda: any(url.lower() == CONTENTS for url, _ in driver.pane_states().values()),
                 timeout=30, what="the made contents page in the left panel")
        driver.pane_with(CONTENTS)
        wait_for(lambda: driver.run("return document.querySelectorAll('a.current').length") == 1,
                 what="the start page marked")
        driver.run("Array.prototype.find.call(document.querySelectorAll('a.page'), function (a) {"
                   " return a.textContent == 'Robin'; }).id = 'robin';")
        driver.click("#robin")
        wait_for(lambda: self.marked() == ["Robin"], what="the robin's page marked")

    def marked(self):
        self.driver.pane_with(CONTENTS)
        return self.driver.run("return Array.prototype.map.call(document.querySelectorAll('a.current'),"
                               " function (a) { return a.textContent; })")


if __name__ == "__main__":
    harness.main()

#!/usr/bin/env python3
"""File names beyond ASCII in a compiled book: a project whose pages are named in other languages
(`café/naïve.html`, `日本語.html`) passes the check and compiles with `quilletc build`; in the
book each page opens from a link written with the name as it is and from one written
percent-encoded, search finds them and shows their titles and places as written, and a broken
link to such a name shows the name as written on the not-found page."""
import os
import subprocess

import harness
from harness import wait_for

NAIVE = "café/naïve.html"
JAPANESE = "日本語.html"
BROKEN = "déjà-vu.html"
# A name with the characters that end or change an address when written as they are.
ODD = "odd/100% #1?.html"
INDEX = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Names start page</title></head><body>
<ul>
<li><a id="naive-raw" href="café/naïve.html">naïve, as written</a></li>
<li><a id="naive-encoded" href="caf%C3%A9/na%C3%AFve.html">naïve, percent-encoded</a></li>
<li><a id="japanese-raw" href="日本語.html">日本語, as written</a></li>
<li><a id="japanese-encoded" href="%E6%97%A5%E6%9C%AC%E8%AA%9E.html">日本語, percent-encoded</a></li>
<li><a id="broken" href="déjà-vu.html">a page that is not there</a></li>
</ul></body></html>
"""
PAGES = {
    "index.html": INDEX,
    NAIVE: '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Naïve café</title></head>'
           '<body><p>The zebrafish of the naïve café.</p><a id="back" href="../index.html">back</a></body></html>',
    ODD: '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><p id="odd">An untitled zebrafish.</p>'
         '</body></html>',
    JAPANESE: '<!DOCTYPE html><html><head><meta charset="utf-8"><title>日本語のページ</title></head>'
              '<body><p>東京の zebrafish です。</p><a id="back" href="index.html">back</a></body></html>',
}
MAIN = "quillet://ebook/index.html"
SEARCH = "quillet://search/index.html"
PANES = {"main": (MAIN, "Names start page"), "search": (SEARCH, "Search")}


class FileNamesTest(harness.BookTestCase):
    def compile_book(self):
        """The project compiled with quilletc as an author would; the check must let it through."""
        folder = os.path.join(self.tmp, "names")
        for name, text in PAGES.items():
            path = os.path.join(folder, "pages", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        quilletc = self.test_run.program("quilletc")
        project = os.path.join(folder, "names.qlb")
        book = os.path.join(self.tmp, "names-book")
        subprocess.run([quilletc, "new", project, "--set", "Common-EbookName=Names",
                        "--set", "Compiler-EbookFilesDir=pages", "--set", "Compiler-EbookDefFile=pages/index.html",
                        "--set", "ContentsBar-Enabled=1", "--set", "ContentsBar-SearchBarOnly=1"],
                       check=True, capture_output=True)
        built = subprocess.run([quilletc, "build", project, "--output", book], capture_output=True, text=True,
                               timeout=120)
        self.assertEqual(built.returncode, 0, built.stderr)
        return book

    def open_from_index(self, link_id, title):
        driver = self.driver
        driver.pane_with("quillet://ebook/")
        if driver.run("return document.title") != PANES["main"][1]:
            driver.go(MAIN)
            wait_for(lambda: driver.run("return document.readyState == 'complete' && document.title")
                     == PANES["main"][1], what="the start page")
        driver.click("#" + link_id)
        wait_for(lambda: driver.run("return document.readyState == 'complete' && document.title") == title,
                 what="the page behind #" + link_id)

    def test_pages_named_in_other_languages_open_search_and_miss_as_written(self):
        driver = self.start(self.compile_book(), PANES)

        for link_id, title in (("naive-raw", "Naïve café"), ("naive-encoded", "Naïve café"),
                               ("japanese-raw", "日本語のページ"), ("japanese-encoded", "日本語のページ")):
            with self.subTest(link=link_id):
                self.open_from_index(link_id, title)

        # The search pane lists the pages with their titles as written, and places that name them as
        # written (the place a result shows when two titles are alike, or in place of a missing title).
        driver.pane_with(SEARCH)
        driver.type_into("#query", "zebrafish")
        found = wait_for(lambda: driver.run(
            "var r = document.querySelectorAll('#results a'); return r.length == 3 &&"
            " Array.prototype.map.call(r, function (a) {"
            " return [a.querySelector('.title').textContent, PagePlace(a.getAttribute('href'))]; })"),
            what="three search results")
        self.assertEqual(sorted(found), sorted([["Naïve café", "ebook/" + NAIVE], ["日本語のページ", "ebook/" + JAPANESE],
                                                ["ebook/" + ODD, "ebook/" + ODD]]))
        # The untitled page with "%", "#" and "?" in its name opens from its result.
        driver.run("Array.prototype.find.call(document.querySelectorAll('#results a'), function (a) {"
                   " return a.textContent.indexOf('100%') >= 0; }).id = 'odd-result';")
        driver.click("#odd-result")
        driver.pane_with("quillet://ebook/")
        wait_for(lambda: driver.run("var p = document.getElementById('odd'); return p && p.textContent")
                 == "An untitled zebrafish.", what="the page behind the odd name's result")

        # A broken link to a name beyond ASCII: the not-found page names it as the author wrote it.
        self.open_from_index("broken", "Page not found")
        missing = driver.run("return document.getElementById('missing').textContent")
        self.assertEqual(missing, "File '%s' does not exist!" % BROKEN)


if __name__ == "__main__":
    harness.main()

"""Pages in the viewer as a browser shows the same files from disk: a code example keeps every
blank and line as written, and a picture linked with a doubled slash ("images//logo.png") is drawn."""
import harness
from harness import wait_for

# Indentation, a blank line, tabs, blanks at a line's end and markup inside the example.
CODE_LINES = [
    'def f(x):',
    '    if x:',
    '',
    '\t\treturn   x   ',
    '    return <span class="kc">None</span>',
]
CODE_TEXT = "\n".join(CODE_LINES).replace('<span class="kc">None</span>', "None")


class PagesAsWrittenTest(harness.BookTestCase):
    def make_pages_book(self):
        code = ('<!DOCTYPE html>\n<html><head><title>Code page</title></head><body>\n'
                '   <div class="highlight"><pre id="code">%s\n</pre></div>\n'
                '   <img id="logo" src="images//logo.png" alt="logo">\n'
                '</body></html>\n' % "\n".join(CODE_LINES))
        return self.make_book(files={"eBook/images/logo.png": harness.png(6, 4), "eBook/code.html": code})

    def test_code_and_doubled_slash_picture_show_as_from_disk(self):
        driver = self.start(self.make_pages_book())
        driver.pane_with("ebook/index.html")
        driver.go("quillet://ebook/code.html")
        wait_for(lambda: driver.run("return document.readyState == 'complete' && document.title") == "Code page",
                 what="the code page in the main pane")

        shown = driver.run("return document.getElementById('code').innerText")
        self.assertEqual(shown.rstrip("\n"), CODE_TEXT, "the code example as the reader sees and copies it")
        copied = driver.run("""
            var selection = window.getSelection();
            selection.selectAllChildren(document.getElementById('code'));
            return selection.toString();""")
        self.assertEqual(copied.rstrip("\n"), CODE_TEXT, "the code example as a selection copies it")

        width = wait_for(lambda: driver.run(
            "var i = document.getElementById('logo'); return i.complete ? [i.naturalWidth, i.naturalHeight] : null"),
            what="the picture to load")
        self.assertEqual(width, [6, 4], "the picture behind images//logo.png is drawn")


if __name__ == "__main__":
    harness.main()

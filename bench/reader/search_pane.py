#!/usr/bin/env python3
"""A query typed into the search pane of a compiled book to its result list drawn, in the real
viewer. The book is started under WebKitWebDriver, the search pane opened by the control bar's
SearchOpen, and each query typed into the Classic search bar's field as key events (WebDriver's
element send keys, which the engine turns into key events of the view) ending with Enter.

The time is taken inside the search page, on the page's clock: it starts at the Enter key's event
time stamp (when the view received the key) and ends when, after the result list was filled, a
frame has been drawn: an animation frame callback runs before the frame's style, layout and paint,
and a task it queues runs after them, so the list is on the frame by then. The first query of a
run also decodes the book's index and meets the rest of the book's start-up; it is reported apart
and left out of the median.

Usage: search_pane.py BOOK RUNS QUERY QUERY...   (runs itself under xvfb-run without a display;
SPEECHD_ADDRESS as the book should see it). Prints the median and its ratio to the 50 ms limit;
exits 3 over it.
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import benchlib  # noqa: E402
from benchlib import harness  # noqa: E402  (the end-to-end tests' WebDriver client)

LIMIT_MS = 50.0
# Installed in the search page: times every Enter in the query field to the list drawn.
TIMER = r"""
window.__searchTimes = [];
var field = document.getElementById('query'), results = document.getElementById('results');
document.addEventListener('keydown', function (e) {
  if (e.target !== field || e.key !== 'Enter') return;
  var now = performance.now();
  var start = e.timeStamp > 0 && e.timeStamp <= now ? e.timeStamp : now;
  var observer = new MutationObserver(function () {
    if (!results.querySelector('a')) return;
    observer.disconnect();
    var filled = performance.now();
    requestAnimationFrame(function () {
      var raf = performance.now();
      setTimeout(function () {
        window.__searchTimes.push([performance.now() - start, results.querySelectorAll('a').length, now - start, filled - now, raf - filled, performance.now() - raf]);
      }, 0);
    });
  });
  observer.observe(results, {childList: true, subtree: true});
}, true);
return !!(field && results);
"""


def type_query(driver, query):
    element_id = driver.find("#query")
    driver.cmd("POST", "/element/%s/clear" % element_id, {})
    driver.cmd("POST", "/element/%s/value" % element_id, {"text": query})
    harness.wait_for(lambda: driver.run("return document.getElementById('query').value") == query,
                     what="the query typed")
    # The Enter goes alone once the page has taken the typed keys, as a reader's would: part of the
    # measurement, so the timed key meets a page as still as a reader's.
    time.sleep(0.3)
    before = len(driver.run("return window.__searchTimes"))
    driver.cmd("POST", "/element/%s/value" % element_id, {"text": "\ue007"})
    harness.wait_for(lambda: len(driver.run("return window.__searchTimes")) > before, timeout=30,
                     what="the result list of " + repr(query))
    t = driver.run("return window.__searchTimes")[-1]
    return t


def main():
    benchlib.ensure_display()
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    book, runs, queries = os.path.abspath(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
    tmp = tempfile.mkdtemp(prefix="quillet-search-pane-bench-")
    driver = None
    try:
        env = benchlib.private_env(tmp, runtime=True)
        copy = os.path.join(tmp, "book")
        shutil.copy(book, copy)
        driver = harness.WebDriver(copy, env)
        harness.wait_for(lambda: driver.pane_with("controlbar/"), timeout=60, what="the control bar")
        harness.wait_for(lambda: driver.run("return document.readyState") == "complete", what="the control bar page")
        driver.run("window.external.ControlBar.SearchOpen()")
        harness.wait_for(lambda: driver.pane_with("search/index.html"), what="the search pane")
        harness.wait_for(lambda: driver.run("return document.readyState") == "complete", what="the search page")
        if not driver.run(TIMER):
            raise SystemExit("the search page has no query field or result list")
        first, first_count = type_query(driver, queries[0])[:2]
        times = []
        for _ in range(runs):
            for query in queries[1:]:
                ms, count, to_handler, handler, to_frame, drawing = type_query(driver, query)
                times.append(ms)
                print("  %-24s %4d results %6.1f ms: key to page %4.1f, search and list %5.1f, wait for the frame"
                      " %5.1f, drawing %5.1f" % (query, count, ms, to_handler, handler, to_frame, drawing))
    finally:
        if driver:
            driver.close_book()
        shutil.rmtree(tmp, ignore_errors=True)
    median = statistics.median(times)
    print("first query %r (decodes the index, soon after start-up): %.1f ms, %d results" % (queries[0], first, first_count))
    print("query typed to result list drawn: median %.1f ms of %d queries (limit %.0f ms, ratio %.2f)"
          % (median, len(times), LIMIT_MS, median / LIMIT_MS))
    return 0 if median < LIMIT_MS else 3


if __name__ == "__main__":
    sys.exit(main())

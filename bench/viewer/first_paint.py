#!/usr/bin/env python3
"""First paint of a book's start page against a bare one-pane WebKitGTK window, measured in the
same run: both show the same page, which reports its second animation frame after load to a local
HTTP listener; the time from process start to that report is the figure. Runs alternate. Each
program is measured twice: on a warm profile (its XDG folders kept from earlier starts) and on a
cold one (fresh, empty XDG folders for every start, as on a reader's first start of a book).

Usage: first_paint.py APP_DIR BENCH_DIR [RUNS] [--quick]   (needs a display; runs itself under
xvfb-run; --quick: no warm-up run)
"""
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import benchlib  # noqa: E402


def main():
    benchlib.ensure_display()
    app, bench = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    quick = "--quick" in sys.argv[4:]
    listener = benchlib.PaintListener()
    port = listener.port

    tmp = tempfile.mkdtemp(prefix="quillet-paint-")
    try:
        book, page = benchlib.beacon_fixture_book(app, tmp, port)
        env = benchlib.private_env(tmp)
        bare_url = "file://%s?port=%d" % (page, port)
        programs = {
            "bare one-pane window, sandboxed web process as the book's": [os.path.join(bench, "bare_pane_bench"), bare_url, "--sandbox"],
            "bare one-pane window, engine defaults (no sandbox)": [os.path.join(bench, "bare_pane_bench"), bare_url],
            "book (init page, then start pages in four panes)": [book],
        }
        for cmd in programs.values() if not quick else ():  # warm the disk cache for all
            benchlib.until_painted(cmd, env, listener)
        book_name = "book (init page, then start pages in four panes)"
        for profile in ("warm", "cold"):
            times = {name: [] for name in programs}
            for run in range(runs):
                for index, (name, cmd) in enumerate(programs.items()):
                    run_env = env if profile == "warm" else \
                        benchlib.private_env(tempfile.mkdtemp(prefix="cold-%d-%d-" % (run, index), dir=tmp))
                    times[name].append(benchlib.until_painted(cmd, run_env, listener))
            medians = {name: statistics.median(t) for name, t in times.items()}
            book_ms = medians[book_name]
            print("first paint on a %s profile, process start to the start page's second frame, median of %d runs "
                  "(target: book <= 1.1 x the sandboxed bare window):" % (profile, runs))
            for name, t in times.items():
                ratio = "" if name == book_name else ", book ratio %.2f" % (book_ms / medians[name])
                print("  %s: %.0f ms%s  [%s]" % (name, medians[name] * 1000, ratio, " ".join("%.0f" % (x * 1000) for x in t)))
    finally:
        listener.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()

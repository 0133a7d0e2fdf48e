#!/usr/bin/env python3
"""Memory of an open book against a bare one-pane WebKitGTK window showing the same start page,
measured in the same run: the proportional set size (PSS, shared pages split between the
processes that map them) of the program and every process it started (web and network
processes), read once the start page has painted and the other panes have loaded.

Usage: memory.py APP_DIR BENCH_DIR [RUNS] [--quick]   (needs a display; runs itself under xvfb-run)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import benchlib  # noqa: E402

SETTLE_SECONDS = 3.0  # the other panes load after the start page has painted
LIMIT = 1.3


def processes(root):
    """The program and every process below it."""
    return [root] + benchlib.descendants(root)


def pss_kib(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def measure(cmd, env, listener):
    """Total PSS in MiB of the program and its processes once its page has painted and settled."""
    listener.arrived.clear()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not listener.arrived.wait(60):
            raise SystemExit("no paint report from " + cmd[0])
        time.sleep(SETTLE_SECONDS)
        return sum(pss_kib(pid) for pid in processes(proc.pid)) / 1024.0
    finally:
        for pid in reversed(benchlib.descendants(proc.pid)):
            try:
                os.kill(pid, 9)
            except OSError:
                pass
        proc.kill()
        proc.wait()


def main():
    benchlib.ensure_display()
    app, bench, runs, quick = benchlib.viewer_bench_args(default_runs=5)
    listener = benchlib.PaintListener()
    port = listener.port

    tmp = tempfile.mkdtemp(prefix="quillet-memory-")
    try:
        # The full layout: control bar, open left panel with splitter, bottom bar.
        book, page = benchlib.beacon_fixture_book(app, tmp, port, ["ContentsBar-Splitter=1", "BottomBar-Enabled=1",
                                                                   "BottomBar-Text=Memory benchmark"])
        env = benchlib.private_env(tmp)
        bare = "bare one-pane window, sandboxed web process as the book's"
        full = "book, full layout (four panes, splitter, bottom bar)"
        programs = {bare: [os.path.join(bench, "bare_pane_bench"), "file://%s?port=%d" % (page, port), "--sandbox"],
                    full: [book]}
        sizes = {name: [] for name in programs}
        for _ in range(runs):
            for name, cmd in programs.items():
                sizes[name].append(measure(cmd, env, listener))
        medians = {name: statistics.median(s) for name, s in sizes.items()}
        ratio = medians[full] / medians[bare]
        print("memory (PSS of the program and its processes) once the start page has painted, median of %d runs:" % runs)
        for name, s in sizes.items():
            print("  %s: %.1f MiB  [%s]" % (name, medians[name], " ".join("%.1f" % x for x in s)))
        print("  ratio %.2f (limit %.1f)%s" % (ratio, LIMIT, " (quick run: not judged)" if quick else ""))
    finally:
        listener.close()
        shutil.rmtree(tmp, ignore_errors=True)
    if not quick and ratio > LIMIT:
        sys.exit(3)


if __name__ == "__main__":
    main()

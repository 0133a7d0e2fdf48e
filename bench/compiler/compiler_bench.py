#!/usr/bin/env python3
"""Benchmarks of the compiler window, each against its baseline in the same run.

1. First paint: from process start to the second animation frame after the General settings page
   loaded, in Quillet (a copy whose archive's General page reports that frame to a local HTTP
   listener) and in a bare one-pane WebKit window (sandboxed like Quillet's) showing the same page
   from disk. Median of RUNS alternating runs; limit 1.25x.
2. Compile: Quillet opened on a project over the corpus, Ctrl+F9 pressed, until the book is in
   place; against the whole "quilletc build" of the same project. Best of RUNS; limit 1.15x.

Usage: compiler_bench.py BUILD_DIR CORPUS_DIR [RUNS]   (runs itself under xvfb-run without a display)
With QUILLET_BENCH_QUICK=1 each measurement runs once and no figure is judged.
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
from benchlib import visible_windows, wait_for, xdo  # noqa: E402

QUICK = os.environ.get("QUILLET_BENCH_QUICK") == "1"


def first_paint(build, tmp, env, runs):
    listener = benchlib.PaintListener()
    try:
        tree = os.path.join(tmp, "archive")
        shutil.copytree(os.path.join(build, "compiler-archive-Quillet"), tree)
        page = os.path.join(tree, "quillet", "pages", "general.html")
        with open(page) as f:
            html = f.read().replace("</body>", benchlib.beacon_to(listener.port) + "</body>")
        with open(page, "w") as f:
            f.write(html)
        app = os.path.join(tmp, "paint-app")
        os.makedirs(app)
        shutil.copytree(os.path.join(build, "app", "Templates"), os.path.join(app, "Templates"))
        quillet = os.path.join(app, "Quillet")
        subprocess.run([os.path.join(build, "app", "quilletc"), "pack", tree, quillet, "--stub",
                        os.path.join(build, "internal", "Quillet")], check=True, capture_output=True)
        os.chmod(quillet, 0o755)
        programs = {
            "Quillet, three panes, General page": [quillet],
            "bare one-pane window, same page, sandboxed": [os.path.join(build, "bench", "bare_pane_bench"),
                                                           "file://" + page, "--sandbox"],
        }
        times = {name: [] for name in programs}
        if not QUICK:  # warm the disk cache for both
            for cmd in programs.values():
                benchlib.until_painted(cmd, env, listener)
        for _ in range(runs):
            for name, cmd in programs.items():
                times[name].append(benchlib.until_painted(cmd, env, listener))
        medians = {name: statistics.median(t) for name, t in times.items()}
        names = list(programs)
        ratio = medians[names[0]] / medians[names[1]]
        print("first settings page drawn, process start to its second frame, median of %d runs:" % runs)
        for name in names:
            print("  %s: %.0f ms  [%s]" % (name, medians[name] * 1000, " ".join("%.0f" % (x * 1000) for x in times[name])))
        print("  ratio %.2f (limit 1.25)" % ratio)
        return ratio <= 1.25
    finally:
        listener.close()


def compile_time(build, corpus, tmp, env, runs):
    quilletc = os.path.join(build, "app", "quilletc")
    project = os.path.join(tmp, "bench.qlb")
    out = os.path.join(tmp, "book")
    subprocess.run([quilletc, "new", project, "--set", "Common-EbookName=Python documentation",
                    "--set", "Compiler-EbookFilesDir=" + corpus, "--set", "Compiler-EbookDefFile=%s/index.html" % corpus,
                    "--set", "Compiler-TempDir=" + os.path.join(tmp, "staging"),
                    "--set", "Compiler-OutEXEFile=" + out], check=True, capture_output=True)
    cli, window = [], []
    for _ in range(runs):
        if os.path.exists(out):
            os.remove(out)
        start = time.monotonic()
        subprocess.run([quilletc, "build", project], check=True, capture_output=True)
        cli.append(time.monotonic() - start)

        os.remove(out)
        proc = subprocess.Popen([os.path.join(build, "app", "Quillet"), project], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            found = wait_for(lambda: visible_windows(pid=proc.pid, name="^(.* )?eBook Quillet$"), 30, "the compiler window")
            # The control bar opens the project once its page has loaded; a press before that would
            # find an untitled project, so the press waits until the panes have long settled.
            time.sleep(6 if QUICK else 12)
            xdo("windowfocus", "--sync", found[0])
            start = time.monotonic()
            xdo("key", "--window", found[0], "ctrl+F9")
            wait_for(lambda: os.path.exists(out), 300, "the book")
            window.append(time.monotonic() - start)
            subprocess.run([quilletc, "verify", out], check=True, capture_output=True)
        finally:
            proc.kill()
            proc.wait()
    best_cli, best_window = min(cli), min(window)
    ratio = best_window / best_cli
    print("compile of the corpus project, best of %d:" % runs)
    print("  from the window (Ctrl+F9 to the book in place): %.3f s  [%s]" % (best_window, " ".join("%.3f" % t for t in window)))
    print("  quilletc build (whole command): %.3f s  [%s]" % (best_cli, " ".join("%.3f" % t for t in cli)))
    print("  ratio %.2f (limit 1.15)" % ratio)
    return ratio <= 1.15


def main():
    benchlib.ensure_display()
    build, corpus = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = 1 if QUICK else int(sys.argv[3]) if len(sys.argv) > 3 else 5
    tmp = tempfile.mkdtemp(prefix="quillet-compiler-bench-")
    try:
        env = benchlib.private_env(tmp, runtime=True)
        ok = first_paint(build, tmp, env, runs)
        ok = compile_time(build, corpus, tmp, env, runs) and ok
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    sys.exit(0 if ok or QUICK else 1)


if __name__ == "__main__":
    main()

"""Shared harness of the end-to-end tests: private XDG and temporary folders per test, books packed
with quilletc, the real programs started and their panes driven through WebKitWebDriver, windows,
pointer and keys driven through xdotool, the registry read and planted through the product's own
store, and a main() that every test file runs.

A test file: `import harness`, subclass harness.BookTestCase, end with `harness.main()`.
Usage of a test file: FILE.py --app APP_DIR --artifacts DIR --registry-tool PROGRAM [unittest options]
Needs a display; without one it runs itself again under xvfb-run.

Modules: waits (waiting on conditions), processes, x11 (windows, pointer, keys, screenshots),
books, registry, sandbox (private folders), webdriver, case (the run and the base test case).
"""
from .books import (BOOK_ICON, CORRUPT_MESSAGE, EXIT_URL, FIXTURE_BOOK, FIXTURE_BOOK_KEY, FIXTURE_BOOK_NAME,
                    HERE, INIT_PAGE, SEARCH_BAR_TEMPLATE, STUB_MESSAGE, book_tree, damage_archive, pack_book, png)
from .case import START_PANES, BookTestCase, TestRun, main
from .processes import cmdline, descendants, end_process, pids_of, running, running_with_argument, web_processes
from .registry import BINARY, NUMBER, TEXT, Registry
from .sandbox import Sandbox, xdg_env
from .waits import settled, wait_for
from .webdriver import LocalSite, WebDriver, free_port
from .x11 import (PrivateDisplay, Screenshot, click, close_to, ensure_display, focus, focus_elsewhere,
                  focused_window, geometry, motif_hints, move_pointer, normal_hints, pointer, screen_size,
                  screenshot, visible_windows, wait_window, window_point, windows_of, xdo)

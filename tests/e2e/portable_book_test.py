#!/usr/bin/env python3
"""A compiled book on a desktop that lacks a library: WebKitGTK hidden, the book says so plainly and
ends at once; the speech client library hidden, the book opens and reading aloud is off, with a
speech service running. A library is hidden in a mount namespace of the test's own, with an empty
file bound over it, so this needs root (as CI runs); without namespaces the cases say so and skip."""
import ctypes
import os
import shutil
import subprocess
import sys
import time

import harness
from harness import wait_for
from reader_tools_test import ClassicBookCase

sys.path.insert(0, os.path.join(harness.HERE, "..", "support"))
from recording_speechd import RecordingSpeechServer  # noqa: E402

CLONE_NEWNS = 0x00020000


def library_path(soname):
    """Where the dynamic loader finds `soname`, from its cache."""
    listing = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        name, _, path = line.strip().partition(" => ")
        if name.split(" ")[0] == soname and os.path.exists(path):
            return path
    return None


def namespaces_usable():
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        return False
    probe = subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs none /mnt"], capture_output=True)
    return probe.returncode == 0


def skip_without_namespaces(case):
    if not namespaces_usable():
        message = ("CANNOT RUN: hiding a library needs a mount namespace (root and unshare -m); "
                   "this case was not run")
        print(message, file=sys.stderr)
        case.skipTest(message)


class MissingWebKitTest(ClassicBookCase):
    def test_book_without_webkit_says_what_to_install_and_ends_at_once(self):
        skip_without_namespaces(self)
        webkit = library_path("libwebkit2gtk-4.1.so.0")
        self.assertIsNotNone(webkit, "WebKitGTK 4.1 is not in the loader's cache")
        book = self.make_book()
        empty = os.path.join(self.tmp, "empty")
        open(empty, "w").close()
        env = self.sandbox.env()
        env.pop("DISPLAY", None)  # standard error only: no dialog to leave behind
        env.pop("WAYLAND_DISPLAY", None)
        start = time.monotonic()
        result = subprocess.run(["unshare", "-m", "sh", "-c", 'mount --bind "$1" "$2" && exec "$3"', "hide",
                                 empty, webkit, book], env=env, capture_output=True, text=True, timeout=30)
        elapsed = time.monotonic() - start
        print("exit %d after %.2f s; standard error:\n%s" % (result.returncode, elapsed, result.stderr))
        self.assertNotEqual(result.returncode, 0)
        self.assertLess(elapsed, 2.0)
        for words in ("WebKitGTK 4.1", "libwebkit2gtk-4.1-0", "webkit2gtk4.1", "Debian", "Fedora"):
            self.assertIn(words, result.stderr)
        self.assertNotIn("error while loading shared libraries", result.stderr)


class MissingSpeechLibraryTest(ClassicBookCase):
    """The whole test process moves into a mount namespace of its own, so the book that the driver
    starts cannot load the speech client library; this file runs as a program of its own."""

    def setUp(self):
        super().setUp()
        skip_without_namespaces(self)
        self.library = library_path("libspeechd.so.2")
        self.assertIsNotNone(self.library, "libspeechd.so.2 is not in the loader's cache")
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.unshare(CLONE_NEWNS) != 0:
            self.skipTest("CANNOT RUN: unshare failed: " + os.strerror(ctypes.get_errno()))
        subprocess.run(["mount", "--make-rprivate", "/"], check=True)
        empty = os.path.join(self.tmp, "empty")
        open(empty, "w").close()
        subprocess.run(["mount", "--bind", empty, self.library], check=True)
        self.addCleanup(subprocess.run, ["umount", self.library])

    def test_book_without_speech_library_opens_and_play_fails_like_a_missing_voice(self):
        with RecordingSpeechServer(os.path.join(self.tmp, "speechd")) as speech:
            self.start_classic(speech=speech)
            titles = self.button_titles()
            self.assertIn("Back", titles)
            self.assertNotIn("Text to Speech - Play", titles)
            self.assertIs(self.driver.run("return window.external.ControlBar.SAPIAvailable"), False)
            # Play and Stop do what they do without a voice: nothing, and no script error.
            self.assertIsNone(self.driver.run("window.external.ControlBar.TextToSpeechPlay();"
                                              " window.external.ControlBar.TextToSpeechStop(); return null;"))
            time.sleep(1.0)  # nothing to wait for: the check is that nothing is spoken
            self.assertEqual(speech.spoken(), "")
            # The rest of the book works: the search pane answers.
            self.click_button("search")
            wait_for(lambda: self.driver.run("return window.external.ControlBar.SearchIsOpen"), what="the search pane")
        with open(self.driver.book + ".driver.txt", errors="replace") as log:
            self.assertIn("speech client library cannot be loaded", log.read())


if __name__ == "__main__":
    harness.main()

"""Private folders for the programs under test, and a desktop that records the addresses it is
asked to open."""
import os

from .processes import running_with_argument
from .registry import Registry


class Sandbox:
    """Private folders for one book: config (registry), cache, data, temporary files, and a
    desktop handler for https addresses and folders that records what it is asked to open. `extra_env` is
    added to the environment the programs get."""

    def __init__(self, root, cache, registry_tool):
        self.root = root
        self.dirs = {name: os.path.join(root, name) for name in ("config", "data", "tmp")}
        # One cache folder for the whole run (and for every test program of the build that shares
        # the display): the accessibility bus that the first program starts on the display keeps
        # its socket there, and later books' sandboxes bind it.
        self.dirs["cache"] = cache
        for d in self.dirs.values():
            os.makedirs(d, exist_ok=True)
        self.extra_env = {}
        self.registry_tool = registry_tool
        self.opened_log = os.path.join(root, "opened.txt")
        self.recorder = os.path.join(root, "record-url.sh")
        with open(self.recorder, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.opened_log)
        os.chmod(self.recorder, 0o755)
        apps = os.path.join(self.dirs["data"], "applications")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "quillet-test-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n"
                    "MimeType=x-scheme-handler/https;x-scheme-handler/http;inode/directory;\nNoDisplay=true\n" % self.recorder)
        with open(os.path.join(self.dirs["config"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/https=quillet-test-recorder.desktop\n"
                    "x-scheme-handler/http=quillet-test-recorder.desktop\ninode/directory=quillet-test-recorder.desktop\n")

    def env(self):
        env = xdg_env(self.dirs["config"], self.dirs["cache"], self.dirs["data"], self.dirs["tmp"])
        env.pop("BROWSER", None)
        env.update(self.extra_env)
        return env

    def opened(self):
        """The addresses handed to the desktop so far."""
        if not os.path.exists(self.opened_log):
            return []
        with open(self.opened_log) as f:
            return [line.strip() for line in f if line.strip()]

    def openings_done(self):
        """Whether no address handed to the desktop is still being recorded. A program that has
        ended has started every opening it asked for, so after that this tells when opened() is
        complete."""
        return not running_with_argument(self.recorder)

    @property
    def registry(self):
        return Registry(self.registry_tool, self.env())

    def registry_files(self):
        return self.registry.files()


def xdg_env(config, cache, data, tmp, runtime=None):
    """The environment of a program under test: its own config, cache, data and temporary
    folders (and runtime folder when given), no accessibility bus."""
    env = dict(os.environ, XDG_CONFIG_HOME=config, XDG_CACHE_HOME=cache, XDG_DATA_HOME=data, TMPDIR=tmp,
               NO_AT_BRIDGE="1")
    if runtime:
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
    return env

"""The display as a person meets it: windows found, measured and focused, the pointer moved and
clicked, keys pressed (all through xdotool), screenshots, and an X server of a test's own."""
import os
import shutil
import subprocess
import sys

from .waits import wait_for

XVFB_SCREEN = "-screen 0 1280x1024x24"


def ensure_display():
    """Runs the calling script again under xvfb-run when no display is set; returns False when
    there is no display and no xvfb-run either."""
    if os.environ.get("DISPLAY"):
        return True
    if shutil.which("xvfb-run") is None:
        return False
    os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", XVFB_SCREEN, sys.executable] + sys.argv)


def display_env(display):
    return None if display is None else dict(os.environ, DISPLAY=display)


def xdo(*args, display=None):
    """Runs xdotool with these arguments; returns what it printed, stripped."""
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True, timeout=30,
                          env=display_env(display)).stdout.strip()


def visible_windows(pid=None, name=None, display=None):
    """Visible windows (of a process, with a title matching a pattern), as numbers."""
    args = ["search", "--onlyvisible"]
    if pid is not None:
        # Without --all, xdotool lists the windows that meet either condition.
        args += ["--all", "--pid", pid]
    args += ["--name", name if name is not None else "."]
    return [int(w) for w in xdo(*args, display=display).split()]


def windows_of(pid):
    """Every visible window of the process, menus included."""
    return set(int(w) for w in xdo("search", "--onlyvisible", "--pid", pid, "--class", ".").split())


def wait_window(name=None, pid=None, what=None, display=None):
    """The first visible window with exactly this title (of this process), once there is one."""
    pattern = None if name is None else "^%s$" % name
    return wait_for(lambda: visible_windows(pid=pid, name=pattern, display=display),
                    what=what or "a window named %s" % name)[0]


def geometry(window, display=None):
    """x, y, width, height of a window (its outer frame: the display has no window manager)."""
    values = dict(line.split("=", 1) for line in xdo("getwindowgeometry", "--shell", window, display=display).split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def window_point(window, fx, fy):
    """Screen point at fractions of a window's width and height."""
    x, y, width, height = geometry(window)
    return x + int(width * fx), y + int(height * fy)


def screen_size():
    width, height = xdo("getdisplaygeometry").split()
    return int(width), int(height)


def pointer():
    """Where the pointer is: x, y."""
    values = dict(line.split("=", 1) for line in xdo("getmouselocation", "--shell").split())
    return int(values["X"]), int(values["Y"])


def move_pointer(x, y):
    """Moves the pointer and returns once the display has moved it."""
    xdo("mousemove", "--sync", x, y)


def click(x, y, button=1):
    """Moves the pointer to a screen point and clicks there."""
    move_pointer(x, y)
    xdo("click", button)


def focus(window):
    """Gives a window the keyboard focus and returns once the display has given it."""
    xdo("windowfocus", "--sync", window)


def focused_window():
    return int(xdo("getwindowfocus"))


def focus_elsewhere():
    """Gives the keyboard focus to the screen's root window, away from every program."""
    root = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    root_id = next(line.split()[3] for line in root.splitlines() if "Window id:" in line)
    focus(int(root_id, 16))


def normal_hints(window):
    """min and max size from WM_NORMAL_HINTS, as xprop prints them."""
    out = subprocess.run(["xprop", "-id", str(window), "WM_NORMAL_HINTS"], capture_output=True, text=True,
                         timeout=30).stdout
    sizes = {}
    for line in out.splitlines():
        line = line.strip()
        for label in ("minimum size", "maximum size"):
            if line.startswith("program specified %s:" % label):
                w, _, h = line.split(":", 1)[1].split()
                sizes[label.split()[0]] = (int(w), int(h))
    return sizes


def motif_hints(window):
    """flags, functions, decorations of _MOTIF_WM_HINTS."""
    out = subprocess.run(["xprop", "-id", str(window), "_MOTIF_WM_HINTS"], capture_output=True, text=True,
                         timeout=30).stdout
    if "=" not in out:
        return None
    return [int(v.strip(), 16) for v in out.split("=", 1)[1].split(",")][:3]


def screenshot(path, window="root", display=None, crop=None, check=True):
    """Saves a window (the whole screen by default) as a picture; crop: (x, y, width, height)."""
    cmd = ["import"]
    if display is not None:
        cmd += ["-display", display]
    cmd += ["-window", str(window)]
    if crop is not None:
        x, y, width, height = crop
        cmd += ["-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage"]
    subprocess.run(cmd + [path], check=check, capture_output=True, timeout=30)
    return path


class Screenshot:
    """The whole screen, read back pixel by pixel."""

    def __init__(self, path):
        screenshot(path)
        self.path = path
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True,
                             timeout=30).stdout
        fields = ppm.split(maxsplit=4)  # P6, width, height, maxval, pixels
        self.width = int(fields[1])
        self.pixels = fields[4]

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3])


def close_to(rgb, expected, slack=40):
    return all(abs(a - b) <= slack for a, b in zip(rgb, expected))


class PrivateDisplay:
    """An X server of the test's own, of the size asked for; the `with` block gets its name."""

    def __init__(self, width, height):
        self.screen = "%dx%dx24" % (width, height)

    def __enter__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", self.screen, "-nolisten", "tcp"],
                                     pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        return ":" + number

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        return False

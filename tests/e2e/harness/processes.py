"""The programs under test as processes: finding them, their children, and running one for the
length of a `with` block."""
import contextlib
import os
import subprocess


def pids_of(program):
    """Processes whose executable is exactly this file (a child forked but not yet started on
    another program counts too)."""
    real = os.path.realpath(program)
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % entry) == real:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def cmdline(pid):
    """A process's command line as one text ("" once it has gone)."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def running_with_argument(text):
    """Processes with `text` in their command line (this one aside)."""
    own = os.getpid()
    return [int(e) for e in os.listdir("/proc") if e.isdigit() and int(e) != own and text in cmdline(int(e))]


def descendants(root):
    """Every process below `root`, children first."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    out, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            out.append(child)
            todo.append(child)
    return out


def web_processes(root):
    """The web processes below `root`: the engine's own, not the sandbox launchers that carry its
    name in their command lines, nor the network process."""
    def comm(pid):
        try:
            with open("/proc/%d/comm" % pid) as f:
                return f.read().strip()
        except OSError:
            return ""
    return [p for p in descendants(root) if comm(p).startswith("WebKitWebProc")]


def end_process(proc, timeout=15):
    """Terminates proc (kills it when it does not end in time) and reaps it."""
    if proc.poll() is None:
        proc.terminate()
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


@contextlib.contextmanager
def running(cmd, env, kill=False, **popen):
    """Starts cmd (output discarded unless told otherwise) and ends it when the block ends:
    killed with kill=True, else terminated."""
    popen.setdefault("stdout", subprocess.DEVNULL)
    popen.setdefault("stderr", subprocess.DEVNULL)
    proc = subprocess.Popen(cmd, env=env, **popen)
    try:
        yield proc
    finally:
        if kill and proc.poll() is None:
            proc.kill()
        end_process(proc)

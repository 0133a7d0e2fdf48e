#!/usr/bin/env python3
"""A real speech-dispatcher server for tests, with its own configuration: its one output module is
speech-dispatcher's generic module, whose synthesis command appends every text it is given to
DIR/spoken.txt instead of playing it.

    recording_speechd.py start DIR   starts the server, prints its SPEECHD_ADDRESS value
    recording_speechd.py stop DIR    ends the server started in DIR
As a module: RecordingSpeechServer(dir) is a context manager with .address and .spoken().
"""
import os
import shlex
import signal
import subprocess
import sys
import time

MODULE_DIRS = ["/usr/lib/speech-dispatcher-modules", "/usr/lib/x86_64-linux-gnu/speech-dispatcher-modules"]


def _write_config(folder):
    conf = os.path.join(folder, "conf")
    os.makedirs(os.path.join(conf, "modules"), exist_ok=True)
    spoken = os.path.join(folder, "spoken.txt")
    with open(os.path.join(conf, "speechd.conf"), "w") as f:
        f.write('AddModule "recorder" "sd_generic" "recorder.conf"\n'
                'DefaultModule recorder\n'
                'LanguageDefaultModule "en" "recorder"\n'
                # The generic module plays nothing, but the server wants an audio method that
                # initialises without a sound device.
                'AudioOutputMethod "libao"\n')
    with open(os.path.join(conf, "modules", "recorder.conf"), "w") as f:
        # $DATA arrives quoted for the shell by the module.
        f.write("GenericExecuteSynth \"printf '%%s\\\\n' \\'$DATA\\' >> %s\"\n" % shlex.quote(spoken))
        f.write('AddVoice "en" "MALE1" "recorder"\nGenericLanguage "en" "en" "utf-8"\n')
    return conf


class RecordingSpeechServer:
    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.socket = os.path.join(self.folder, "speechd.sock")
        self.address = "unix_socket:" + self.socket
        self.proc = None

    def start(self):
        os.makedirs(self.folder, exist_ok=True)
        conf = _write_config(self.folder)
        module_dir = next((d for d in MODULE_DIRS if os.path.isdir(d)), MODULE_DIRS[0])
        self.proc = subprocess.Popen(
            ["speech-dispatcher", "-s", "-t", "0", "-C", conf, "-m", module_dir, "-c", "unix_socket",
             "-S", self.socket, "-L", self.folder, "-l", "2", "-P", os.path.join(self.folder, "pid")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 15
        while not os.path.exists(self.socket):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("speech-dispatcher did not start; see " + self.folder)
            time.sleep(0.05)
        return self

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def spoken(self):
        try:
            with open(os.path.join(self.folder, "spoken.txt"), encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def main(argv):
    if len(argv) != 3 or argv[1] not in ("start", "stop"):
        print(__doc__, file=sys.stderr)
        return 2
    folder = os.path.abspath(argv[2])
    if argv[1] == "start":
        server = RecordingSpeechServer(folder).start()
        print(server.address)
        return 0
    try:
        with open(os.path.join(folder, "pid")) as f:
            os.kill(int(f.read().strip()), signal.SIGTERM)
    except (OSError, ValueError):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

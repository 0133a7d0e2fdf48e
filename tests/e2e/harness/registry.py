"""The registry as the programs store it, read and planted through the product's own store (the
build's registry_tool), never by writing its database by hand."""
import os
import subprocess

TEXT, BINARY, NUMBER = 1, 3, 4


class Registry:
    """The current user's registry of one private configuration folder."""

    def __init__(self, tool, env):
        self.tool = tool
        self.env = env

    @property
    def database(self):
        """The store's file: tests that damage the store on purpose write it themselves."""
        return os.path.join(self.env["XDG_CONFIG_HOME"], "quillet", "registry", "hkcu.db")

    def files(self):
        folder = os.path.dirname(self.database)
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def read(self, key, name):
        """(type, data) of a value; None when the key or the value is not there."""
        result = subprocess.run([self.tool, "get", "HKCU", key, name], env=self.env, capture_output=True,
                                text=True, timeout=30)
        if result.returncode == 1:
            return None
        if result.returncode != 0:
            raise RuntimeError("registry_tool get %s %s: %s" % (key, name, result.stderr.strip()))
        kind, _, data = result.stdout.strip().partition(" ")
        return int(kind), bytes.fromhex(data)

    def read_int(self, key, name):
        """A 4-byte value as a number; None when there is none."""
        value = self.read(key, name)
        return int.from_bytes(value[1], "little", signed=True) if value and len(value[1]) == 4 else None

    def read_text(self, key, name):
        """A value's bytes as text ("" when there is none)."""
        value = self.read(key, name)
        return value[1].decode("utf-8", "replace").rstrip("\0") if value else ""

    def plant(self, key, name, data, kind=TEXT):
        """Stores a value in an existing key, as an earlier run or another program would have."""
        if isinstance(data, str):
            data = data.encode()
        subprocess.run([self.tool, "set", "HKCU", key, name, str(kind), data.hex()], env=self.env, check=True,
                       capture_output=True, timeout=30)

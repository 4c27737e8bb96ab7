"""Runs the real vemo-viewer under a private Xvfb and drives it with xdotool,
and vemo-render with no display."""

import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

VIEWER = os.environ.get("VEMO_VIEWER", os.path.join(os.path.dirname(__file__), "../../build/vemo-viewer"))
RENDER = os.environ.get("VEMO_RENDER", os.path.join(os.path.dirname(__file__), "../../build/vemo-render"))


def no_display_env():
    """This process's environment with no display named: what runs in it can
    lean on no X or Wayland server by accident."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


class Xvfb:
    """An X server on a display number it picks itself (-displayfd)."""

    def __init__(self, screen="1280x1024x24"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.time() + 30
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_end, 16)  # Xvfb writes the number once it accepts connections
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Viewer:
    """One run of vemo-viewer with its console output collected as it arrives."""

    def __init__(self, args, display=None, cwd=None, wrapper=()):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        if display:
            env["DISPLAY"] = display
        self.display = display
        self.env = env
        self.output = ""
        self._lock = threading.Lock()
        # wrapper: a command the viewer runs under (e.g. prlimit with its options).
        self.process = subprocess.Popen(list(wrapper) + [VIEWER] + list(args), cwd=cwd, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.window = None

    def _read(self):
        while True:
            chunk = self.process.stdout.read1(65536)
            if not chunk:
                break
            with self._lock:
                self.output += chunk.decode(errors="replace")

    def text(self):
        with self._lock:
            return self.output

    def wait_for(self, pattern, timeout=60, start=0):
        """Waits until the output after position start matches the regex."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            match = re.search(pattern, self.text()[start:])
            if match:
                return match
            if self.process.poll() is not None:
                self._reader.join(5)
                match = re.search(pattern, self.text()[start:])
                if match:
                    return match
                break
            time.sleep(0.05)
        raise AssertionError("no %r in output:\n%s" % (pattern, self.text()))

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                              text=True, timeout=60)

    def wait_window(self, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--name", ".")
            ids = found.stdout.split()
            if ids:
                self.window = ids[0]
                self.xdotool("mousemove", "--sync", "500", "500")
                self.xdotool("windowfocus", "--sync", self.window)
                return self.window
            if self.process.poll() is not None:
                raise AssertionError("viewer ended before its window showed:\n" + self.text())
            time.sleep(0.1)
        raise AssertionError("no window appeared:\n" + self.text())

    def key(self, *names):
        for name in names:
            self.xdotool("windowfocus", "--sync", self.window)
            self.xdotool("key", name)

    def position(self):
        """Presses space and returns the printed camera line as numbers."""
        start = len(self.text())
        self.key("space")
        match = self.wait_for(r"\(([-\d.]+)/([-\d.]+)/([-\d.]+)\), heading ([-\d.]+), pitch ([-\d.]+) \n",
                              start=start)
        return tuple(float(v) for v in match.groups())

    def quit(self, timeout=60):
        self.key("Escape")
        return self.wait_exit(timeout)

    def wait_exit(self, timeout=60):
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("viewer did not end:\n" + self.text())
        self._reader.join(10)
        return code

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class ViewerTest(unittest.TestCase):
    """Gives each test a temp folder, and a private X server once it starts a
    viewer with a display: a test that only runs vemo-render starts none."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vemo-e2e-")
        self._x = None
        self.viewers = []

    def tearDown(self):
        for viewer in self.viewers:
            viewer.kill()
        if self._x:
            self._x.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    @property
    def x(self):
        if self._x is None:
            self._x = Xvfb()
        return self._x

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return path

    def start(self, *args, with_display=True, wrapper=()):
        viewer = Viewer(args, display=self.x.display if with_display else None, cwd=self.dir,
                        wrapper=wrapper)
        self.viewers.append(viewer)
        return viewer

    def render(self, *args, env=None, **kwargs):
        """One run of vemo-render in the test's folder, with no display unless env names one."""
        return subprocess.run([RENDER] + list(args), cwd=self.dir, env=env or no_display_env(),
                              capture_output=True, text=True, timeout=300, **kwargs)

    def start_scene(self, scene_text):
        scene = self.write("scene.txt", scene_text)
        viewer = self.start(scene)
        viewer.wait_window()
        return viewer

#!/usr/bin/python3
"""Start-up to first frame of the real viewer, on the X display in $DISPLAY.

    /usr/bin/python3 bench/startup_bench.py <vemo-viewer> <scene-file> <working folder> [runs]

The scene file and the paths in it are taken relative to the working folder.

Per run: launch; the viewer window becomes visible (xdotool); space is pressed
at once and queues until start-up is over, so its position line marks the end
of start-up (the main loop is handling events); a second space, pressed when
that line arrives, is answered only after the first key's frame was drawn, so
its line bounds the first frame from above. Esc ends the run. Prints the
median over the runs and the viewer's peak memory (VmHWM).
"""

import os
import statistics
import subprocess
import sys
import threading
import time

TIMEOUT = 120.0


class Console:
    """Collects the viewer's output with the time each line ended."""

    def __init__(self, stream, start):
        self.lines = []
        self.start = start
        self.cond = threading.Condition()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        partial = b""
        while True:
            chunk = os.read(stream.fileno(), 65536)
            if not chunk:
                break
            partial += chunk
            *done, partial = partial.split(b"\n")
            with self.cond:
                now = time.monotonic() - self.start
                self.lines += [(now, line.decode(errors="replace")) for line in done]
                self.cond.notify_all()

    def wait_for(self, test, count=1, timeout=TIMEOUT):
        """Time of the count-th line that passes test, or None."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                hits = [t for t, line in self.lines if test(line)]
                if len(hits) >= count:
                    return hits[count - 1]
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(min(left, 0.5))


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def peak_memory_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024 / 1e6
    except OSError:
        pass
    return float("nan")


def one_run(viewer, scene, folder):
    start = time.monotonic()
    proc = subprocess.Popen([viewer, scene], cwd=folder, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    console = Console(proc.stdout, start)
    try:
        window = None
        while window is None and time.monotonic() - start < TIMEOUT and proc.poll() is None:
            found = xdotool("search", "--onlyvisible", "--name", ".")
            if found:
                window = found[0]
            else:
                time.sleep(0.01)
        if window is None:
            tail = "\n".join(line for _, line in console.lines[-5:])
            raise RuntimeError(f"no viewer window appeared (exit status {proc.poll()}):\n{tail}")
        t_window = time.monotonic() - start
        # --sync waits for the pointer to move: it must not already be there
        # (the display is not reset between runs).
        xdotool("mousemove", "--sync", "400", "400")
        xdotool("mousemove", "--sync", "500", "500")
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "space")
        position = lambda line: line.startswith("(") and "heading" in line
        t_ready = console.wait_for(position)
        if t_ready is None:
            raise RuntimeError("no position line")
        xdotool("key", "space")
        t_frame = console.wait_for(position, count=2)
        if t_frame is None:
            raise RuntimeError("no second position line")
        t_sizes = console.wait_for(lambda line: line.startswith("height: "), timeout=0)
        memory = peak_memory_mb(proc.pid)
        xdotool("key", "Escape")
        proc.wait(timeout=30)
        return t_window, t_sizes, t_ready, t_frame, memory
    finally:
        if proc.poll() is None:
            proc.terminate()
            proc.wait()


def main():
    viewer, scene, folder = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    results = [one_run(viewer, scene, folder) for _ in range(runs)]
    def median(k):
        values = [r[k] for r in results]
        return None if None in values else statistics.median(values)

    med = [median(k) for k in range(5)]
    print(f"start-up of {scene} (median of {runs} runs)")
    print(f"  window visible        {med[0] * 1e3:8.0f} ms")
    sizes = "  none printed" if med[1] is None else f"{med[1] * 1e3:8.0f} ms"
    print(f"  first size line       {sizes}")
    print(f"  start-up done         {med[2] * 1e3:8.0f} ms  (first key handled)")
    print(f"  first frame drawn     {med[3] * 1e3:8.0f} ms  (upper bound: second key handled)")
    print(f"  viewer peak memory    {med[4]:8.1f} MB")


if __name__ == "__main__":
    main()

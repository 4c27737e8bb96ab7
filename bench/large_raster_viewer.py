#!/usr/bin/python3
"""Runs the real viewer on one large raster under a private Xvfb and reports
what it printed, whether it stayed up, and its peak memory (/usr/bin/time -v).

    large_raster_viewer.py <viewer> <raster> <x> <y>

The scene puts the camera over (x, y) on the terrain (pos x y 0), takes one
screenshot (m), prints the camera (space) and quits (Esc). Used by
bench/large_raster.sh.
"""

import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/e2e"))
import harness  # noqa: E402


def main():
    viewer_path, raster, x, y = sys.argv[1:5]
    folder = tempfile.mkdtemp(prefix="vemo-large-")
    os.mkdir(os.path.join(folder, "out"))
    with open(os.path.join(folder, "scene.txt"), "w") as f:
        f.write("out_dir out\npos %s %s 0\nangles 0 -60\ngrid %s 200 180 150\n" % (x, y, os.path.abspath(raster)))
    harness.VIEWER = "/usr/bin/time"
    x_server = harness.Xvfb()
    started = time.time()
    viewer = harness.Viewer(["-v", viewer_path, "scene.txt"], display=x_server.display, cwd=folder)
    try:
        viewer.wait_window(timeout=600)
        # The window opens before the scene is read: wait for the grid's size line.
        viewer.wait_for(r"height: .*\n", timeout=1200)
        print("grid ready after %.1f s" % (time.time() - started))
        viewer.key("m")
        print("camera:", viewer.position())
        print("screenshots:", sorted(os.listdir(os.path.join(folder, "out"))))
        code = viewer.quit(timeout=600)
    finally:
        viewer.kill()
        x_server.stop()
    timing = viewer.process.stderr.read().decode(errors="replace")
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", timing)
    print("exit status %d after %.1f s, peak RSS %s kB" % (code, time.time() - started,
                                                          peak.group(1) if peak else "?"))
    print("console:\n" + viewer.text())


if __name__ == "__main__":
    main()

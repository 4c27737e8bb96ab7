#!/usr/bin/python3
"""The viewer's side of bench/lod_bench.sh: one run of the real viewer on a
private Xvfb, printing `name value` lines.

    lod_bench_viewer.py <vemo-viewer> <folder> <scene> [--fly SECONDS]

open_s:      from the program's start to the end of its first complete frame
             (the frame log's first frame that lacked no tile: all of the
             view at the error asked for).
shot_s:      then key m: seconds until its screenshot (factor 4, every tile
             of the enlarged image) is on disk.
still_ms:    median frame time of 20 redraws of the start view (a key that
             does nothing redraws), from the viewer's frame log
             (VEMO_FRAME_LOG: each frame's time until glFinish returns).
With --fly:  the camera flies a scripted path for SECONDS (forward, a turn by
             dragging, up, on, back down; keys sent at a fixed rate), then:
fly_frames, fly_median_ms, fly_max_ms, fly_max_over_median
peak_rss_mb: the viewer's VmHWM at the end of the run.
"""

import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/e2e"))
import harness  # noqa: E402


def frame_rows(log):
    """(seconds since start, ms, complete) per frame."""
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return [tuple(float(v) for v in line.split()) for line in f if line.strip()]


def frame_times(log, since=0.0):
    return [row[1] for row in frame_rows(log) if row[0] >= since]


def first_complete(log, timeout):
    end = time.time() + timeout
    while time.time() < end:
        done = [row[0] for row in frame_rows(log) if len(row) > 2 and row[2] == 1]
        if done:
            return done[0]
        time.sleep(0.05)
    return float("nan")


def vm_hwm_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def fly(viewer, seconds, log):
    """Keys along a path that leaves the start view: forward, sideways, up and
    down, turning now and then. Paced by the frames: the next key goes once the
    last one's frame is drawn, so keys never pile up behind slow frames and the
    flight covers the same path whatever the frame time."""
    path = ["Up"] * 10 + ["Right"] * 3 + ["Up"] * 10 + ["q"] * 2 + ["Left"] * 3 + ["a"] * 2
    end = time.time() + seconds
    k = 0
    while time.time() < end:
        drawn = len(frame_rows(log))
        if k % 40 == 39:  # a turn: the right mouse button dragged sideways
            viewer.xdotool("mousemove", "500", "500", "mousedown", "3", "mousemove", "560", "500",
                           "mouseup", "3")
        else:
            viewer.xdotool("key", path[k % len(path)])
        k += 1
        wait = time.time() + 30
        while len(frame_rows(log)) <= drawn and time.time() < wait:
            time.sleep(0.005)


def main():
    viewer_path, folder, scene = sys.argv[1:4]
    seconds = float(sys.argv[sys.argv.index("--fly") + 1]) if "--fly" in sys.argv else 0
    out = os.path.join(folder, "out")
    os.makedirs(out, exist_ok=True)
    before = set(os.listdir(out))
    log = tempfile.mktemp(prefix="vemo-frames-")
    os.environ["VEMO_FRAME_LOG"] = log
    harness.VIEWER = os.path.abspath(viewer_path)
    x = harness.Xvfb()
    started = time.time()
    viewer = harness.Viewer([scene], display=x.display, cwd=folder)
    try:
        viewer.wait_window(timeout=600)
        print("open_s %.2f" % first_complete(log, 600))
        asked = time.time()
        viewer.xdotool("key", "m")
        shot = None
        while shot is None and time.time() - started < 1800:
            new = [n for n in os.listdir(out) if n not in before and n.endswith(".png")]
            shot = new[0] if new else None
            time.sleep(0.01)
        print("shot_s %.2f" % (time.time() - asked))
        os.remove(os.path.join(out, shot))
        viewer.position()
        mark = time.time() - started
        # F12 is no key of the viewer's: each press only redraws the same view.
        viewer.xdotool("key", "--delay", "100", *["F12"] * 20)
        viewer.position()
        still = frame_times(log, mark)
        print("still_ms %.1f" % statistics.median(still))
        if seconds:
            mark = time.time() - started
            fly(viewer, seconds, log)
            viewer.position()
            flight = frame_times(log, mark)
            median = statistics.median(flight)
            print("fly_frames %d" % len(flight))
            print("fly_median_ms %.1f" % median)
            print("fly_max_ms %.1f" % max(flight))
            print("fly_max_over_median %.2f" % (max(flight) / median))
        print("peak_rss_mb %.0f" % vm_hwm_mb(viewer.process.pid))
        code = viewer.quit(timeout=600)
        if code:
            print("viewer exit status %d" % code, file=sys.stderr)
    finally:
        viewer.kill()
        x.stop()
        if os.path.exists(log):
            os.remove(log)


if __name__ == "__main__":
    main()

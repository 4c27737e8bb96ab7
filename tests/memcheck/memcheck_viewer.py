"""The real viewer under valgrind memcheck in a private Xvfb: a scene with every
layer kind, a few keys, a drag, a reshape, one screenshot (m), one batch (n)
and Esc. Passes when memcheck reports no error outside the suppressions of
vemo.supp (GL driver, X and GLUT only) and the viewer ends with status 0.

Slow (minutes): registered only with cmake -DVEMO_VALGRIND=ON, label valgrind.
The full memcheck log is kept as memcheck.log in the build's tests folder
(or in $VEMO_MEMCHECK_LOG).
"""

import os
import re
import shutil
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../e2e"))

import harness  # noqa: E402
from fixtures import read_png, write_lines, write_mesh, write_raster  # noqa: E402

X0, Y0 = 500000, 4000000
SLOW = 900  # seconds for anything the viewer does under memcheck


def terrain(width, height, add=0.0):
    return [[10 + 0.1 * i + 0.05 * j + add for i in range(width)] for j in range(height)]


class MemcheckTest(harness.ViewerTest):
    def setUp(self):
        super().setUp()
        self.log = os.environ.get("VEMO_MEMCHECK_LOG", os.path.abspath("memcheck.log"))

    def camera(self, viewer):
        start = len(viewer.text())
        viewer.key("space")
        return viewer.wait_for(r"\(\S+/\S+/\S+\), heading \S+, pitch \S+ \n", timeout=SLOW, start=start)

    def make_scene(self):
        p = self.path
        write_raster(p("dem.tif"), terrain(60, 50), x0=X0, ytop=Y0 + 50, nodata=-9999)
        depth = [[0.5 if (i + j) % 7 else -9999 for i in range(60)] for j in range(50)]
        write_raster(p("depth.tif"), depth, x0=X0, ytop=Y0 + 50, nodata=-9999)
        write_raster(p("u.tif"), [[1.5] * 60] * 50, x0=X0, ytop=Y0 + 50, nodata=-9999)
        write_raster(p("v.tif"), [[-0.5] * 60] * 50, x0=X0, ytop=Y0 + 50, nodata=-9999)
        os.mkdir(p("series"))
        for k, name in enumerate(("d_001.tif", "d_002.tif", "d_003.tif")):
            write_raster(p("series/" + name), [[0.1 * (k + 1)] * 30] * 25, x0=X0 + 10, ytop=Y0 + 40, nodata=-9999)
        nodes = [(X0 + 5 + 10 * i, Y0 + 5 + 10 * j, 13.0 + i) for j in range(4) for i in range(5)]
        triangles = []
        for j in range(3):
            for i in range(4):
                a, b, c, d = j * 5 + i, j * 5 + i + 1, (j + 1) * 5 + i + 1, (j + 1) * 5 + i
                triangles += [(a, b, c), (a, c, d)]
        write_mesh(p("mesh"), nodes, triangles)
        write_lines(p("roads.shp"), [[(X0 + 1, Y0 + 1), (X0 + 30, Y0 + 20), (X0 + 55, Y0 + 45)],
                                     [(X0 + 5, Y0 + 40), (X0 + 40, Y0 + 5)]])
        os.mkdir(p("out"))
        return ("tilesize 80\npos %d %d 40\nangles 20 -50\nout_dir out\n"
                "grid dem.tif 200 180 150\ngrid depth.tif 0 80 255 add\nmesh mesh 255 255 255\n"
                "vector roads.shp 255 0 0\nvector_field dem.tif u.tif v.tif 4 255 255 0\n"
                "tif_dir series 0 80 255 add 0.05\n" % (X0 + 30, Y0 - 10))

    def test_every_layer_kind_keys_screenshot_and_batch(self):
        scene = self.write("scene.txt", self.make_scene())
        harness.VIEWER = shutil.which("valgrind")
        memcheck = ["--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
                    "--errors-for-leak-kinds=definite", "--track-origins=yes", "--num-callers=40",
                    "--gen-suppressions=all", "--error-exitcode=99", "--keep-debuginfo=yes",
                    "--suppressions=" + os.path.join(HERE, "vemo.supp"), "--log-file=" + self.log]
        viewer_path = os.environ.get("VEMO_VIEWER", os.path.join(HERE, "../../build/vemo-viewer"))
        viewer = self.start(*(memcheck + [viewer_path, scene]))
        viewer.wait_window(timeout=SLOW)
        viewer.wait_for(r"height: 50 width: 60 .*\n.*height: 50 width: 60 ", timeout=SLOW)
        self.camera(viewer)
        # Terrain as lit quads (mode 6), depth as lit triangles (5), mesh as
        # lit surface (3), roads as lines only; then background and shading.
        viewer.key("Up", "Left", "q", "plus", *["o"] * 5, "i", *["o"] * 4, "i", "o", "o", "i", "o", "k", "u")
        viewer.xdotool("mousedown", "3")
        viewer.xdotool("mousemove", "--sync", "530", "480")
        viewer.xdotool("mouseup", "3")
        # A small window keeps the 4x screenshot cheap under memcheck (and reshapes).
        viewer.xdotool("windowsize", "--sync", viewer.window, "300", "240")
        self.camera(viewer)
        viewer.key("m", "n")
        self.camera(viewer)
        self.assertEqual(viewer.quit(timeout=SLOW), 0, viewer.text())

        self.assertEqual(read_png(self.path("out/screenshot_0.png")).shape, (960, 1200, 3))
        self.assertEqual(sorted(os.listdir(self.path("out"))),
                         ["screenshot_0.png", "shot_d_001.tif.png", "shot_d_002.tif.png", "shot_d_003.tif.png"])
        with open(self.log) as f:
            report = f.read()
        summary = re.search(r"ERROR SUMMARY: (\d+) errors from (\d+) contexts \(suppressed: (\d+) from (\d+)\)",
                            report)
        self.assertIsNotNone(summary, report[-2000:])
        self.assertEqual(summary.group(1), "0", "memcheck errors, see " + self.log)
        print("\nmemcheck: %s errors, %s suppressed from %s contexts; log %s"
              % (summary.group(1), summary.group(3), summary.group(4), self.log))


if __name__ == "__main__":
    unittest.main()

"""Terrain larger than the memory the programs may take: a 20000 x 20000 Float32
DEM with overviews (1.6 GB of values) drawn with `lod` under an address-space
limit below that size, by the viewer (open, fly, screenshot, quit) and by
vemo-render (a depth series stacked on it)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

from fixtures import read_png
from harness import ViewerTest

HERE = os.path.dirname(os.path.abspath(__file__))
RENDER = os.environ.get("VEMO_RENDER", os.path.join(HERE, "../../build/vemo-render"))
MAKE_DEM = os.path.join(HERE, "../../bench/make_lod_dem.py")
SIDE = 20000
# Address space for each program: below the raster's 1.6 GB of values (a program
# that read it whole could not start), above the ~0.9 GB that Mesa's llvmpipe,
# GDAL and the program reserve before a tile is read (VmPeak of a 500 x 500 scene).
CAP = 1_400_000_000
PRLIMIT = ("/usr/bin/prlimit", "--as=%d" % CAP)
shared = {}


def setUpModule():
    folder = tempfile.mkdtemp(prefix="vemo-lod-large-")
    shared["dir"] = folder
    dem = os.path.join(folder, "dem.tif")
    subprocess.run([sys.executable, MAKE_DEM, "dem", dem, "--size", str(SIDE)], check=True,
                   capture_output=True, timeout=240)
    subprocess.run([sys.executable, MAKE_DEM, "depths", os.path.join(folder, "depths"), "--dem", dem,
                    "--steps", "3", "--size", "1000"], check=True, capture_output=True, timeout=120)
    shared["dem"] = dem
    shared["depths"] = os.path.join(folder, "depths")


def tearDownModule():
    shutil.rmtree(shared.get("dir", ""), ignore_errors=True)


def covered(image):
    """Fraction of pixels that are not the black background."""
    return float((image.max(axis=2) > 0).mean())


class LargeTerrainTest(ViewerTest):

    def test_viewer_opens_flies_and_screenshots_under_the_cap(self):
        os.mkdir(self.path("out"))
        # 8 pixels: a 4x screenshot counts the enlarged image's pixels, so this
        # keeps its tiles near what the window itself draws at 2.
        scene = self.write("scene.txt", "out_dir out\npos 508000 5386000 2500\nangles 30 -50\n"
                           "grid %s 200 180 150\nmode 5\nlod 8\nlod_memory 300\n" % shared["dem"])
        viewer = self.start(scene, wrapper=PRLIMIT)
        viewer.wait_window(timeout=120)
        before = viewer.position()
        viewer.key(*["plus"] * 8, *["Up"] * 4, "Right", "Right", "q")
        after = viewer.position()
        self.assertGreater(after[1] - before[1], 50, "the camera did not fly north-east")
        viewer.key("m")
        viewer.position()  # answered after the screenshot is written
        self.assertEqual(viewer.quit(timeout=120), 0, viewer.text())
        shots = os.listdir(self.path("out"))
        self.assertEqual(shots, ["screenshot_0.png"], viewer.text())
        image = read_png(self.path("out/screenshot_0.png"))
        self.assertEqual(image.shape[:2], (4000, 4000))
        # Looking down at 50 degrees: the ground fills the view, in the grid's brown.
        self.assertGreater(covered(image), 0.9)
        mean = image.reshape(-1, 3).mean(axis=0)
        self.assertGreater(mean[0], mean[2])

    def test_render_draws_a_depth_series_on_it_under_the_cap(self):
        # Over the river, the depth series inside the window around the camera.
        scene = self.write("scene.txt", "pos 510000 5390600 700\nangles 0 -45\ntilesize 1200\n"
                           "grid %s 200 180 150\nmode 5\nlod 8\nlod_memory 120\ntif_dir %s 0 80 255 add 0.01\n"
                           % (shared["dem"], shared["depths"]))
        result = subprocess.run(PRLIMIT + (RENDER, scene, "--out", self.dir, "--mode", "grid=5"),
                                cwd=self.dir, capture_output=True, text=True, timeout=240)
        self.assertEqual(result.returncode, 0, result.stderr)
        frames = sorted(name for name in os.listdir(self.dir) if name.startswith("shot_"))
        self.assertEqual(frames, ["shot_depth_%03d.tif.png" % k for k in range(3)])
        water = []
        for name in frames:
            image = read_png(self.path(name)).astype(int)
            self.assertGreater(covered(image), 0.5, name)
            water.append(int(((image[..., 2] > image[..., 0] + 60)).sum()))
        # The water rises each step: each frame shows more of it than the one before.
        self.assertGreater(water[0], 0)
        self.assertLess(water[0], water[1], result.stderr)
        self.assertLess(water[1], water[2])


if __name__ == "__main__":
    unittest.main()

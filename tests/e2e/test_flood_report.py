"""The user guide's "A flood report" recipe, run as the guide writes it, on the
demo's data at a coarse resolution (make_demo.py --small: the same valley and
scene, 150 x 100 cells, 6 of its 20 hourly steps, from hour 4 when the wave
has entered the valley)."""

import os
import shutil
import subprocess
import tempfile
import unittest

import numpy as np
from osgeo import gdal

from fixtures import read_png
from readme_recipes import recipe_lines

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RENDER = os.path.abspath(os.environ.get("VEMO_RENDER", os.path.join(ROOT, "build/vemo-render")))
STEPS = 6  # of make_demo.py --small


# What a person sees in a frame. Water is drawn with the depth ramp (near
# white to dark blue, lit): bluer than it is red. The terrain is light brown:
# redder than blue. The background is black.
def water(image):
    return image[:, :, 2] - image[:, :, 0] > 12


def terrain(image):
    return image[:, :, 0] - image[:, :, 2] > 12


def background(image):
    return image.max(axis=2) < 8


# Of every frame of the flight: they hold 20 % to 80 % water (a flight that
# looked past the flood, 1 % to 8 %).
WATER_SHARE = 0.10


class FloodReportTest(unittest.TestCase):
    def setUp(self):
        # The recipe runs from demo/data and calls ../../build/vemo-render: a
        # checkout's layout, with the binary under test in it.
        self.root = tempfile.mkdtemp(prefix="vemo-e2e-report-")
        os.makedirs(os.path.join(self.root, "build"))
        os.symlink(RENDER, os.path.join(self.root, "build", "vemo-render"))
        self.data = os.path.join(self.root, "demo", "data")
        subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "scripts", "make_demo.py"), "--small", self.data],
                       check=True, capture_output=True, timeout=120)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def report(self, name):
        return os.path.join(self.data, "report", name)

    def test_the_recipe_runs_as_written_and_gives_a_report(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        script = "set -euo pipefail\n" + "\n".join(recipe_lines("flood report")) + "\n"
        result = subprocess.run(["bash", "-c", script], cwd=self.root, env=env, capture_output=True, text=True,
                                timeout=240)
        self.assertEqual(result.returncode, 0, result.stderr)

        # The overview: the fitted valley spans the frame's width (or height)
        # and touches none of its edges.
        image = read_png(self.report("overview.png")).astype(int)
        coloured = image.max(axis=2) - image.min(axis=2) > 15  # terrain and water, not black or grey panels
        self.assertGreater(coloured.mean(), 0.1)
        ys, xs = np.nonzero(coloured)
        height, width = coloured.shape
        self.assertGreaterEqual(max((xs.max() - xs.min()) / width, (ys.max() - ys.min()) / height), 0.8)
        self.assertFalse(coloured[:, 0].any() or coloured[:, -1].any() or coloured[0].any() or coloured[-1].any())
        # It shows the flood at its greatest: about a third of the valley is
        # water (the first step's channel alone, 1 %).
        self.assertGreater(water(image).sum(), 0.2 * coloured.sum())

        # The flight: three frames per step, as PNGs and in the video.
        frames = sorted(name for name in os.listdir(self.report("frames")) if name.endswith(".png"))
        self.assertEqual(frames, ["frame_%06d.png" % k for k in range(1, 3 * STEPS + 1)])
        self.assertEqual(read_png(os.path.join(self.report("frames"), frames[0])).shape, (540, 960, 3))
        # Every frame looks at the flood: a fair share of it is water, the
        # terrain around it is there, and little of it is background.
        for name in frames:
            image = read_png(os.path.join(self.report("frames"), name)).astype(int)
            with self.subTest(frame=name):
                self.assertGreater(water(image).mean(), WATER_SHARE)
                self.assertGreater(terrain(image).mean(), 0.05)
                self.assertLess(background(image).mean(), 0.05)
        count = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                "stream=nb_read_frames", "-of", "csv=p=0", self.report("flood.mp4")],
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(count.stdout.strip(), str(3 * STEPS), count.stderr)

        # The envelope: wet cells with a depth and an arrival step of the series.
        maximum = gdal.Open(self.report("envelope/envelope_max.tif")).ReadAsArray()
        arrival = gdal.Open(self.report("envelope/envelope_arrival.tif")).ReadAsArray()
        wet = maximum != -9999
        self.assertGreater(wet.sum(), 100)
        self.assertTrue(((maximum[wet] >= 0.05) & (maximum[wet] <= 4.0)).all())
        self.assertTrue(((arrival[wet] >= 1) & (arrival[wet] <= STEPS)).all())
        self.assertTrue((arrival[~wet] == -1).all())


if __name__ == "__main__":
    unittest.main()

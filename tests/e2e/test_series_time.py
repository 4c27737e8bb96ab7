"""Series stepping (keys . , p), the probe (key c at the mouse), the
hydrograph (key h) and the envelope (key e) in the real viewer."""

import csv
import os
import shutil
import unittest

import numpy as np
from osgeo import gdal

from fixtures import read_png, write_raster
from harness import ViewerTest

X0, Y0 = 500000, 4000000
TOP_VIEW = "pos 500040 4000035 30\nangles 0 -80\nout_dir out\n"
# Base grid hidden (mode 0), last grid as lit triangles (mode 5).
MODES = ("o", "o", "o", "o", "o", "o", "i", "o", "o", "o", "o")


class SeriesTimeTest(ViewerTest):
    def setUp(self):
        super().setUp()
        os.mkdir(self.path("out"))

    def flat(self, name, value):
        return write_raster(self.path(name), [[value] * 80] * 80, x0=X0, ytop=Y0 + 80)

    def series_file(self, folder, k):
        """Water over the western 20 k columns, too shallow to draw east of them."""
        rows = [[0.5 + 0.1 * k] * (20 * k) + [0.005] * (80 - 20 * k) for _ in range(80)]
        os.makedirs(self.path(folder), exist_ok=True)
        return write_raster(self.path("%s/s_%d.tif" % (folder, k)), rows, x0=X0, ytop=Y0 + 80, nodata=-9999)

    def screenshot(self, viewer):
        before = set(os.listdir(self.path("out")))
        viewer.key("m")
        viewer.position()  # handled after m: the image is complete
        written = sorted(n for n in set(os.listdir(self.path("out"))) - before if n.startswith("screenshot"))
        self.assertEqual(len(written), 1, written)
        return read_png(self.path("out/" + written[0]))

    def scene(self, folder):
        # A ramp on an "add" series: every path must colour the water by its
        # own depth, not by its stacked height (which is beyond the ramp).
        return ("grid base.tif 255 0 0\ngrid last.tif 0 255 0 add\n"
                "tif_dir %s 0 0 255 add 0.01\nramp depth 0 1.5\n" % folder + TOP_VIEW)

    def test_stepped_frame_equals_the_batch_keys_frame_of_that_file(self):
        # Both scenes have terrain plus one depth grid, so stepping and the
        # batch key both replace the last grid. The batch key leaves the file
        # it rendered last in place; with a folder holding only file 2, the
        # screenshot taken right after it shows exactly the state its shot was
        # drawn from. The same screenshot after stepping to file 2 must match
        # byte for byte; file 3's must not (the comparison can fail).
        self.flat("base.tif", 1.0)
        self.flat("last.tif", 1.0)
        for k in (1, 2, 3):
            self.series_file("series", k)
        self.series_file("single", 2)

        viewer = self.start_scene(self.scene("series"))
        viewer.key(*MODES)
        start = len(viewer.text())
        viewer.key("period", "period", "period", "comma")
        viewer.position()
        log = viewer.text()[start:]
        steps = [line for line in log.splitlines() if line.startswith("step ")]
        self.assertEqual(steps, ["step 1 / 3  s_1.tif", "step 2 / 3  s_2.tif", "step 3 / 3  s_3.tif",
                                 "step 2 / 3  s_2.tif"])
        stepped = self.screenshot(viewer)
        viewer.key("period")
        third = self.screenshot(viewer)
        self.assertEqual(viewer.quit(), 0)

        viewer = self.start_scene(self.scene("single"))
        viewer.key(*MODES)
        viewer.key("n")
        viewer.position()
        self.assertTrue(os.path.exists(self.path("out/shot_s_2.tif.png")))
        batch = self.screenshot(viewer)
        self.assertEqual(viewer.quit(), 0)

        self.assertEqual(stepped.shape, (4000, 4000, 3))
        self.assertTrue(np.array_equal(stepped, batch))
        self.assertFalse(np.array_equal(stepped, third))
        # And the batch shot itself shows what the step shows, at 1/4 the size:
        # blue water over the western half (file 2: 40 of 80 columns).
        shot = read_png(self.path("out/shot_s_2.tif.png")).astype(int)
        self.assertGreater(shot[300:700, 150:450, 2].min(), 60)

    def test_probe_at_the_mouse_prints_the_cells_values_then_hydrograph_and_envelope(self):
        self.flat("base.tif", 0.0)
        values = np.array([[0.5 + 0.0001 * (c + 80 * r) for c in range(80)] for r in range(80)], dtype=np.float32)
        write_raster(self.path("depth.tif"), values, x0=X0, ytop=Y0 + 80, nodata=-9999)
        for k in (1, 2):
            self.series_file("series", k)
        # Nearly straight down (pitch -89.5) over the centre of the cell of
        # column 30, 30 rows north of the south edge: the centre ray meets the
        # water surface (about 0.7 high) 0.256 north of the camera.
        viewer = self.start_scene("grid base.tif 255 0 0\ngrid depth.tif 0 0 255 add\n"
                                  "tif_dir series 0 0 255 add 0.01\nout_dir out\n"
                                  "pos 500030.5 4000030.244 30\nangles 0 -89.5\n")
        viewer.xdotool("mousemove", "--window", viewer.window, "500", "500")
        start = len(viewer.text())
        viewer.key("c")
        match = viewer.wait_for(r"probe x ([-\d.]+) y ([-\d.]+): (.*)\n", start=start)
        x, y = float(match.group(1)), float(match.group(2))
        self.assertAlmostEqual(x, X0 + 30.5, delta=0.05)
        self.assertAlmostEqual(y, Y0 + 30.5, delta=0.1)
        own = values[79 - 30, 30]
        self.assertEqual(match.group(3), "base.tif 0; depth.tif %s stacked %s" % (own, own))

        start = len(viewer.text())
        viewer.key("h")
        said = viewer.wait_for(r"hydrograph of 2 files: (.*)/(hydrograph_(\d+\.\d\d)_(\d+\.\d\d))\.csv, "
                               r"(.*)/hydrograph_\S+\.png\n", start=start)
        stem = said.group(2)
        self.assertAlmostEqual(float(said.group(3)), x, delta=0.0051)
        self.assertAlmostEqual(float(said.group(4)), y, delta=0.0051)
        names = sorted(n for n in os.listdir(self.path("out")) if n.startswith("hydrograph_"))
        self.assertEqual(names, [stem + ".csv", stem + ".png"])
        with open(self.path("out/" + names[0])) as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows, [["file", "step", "value", "stacked_height"],
                                ["s_1.tif", "1", "0.005", "no-data"],     # column 30 dry in file 1
                                ["s_2.tif", "2", "0.7", "0.7"]])

        start = len(viewer.text())
        viewer.key("x")
        viewer.wait_for(r"envelope: maximum over 2 files", start=start)
        for name, expected in (("max", 0.7), ("arrival", 2), ("duration", 1)):
            ds = gdal.Open(self.path("out/envelope_%s.tif" % name))
            self.assertEqual(ds.GetGeoTransform(), (X0, 1, 0, Y0 + 80, 0, -1))
            band = ds.GetRasterBand(1).ReadAsArray()
            self.assertAlmostEqual(float(band[79 - 30, 30]), expected, places=6)
            self.assertEqual(float(band[0, 79]), ds.GetRasterBand(1).GetNoDataValue())  # never wet

        # Play on the timer, faster, through both files; it pauses at the end.
        start = len(viewer.text())
        viewer.key("bracketright", "p")
        viewer.wait_for(r"paused at the last step\n", start=start, timeout=30)
        log = viewer.text()[start:]
        self.assertIn("play rate 4 steps per second\nplaying at 4 steps per second\n", log)
        self.assertEqual([l for l in log.splitlines() if l.startswith("step ")],
                         ["step 1 / 2  s_1.tif", "step 2 / 2  s_2.tif"])
        self.assertEqual(viewer.quit(), 0)


if __name__ == "__main__":
    unittest.main()

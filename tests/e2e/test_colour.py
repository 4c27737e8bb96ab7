"""Colour by value in the real viewer: the legend in screenshots and key l,
refused style lines, wider lines in the screenshots of styled scenes."""

import os
import unittest

from fixtures import read_png, write_raster
from harness import ViewerTest

X0, Y0 = 500000, 4000000
TOP_VIEW = "pos 500040 4000035 30\nangles 0 -80\nout_dir out\n"


class ColourTest(ViewerTest):
    def setUp(self):
        super().setUp()
        os.mkdir(self.path("out"))
        write_raster(self.path("g.tif"), [[1.5] * 80] * 80, x0=X0, ytop=Y0 + 80)

    def screenshot(self, viewer):
        before = set(os.listdir(self.path("out")))
        viewer.key("m")
        viewer.position()
        written = sorted(set(os.listdir(self.path("out"))) - before)
        self.assertEqual(len(written), 1, written)
        return read_png(self.path("out/" + written[0])).astype(int)

    def test_ramp_colours_the_grid_and_the_legend_shows_until_key_l(self):
        viewer = self.start_scene("grid g.tif 255 0 0\nramp viridis 0 3\nlabel Depth [m]\nmode 5\n" + TOP_VIEW)
        image = self.screenshot(viewer)
        r, g, b = image[2000, 2000]
        self.assertGreater(g, r + 50)  # the ramp's middle (blue-green), not the flat red
        self.assertGreater(b, r + 50)
        # The legend's light grey background just inside the top-right corner,
        # 10 pixels in at window scale, 40 at 4 x.
        corner = image[50, 3940]
        self.assertTrue((corner > 200).all() and corner.max() - corner.min() < 10, corner)
        viewer.key("l")
        hidden = self.screenshot(viewer)
        self.assertFalse((hidden[50, 3940] > 200).all(), hidden[50, 3940])
        self.assertTrue((hidden[2000, 2000] == image[2000, 2000]).all())
        self.assertEqual(viewer.quit(), 0)

    def test_refused_style_line_names_its_line_and_keeps_the_flat_colour(self):
        viewer = self.start_scene("grid g.tif 255 0 0\nramp rainbow 0 3\nmode 5\n" + TOP_VIEW)
        viewer.wait_for(r"scene line 2: unknown ramp 'rainbow'")
        image = self.screenshot(viewer)
        r, g, b = image[2000, 2000]
        self.assertGreater(r, 60)
        self.assertLess(max(g, b), 10)
        self.assertFalse((image[50, 3940] > 200).all())  # no legend
        self.assertEqual(viewer.quit(), 0)

    def test_styled_scenes_draw_lines_as_wide_as_the_screenshot_scale(self):
        def red_pixels(scene, keys):
            viewer = self.start_scene(scene)
            viewer.key(*keys)
            image = self.screenshot(viewer)
            self.assertEqual(viewer.quit(), 0)
            return int(((image[:, :, 0] > 100) & (image[:, :, 1] < 50)).sum())

        plain = red_pixels("grid g.tif 255 0 0\n" + TOP_VIEW, ["o"])  # mode 2: row lines
        styled = red_pixels("grid g.tif 255 0 0\nmode 2\n" + TOP_VIEW, [])
        self.assertGreater(plain, 0)
        self.assertGreater(styled, 3 * plain)

    def test_batch_shots_with_a_series_range_share_colours_and_legend(self):
        write_raster(self.path("base.tif"), [[0.0] * 80] * 80, x0=X0, ytop=Y0 + 80)
        os.makedirs(self.path("series"))
        for n, deepest in enumerate((0.1, 1.0, 3.0)):
            depth = [[0.1] * 40 + [deepest] * 40 for _ in range(80)]
            write_raster(self.path("series/d_%d.tif" % n), depth, x0=X0, ytop=Y0 + 80, nodata=-9999)
        viewer = self.start_scene("grid base.tif 255 0 0\nmode 0\ngrid series/d_0.tif 0 0 255 add\nmode 5\n"
                                  "tif_dir series 0 0 255 add\nramp viridis series\nlabel Depth [m]\nmode 5\n"
                                  + TOP_VIEW)
        viewer.key("n")
        viewer.position()
        shots = [read_png(self.path("out/shot_d_%d.tif.png" % n)).astype(int) for n in range(3)]
        self.assertTrue((shots[0][13, 986] > 200).all())  # the legend's background
        for shot in shots[1:]:
            # Shallow west half: one colour in every frame; the legend: the same pixels.
            self.assertLessEqual(abs(shot[300:700, 150:450] - shots[0][300:700, 150:450]).max(), 2)
            self.assertTrue((shot[15:235, 915:985] == shots[0][15:235, 915:985]).all())
        self.assertGreater(abs(shots[2][500, 700] - shots[0][500, 700]).max(), 40)  # the deep half changes
        self.assertEqual(viewer.quit(), 0)

    def test_keys_e_and_E_exaggerate_and_undo(self):
        write_raster(self.path("hill.tif"), [[float((i - 40) ** 2 + (j - 40) ** 2) / 200 for i in range(80)]
                                             for j in range(80)], x0=X0, ytop=Y0 + 80)
        viewer = self.start_scene("grid hill.tif 200 180 150\nmode 5\npos 500040 3999990 40\nangles 0 -30\n"
                                  "out_dir out\n")
        before = self.screenshot(viewer)
        viewer.key("e", "e")
        stretched = self.screenshot(viewer)
        viewer.key("E", "E")
        after = self.screenshot(viewer)
        self.assertGreater((abs(stretched - before).sum(axis=2) > 30).mean(), 0.02)
        self.assertTrue((after == before).all())
        self.assertEqual(viewer.quit(), 0)


if __name__ == "__main__":
    unittest.main()

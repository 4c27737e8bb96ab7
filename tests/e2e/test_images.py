"""Pictures: display modes, background, screenshots (key m) and batch shots (key n)."""

import os
import unittest

import numpy as np

from fixtures import read_png, write_mesh, write_raster
from harness import ViewerTest

X0, Y0 = 500000, 4000000  # projected coordinates far from 0
TOP_VIEW = "pos 500040 4000035 30\nangles 0 -80\nout_dir out\n"


class ImagesTest(ViewerTest):
    def setUp(self):
        super().setUp()
        os.mkdir(self.path("out"))

    def level(self, name, width, height, value=0.0, x0=X0, nodata=None):
        return write_raster(self.path(name), [[value] * width] * height, x0=x0, ytop=Y0 + height,
                            nodata=nodata)

    def screenshot(self, viewer):
        """Presses m and returns the image written, after the key was handled."""
        before = set(os.listdir(self.path("out")))
        viewer.key("m")
        viewer.position()  # handled after m: the image is complete
        written = sorted(set(os.listdir(self.path("out"))) - before)
        self.assertEqual(len(written), 1, written)
        return written[0], read_png(self.path("out/" + written[0]))

    def test_empty_scene_screenshots_number_on_and_show_no_decorations(self):
        for n in range(3):
            self.write("out/screenshot_%d.png" % n, "taken")
        viewer = self.start_scene("out_dir out\n")
        name, image = self.screenshot(viewer)
        self.assertEqual(name, "screenshot_3.png")
        self.assertEqual(image.shape, (4000, 4000, 3))
        self.assertEqual(int(image.max()), 0)  # no axes, no overlay: all black
        viewer.key("k")  # white background
        name, image = self.screenshot(viewer)
        self.assertEqual(name, "screenshot_4.png")
        self.assertEqual(int(image.min()), 255)
        self.assertEqual(viewer.quit(), 0)
        for n in range(3):  # existing files are never overwritten
            with open(self.path("out/screenshot_%d.png" % n)) as f:
                self.assertEqual(f.read(), "taken")

    def test_screenshot_without_out_dir_does_nothing(self):
        viewer = self.start_scene("# no out_dir\n")
        viewer.key("m")
        viewer.position()
        self.assertEqual(os.listdir(self.path("out")), [])
        self.assertEqual(viewer.quit(), 0)

    def test_lit_triangles_of_a_red_grid_are_red(self):
        self.level("g.tif", 80, 80)
        viewer = self.start_scene("grid g.tif 255 0 0\n" + TOP_VIEW)
        viewer.key("o", "o", "o", "o")  # mode 1 -> 5: lit triangles
        _, image = self.screenshot(viewer)
        centre = image[1500:2500, 1500:2500].reshape(-1, 3).astype(int)
        self.assertGreater(centre[:, 0].min(), 60)   # lit, not black
        self.assertLess(centre[:, 1:].max(), 10)     # and only red
        self.assertEqual(viewer.quit(), 0)

    def test_tiles_assemble_without_seam_or_skew_at_odd_window_width(self):
        # Red west half, blue east half; the 1 m gap between their last cell
        # centres is centred under the camera, so it runs straight down the image.
        self.level("west.tif", 40, 80)
        self.level("east.tif", 40, 80, x0=X0 + 40)
        viewer = self.start_scene("grid west.tif 255 0 0\ngrid east.tif 0 0 255\n" + TOP_VIEW)
        viewer.key("o", "o", "o", "o", "i", "o", "o", "o", "o")
        viewer.xdotool("windowsize", "--sync", viewer.window, "999", "1001")
        viewer.position()
        _, image = self.screenshot(viewer)
        self.assertEqual(image.shape, (4004, 3996, 3))
        red = image[:, :, 0] > 60
        blue = image[:, :, 2] > 60
        centres = []
        for row in range(0, 4004, 7):
            red_columns = np.nonzero(red[row])[0]
            blue_columns = np.nonzero(blue[row])[0]
            if len(red_columns) and len(blue_columns):
                centres.append((red_columns.max() + blue_columns.min()) / 2.0)
        self.assertGreater(len(centres), 500)
        self.assertLess(abs(np.median(centres) - 1998), 3)
        self.assertLess(max(abs(c - 1998) for c in centres), 4)
        self.assertEqual(viewer.quit(), 0)

    def test_mesh_wireframe_and_vector_field_show_their_colours(self):
        nodes = [(X0 + 20, Y0 + 30, 0.5), (X0 + 60, Y0 + 30, 0.5), (X0 + 40, Y0 + 55, 0.5)]
        write_mesh(self.path("tri"), nodes, [(0, 1, 2)])
        self.level("base.tif", 80, 80, 0.0, nodata=-9999)
        u = [[0.0] * 80 for _ in range(80)]
        for row in u:
            row[:] = [3.0] * 80
        write_raster(self.path("u.tif"), u, x0=X0, ytop=Y0 + 80, nodata=-9999)
        self.level("v.tif", 80, 80, 0.0, nodata=-9999)
        # A grid sets the window size the arrows are built in; black, it stays unseen.
        viewer = self.start_scene("grid base.tif 0 0 0\nmesh tri 0 255 0\n"
                                  "vector_field base.tif u.tif v.tif 4 255 255 0\n"
                                  + TOP_VIEW.replace("pos 500040 4000035 30", "pos 500040 4000035 35"))
        _, image = self.screenshot(viewer)
        pixels = image.reshape(-1, 3).astype(int)
        green = (pixels[:, 1] > 60) & (pixels[:, 0] < 20) & (pixels[:, 2] < 20)
        yellow = (pixels[:, 0] > 200) & (pixels[:, 1] > 200) & (pixels[:, 2] < 20)
        self.assertGreater(green.sum(), 1000)   # wireframe outline
        self.assertGreater(yellow.sum(), 1000)  # arrows
        self.assertEqual(viewer.quit(), 0)

    def test_batch_shots_render_every_tif_of_the_folder(self):
        self.level("base.tif", 80, 80, 1.0)
        self.level("last.tif", 80, 80, 1.0)
        os.makedirs(self.path("series/x.tif"))
        depth = [[0.5] * 40 + [0.005] * 40 for _ in range(80)]  # east half below the threshold
        write_raster(self.path("series/a.tif"), depth, x0=X0, ytop=Y0 + 80, nodata=-9999)
        write_raster(self.path("series/B.TIF"), depth, x0=X0, ytop=Y0 + 80, nodata=-9999)
        write_raster(self.path("series/c.tiff"), depth, x0=X0, ytop=Y0 + 80, nodata=-9999)
        self.write("series/notes.txt", "not a raster")
        viewer = self.start_scene("grid base.tif 255 0 0\ngrid last.tif 0 255 0\n"
                                  "tif_dir series 0 0 255 add 0.01\n" + TOP_VIEW)
        # Base grid hidden (mode 0), last grid as lit triangles (mode 5).
        viewer.key("o", "o", "o", "o", "o", "o", "i", "o", "o", "o", "o")
        viewer.position()
        start = len(viewer.text())
        viewer.key("n")
        viewer.position()
        log = viewer.text()[start:]
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["shot_a.tif.png", "shot_b.tif.png"])
        for kept, listed in (("a.tif", "a.tif"), ("b.tif", "B.TIF")):
            self.assertIn("%s\nseries/%s\n" % (kept, listed), log)
        for name in ("shot_a.tif.png", "shot_b.tif.png"):
            image = read_png(self.path("out/" + name)).astype(int)
            self.assertEqual(image.shape, (1000, 1000, 3))
            west, east = image[300:700, 150:450], image[300:700, 550:850]
            self.assertGreater(west[:, :, 2].min(), 60)  # wet cells in blue
            self.assertLess(west[:, :, :2].max(), 10)
            self.assertLess(east.max(), 10)  # below the threshold: not drawn, base hidden
        self.assertEqual(viewer.quit(), 0)


if __name__ == "__main__":
    unittest.main()

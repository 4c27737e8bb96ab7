"""Bad input to the whole program: NaN and infinite settings, output folders
that cannot be written, a GeoTIFF folder holding things that are no GeoTIFFs.
The program must keep running, report what the table in
tests/malformed/README.md says, and end with status 0 on Esc."""

import math
import os
import re
import threading
import unittest

import numpy as np

from fixtures import read_png, write_raster
from harness import ViewerTest

X0, Y0 = 500000, 4000000
CAMERA = re.compile(r"\((\S+)/(\S+)/(\S+)\), heading (\S+), pitch (\S+) \n")


def level(path, value=1.0, size=20):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return write_raster(path, [[value] * size] * size, x0=X0, ytop=Y0 + size, nodata=-9999)


class MalformedInputTest(ViewerTest):
    def camera(self, viewer):
        """Presses space; the printed camera as floats (nan and inf included)."""
        start = len(viewer.text())
        viewer.key("space")
        match = viewer.wait_for(CAMERA.pattern, start=start)
        return tuple(float(v) for v in match.groups())

    def drive(self, viewer):
        """Flies, turns, cycles modes and drags: every input path once."""
        viewer.key("Up", "Left", "q", "a", "plus", "o", "o", "o", "o", "i", "k", "u")
        viewer.xdotool("mousedown", "3")  # the pointer stands at (500, 500) since wait_window
        viewer.xdotool("mousemove", "--sync", "540", "470")
        viewer.xdotool("mouseup", "3")

    def test_nan_and_infinite_settings_keep_the_viewer_running(self):
        # (scene lines, camera after start-up as printed: x, y, z, heading,
        # pitch, and whether to take a screenshot too)
        nan = math.nan
        cases = [
            ("pos nan nan nan", (nan, nan, nan, 0, 0), True),
            ("pos inf -inf 0", (math.inf, -math.inf, -1, 0, 0), False),  # empty window: height -1
            ("pos 1e308 -1e308 1e308", (1e308, -1e308, 1e308, 0, 0), False),
            ("pos %d %d 0\nangles nan inf" % (X0 + 10, Y0 + 10), (X0 + 10, Y0 + 10, 1, nan, nan), True),
            ("pos %d %d 0\ntilesize inf" % (X0 + 10, Y0 + 10), (X0 + 10, Y0 + 10, 1, 0, 0), True),
            ("pos %d %d 0\ntilesize -5" % (X0 + 10, Y0 + 10), (X0 + 10, Y0 + 10, -1, 0, 0), False),
            ("pos %d %d 0\ntilesize nan" % (X0 + 10, Y0 + 10), (X0 + 10, Y0 + 10, -1, 0, 0), False),
        ]
        level(self.path("g.tif"))
        os.mkdir(self.path("out"))
        for lines, expected, screenshot in cases:
            with self.subTest(scene=lines):
                viewer = self.start_scene("out_dir out\ngrid g.tif nan inf -inf\n" + lines + "\n")
                try:
                    got = self.camera(viewer)
                    for value, want in zip(got, expected):
                        if math.isnan(want):
                            self.assertTrue(math.isnan(value), got)
                        else:
                            self.assertEqual(value, want, got)
                    self.drive(viewer)
                    if screenshot:
                        before = set(os.listdir(self.path("out")))
                        viewer.key("m")
                        self.camera(viewer)  # handled after m: the image is complete
                        written = sorted(set(os.listdir(self.path("out"))) - before)
                        self.assertEqual(len(written), 1, written)
                        self.assertEqual(read_png(self.path("out/" + written[0])).shape, (4000, 4000, 3))
                    else:
                        self.camera(viewer)
                    self.assertEqual(viewer.quit(), 0)
                finally:
                    viewer.kill()

    def unwritable(self, out_dir, expect_written=False):
        """m and n into out_dir: the message per image, or the images."""
        level(self.path("g.tif"))
        level(self.path("series/a.tif"), 0.5)
        viewer = self.start_scene("grid g.tif 255 0 0\ntif_dir series 0 0 255\nout_dir %s\n" % out_dir)
        self.camera(viewer)
        start = len(viewer.text())
        viewer.key("m", "n")
        self.camera(viewer)
        log = viewer.text()[start:]
        self.assertEqual(viewer.quit(), 0)
        for name in ("screenshot_0.png", "shot_a.tif.png"):
            path = out_dir + "/" + name
            if expect_written:
                self.assertTrue(os.path.isfile(self.path(path)), path)
                self.assertNotIn("could not write image", log)
            else:
                self.assertIn("could not write image %s: " % path, log)
                self.assertFalse(os.path.exists(self.path(path)))

    def test_out_dir_that_does_not_exist(self):
        self.unwritable("missing")

    def test_out_dir_under_a_regular_file(self):
        # Not even root can make a folder or a file below a regular file.
        self.write("plain", "a file, not a folder\n")
        self.unwritable("plain/out")

    def test_out_dir_without_write_permission(self):
        # Root writes into a folder without write bits, so the outcome depends
        # on who runs the test: a probe decides which one to expect.
        os.makedirs(self.path("locked"))
        os.chmod(self.path("locked"), 0o555)
        try:
            try:
                with open(self.path("locked/probe"), "w"):
                    pass
                os.remove(self.path("locked/probe"))
                writable = True
            except OSError:
                writable = False
            self.unwritable("locked", expect_written=writable)
        finally:
            os.chmod(self.path("locked"), 0o755)

    def test_tif_dir_with_a_folder_an_empty_file_and_a_text_file(self):
        level(self.path("g.tif"))
        level(self.path("series/a.tif"), 0.5)
        os.makedirs(self.path("series/x.tif"))
        self.write("series/e.tif", "")
        self.write("series/t.tif", "no raster\n")
        os.mkdir(self.path("out"))
        viewer = self.start_scene("grid g.tif 255 0 0\ntif_dir series 0 0 255 add\nout_dir out\n")
        self.camera(viewer)
        start = len(viewer.text())
        viewer.key("n")
        self.camera(viewer)
        log = viewer.text()[start:]
        # Every file whose name ends in tif gets its shot, an empty one if
        # GDAL cannot read it; the folder named x.tif is no file.
        self.assertEqual(sorted(os.listdir(self.path("out"))),
                         ["shot_a.tif.png", "shot_e.tif.png", "shot_t.tif.png"])
        for bad in ("e.tif", "t.tif"):
            self.assertIn("%s\nseries/%s\nfile series/%s could not be opened by GDAL. Please check filepaths!"
                          % (bad, bad, bad), log)
        self.assertNotIn("x.tif", log)
        for name in os.listdir(self.path("out")):
            self.assertEqual(read_png(self.path("out/" + name)).shape, (1000, 1000, 3))
        # The scene goes on with the last file's grid.
        viewer.key("o", "Up", "m")
        self.camera(viewer)
        self.assertEqual(viewer.quit(), 0)

    def test_tif_dir_that_is_missing_or_a_file_does_nothing(self):
        level(self.path("g.tif"))
        self.write("plain.tif", "a file\n")
        os.mkdir(self.path("out"))
        for folder in ("missing", "plain.tif"):
            with self.subTest(folder=folder):
                viewer = self.start_scene("grid g.tif 1 2 3\ntif_dir %s 1 2 3\nout_dir out\n" % folder)
                try:
                    self.camera(viewer)
                    start = len(viewer.text())
                    viewer.key("n")
                    self.camera(viewer)
                    self.assertEqual(CAMERA.sub("", viewer.text()[start:]), "")
                    self.assertEqual(os.listdir(self.path("out")), [])
                    self.assertEqual(viewer.quit(), 0)
                finally:
                    viewer.kill()

    def test_scene_through_a_pipe(self):
        # vemo-viewer <(make-scene): the scene is a pipe that gives its text
        # once; a second open would wait for a writer that is gone.
        level(self.path("g.tif"))
        fifo = self.path("scene.fifo")
        os.mkfifo(fifo)
        scene = "grid g.tif 255 0 0\npos %d %d 50\n" % (X0 + 10, Y0 + 10)

        def write_scene():
            with open(fifo, "w") as f:  # waits for the viewer to open the pipe
                f.write(scene)

        writer = threading.Thread(target=write_scene, daemon=True)
        writer.start()
        viewer = self.start(fifo)
        viewer.wait_for(r"g\.tif\nheight: 20 width: 20 ", timeout=30)
        viewer.wait_window()
        self.assertEqual(self.camera(viewer)[:3], (X0 + 10, Y0 + 10, 50))
        self.assertEqual(viewer.quit(), 0)
        writer.join(5)

    def test_nan_no_data_series_renders_as_the_minus_9999_series(self):
        # The same depths with NaN and with -9999 as no-data: cells below the
        # threshold, no-data cells and cells beyond the terrain are not drawn
        # in either (NaN cells drew a dark rim).
        size = 40
        write_raster(self.path("dem.tif"), [[1.0 + 0.1 * c for c in range(size)] for _ in range(size)],
                     x0=X0, ytop=Y0 + size, nodata=-9999)
        os.mkdir(self.path("series"))
        for name, nodata in (("a_nan.tif", math.nan), ("b_minus_9999.tif", -9999.0)):
            rows = []
            for r in range(size + 10):  # ten rows south of the terrain
                row = []
                for c in range(size):
                    if c < 12:
                        row.append(0.5)
                    elif c < 24:
                        row.append(0.005)  # below the threshold
                    elif c < 30:
                        row.append(nodata)
                    else:
                        row.append(0.8)
                rows.append(row)
            write_raster(self.path("series/" + name), rows, x0=X0, ytop=Y0 + size, nodata=nodata)
        os.mkdir(self.path("out"))
        viewer = self.start_scene("grid dem.tif 200 180 150\ngrid dem.tif 0 0 255\n"
                                  "tif_dir series 0 80 255 add 0.01\nout_dir out\n"
                                  "pos %d %d 60\nangles 0 -60\n" % (X0 + 20, Y0 - 25))
        viewer.key("i", "o", "o", "o", "o")  # the last grid as lit triangles
        self.camera(viewer)
        viewer.key("n")
        self.camera(viewer)
        self.assertEqual(sorted(os.listdir(self.path("out"))),
                         ["shot_a_nan.tif.png", "shot_b_minus_9999.tif.png"])
        nan_image = read_png(self.path("out/shot_a_nan.tif.png"))
        minus_9999_image = read_png(self.path("out/shot_b_minus_9999.tif.png"))
        water = (minus_9999_image[:, :, 2] > 120) & (minus_9999_image[:, :, 0] < 60)
        self.assertGreater(water.sum(), 1000)  # the depths are drawn
        self.assertEqual(np.abs(nan_image.astype(int) - minus_9999_image.astype(int)).max(), 0)
        self.assertEqual(viewer.quit(), 0)

    def test_batch_without_a_grid_layer_is_refused(self):
        level(self.path("series/a.tif"))
        os.mkdir(self.path("out"))
        viewer = self.start_scene("tif_dir series 1 2 3\nout_dir out\n")
        self.camera(viewer)
        start = len(viewer.text())
        viewer.key("n")
        self.camera(viewer)
        self.assertEqual(CAMERA.sub("", viewer.text()[start:]), "batch shots need a grid layer in the scene\n")
        self.assertEqual(os.listdir(self.path("out")), [])
        self.assertEqual(viewer.quit(), 0)

    def test_batch_names_that_clash_write_one_image_and_say_so(self):
        level(self.path("g.tif"))
        level(self.path("series/Depth.tif"), 0.5)
        level(self.path("series/depth.TIF"), 0.7)
        os.mkdir(self.path("out"))
        viewer = self.start_scene("grid g.tif 255 0 0\ngrid g.tif 0 0 255\ntif_dir series 0 0 255\n"
                                  "out_dir out\n")
        self.camera(viewer)
        start = len(viewer.text())
        viewer.key("n")
        self.camera(viewer)
        log = viewer.text()[start:]
        self.assertEqual(os.listdir(self.path("out")), ["shot_depth.tif.png"])
        self.assertEqual(len(re.findall(r"would write the same image as .*: skipped\n", log)), 1, log)
        self.assertEqual(viewer.quit(), 0)

    def test_mode_after_batch_shots_builds_the_index_set_it_needs(self):
        level(self.path("g.tif"), 0.0, size=40)
        level(self.path("series/a.tif"), 2.0, size=40)
        os.mkdir(self.path("out"))
        viewer = self.start_scene("grid g.tif 255 0 0\ngrid g.tif 0 0 255\ntif_dir series 0 0 255\n"
                                  "out_dir out\npos %d %d 40\nangles 0 -89\n" % (X0 + 20, Y0 + 20))
        viewer.key("i", "n")  # the batch grid is built for points only
        self.camera(viewer)
        viewer.key("o", "o", "o", "o", "m")  # now lit triangles: they must be built
        self.camera(viewer)
        image = read_png(self.path("out/screenshot_0.png"))
        blue = (image[:, :, 2] > 100) & (image[:, :, 0] < 60)
        self.assertGreater(blue.mean(), 0.3)  # a surface, not a few points
        self.assertEqual(viewer.quit(), 0)

    def test_a_full_disk_leaves_no_partial_screenshot(self):
        rows = [[(i * 7 + j * 13) % 50 for i in range(200)] for j in range(200)]
        write_raster(self.path("g.tif"), rows, x0=X0, ytop=Y0 + 200)
        os.mkdir(self.path("out"))
        scene = self.write("scene.txt", "grid g.tif 255 128 0\nout_dir out\npos %d %d 150\nangles 0 -60\n"
                           % (X0 + 100, Y0 + 20))
        # A file size limit stands for the full disk: writes fail with EFBIG.
        viewer = self.start(scene, wrapper=("/usr/bin/prlimit", "--fsize=300000"))
        viewer.wait_window()
        viewer.key("o", "o", "o", "o")
        self.camera(viewer)
        start = len(viewer.text())
        viewer.key("m")
        self.camera(viewer)
        self.assertIn("could not write image out/screenshot_0.png: ", viewer.text()[start:])
        self.assertEqual(os.listdir(self.path("out")), [])  # neither the image nor a temporary
        self.assertEqual(viewer.quit(), 0)

    def test_a_memory_cap_ends_in_messages_not_a_signal(self):
        # 30 grids of 36 MB each under a 1.2 GB address-space cap: those that
        # do not fit are left empty with a line; the viewer runs on and quits.
        rows = np.full((3000, 3000), 5.0)
        write_raster(self.path("big.tif"), rows, x0=X0, ytop=Y0 + 3000)
        scene = self.write("scene.txt", "grid big.tif 255 0 0\n" * 30 + "pos %d %d 200\n" % (X0 + 100, Y0 + 100))
        viewer = self.start(scene, wrapper=("/usr/bin/prlimit", "--as=1200000000"))
        viewer.wait_window(timeout=120)
        self.camera(viewer)
        self.assertIn("MB available: left empty", viewer.text())
        self.assertEqual(viewer.quit(), 0)


if __name__ == "__main__":
    unittest.main()

"""vemo-render: a series drawn with no X server, against the viewer's n key."""

import os
import pty
import signal
import subprocess
import time
import unittest

import numpy as np

from fixtures import read_png, write_mesh, write_raster
from harness import RENDER, ViewerTest, no_display_env

X0, Y0 = 500000, 4000000


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class RenderCase(ViewerTest):
    """A small flood scene and its series; no tests of its own."""

    def setUp(self):
        super().setUp()
        os.mkdir(self.path("out"))
        os.mkdir(self.path("series"))
        hill = [[20 + 10 * np.sin(i / 6.0) * np.cos(j / 9.0) for i in range(60)] for j in range(50)]
        write_raster(self.path("dem.tif"), hill, x0=X0, ytop=Y0 + 50)
        for step in range(1, 4):
            depth = [[0.5 * step if (i + j) % 17 < 4 * step else -9999 for i in range(60)] for j in range(50)]
            write_raster(self.path("series/depth_%d.tif" % step), depth, x0=X0, ytop=Y0 + 50, nodata=-9999)
        write_mesh(self.path("m"), [(X0 + 5, Y0 + 5, 35), (X0 + 30, Y0 + 8, 36), (X0 + 15, Y0 + 30, 38)],
                   [(0, 1, 2)])
        self.scene = ("grid dem.tif 200 180 150\ngrid series/depth_1.tif 0 80 255 add\nmesh m 255 255 255\n"
                      "tif_dir series 0 80 255 add 0.01\nout_dir out\npos 500030 3999990 70\nangles 0 -45\n")
        self.write("scene.txt", self.scene)

    def viewer_shots(self):
        """The n key's images of the scene, by name."""
        viewer = self.start_scene(self.scene)
        viewer.key("n")
        viewer.wait_for(r"depth_3\.tif\n")
        viewer.position()  # handled after n: every image is written
        self.assertEqual(viewer.quit(), 0)
        return {name: read_png(self.path("out/" + name)) for name in os.listdir(self.path("out"))}

    def series_variant(self, folder, files):
        """A scene whose tif_dir is folder, holding copies of the series' files under new names."""
        os.mkdir(self.path(folder))
        for name, step in files:
            with open(self.path("series/depth_%d.tif" % step), "rb") as source:
                data = source.read()
            with open(self.path(folder + "/" + name), "wb") as copy:
                copy.write(data)
        scene = folder + ".txt"
        self.write(scene, self.scene.replace("tif_dir series", "tif_dir " + folder))
        return scene


class RenderTest(RenderCase):
    def test_frames_equal_the_n_key_with_no_x_server(self):
        viewer = self.viewer_shots()
        self.assertEqual(sorted(viewer), ["shot_depth_%d.tif.png" % k for k in (1, 2, 3)])
        os.mkdir(self.path("headless"))
        result = self.render("scene.txt", "--out", "headless")
        self.assertEqual(result.returncode, 0, result.stderr)
        for name, expected in viewer.items():
            frame = read_png(self.path("headless/" + name))
            self.assertEqual(frame.shape, (1000, 1000, 3))
            difference = np.abs(frame.astype(int) - expected.astype(int))
            self.assertLessEqual(int(difference.max()), 1, name)
            self.assertGreater(int(frame.max()), 100)  # the scene is in it

    def test_parts_make_the_whole_run_and_a_lossless_video_has_every_frame(self):
        for part in ("1/2", "2/2"):
            result = self.render("scene.txt", "--part", part, "--quiet")
            self.assertEqual(result.returncode, 0, result.stderr)
        parts = {name: read_bytes(self.path("out/" + name)) for name in os.listdir(self.path("out"))}
        os.mkdir(self.path("whole"))
        result = self.render("scene.txt", "--out", "whole", "--video", "whole/run.mkv", "--size", "200x150")
        self.assertEqual(result.returncode, 0, result.stderr)
        result = self.render("scene.txt", "--out", "whole")
        whole = {name: read_bytes(self.path("whole/" + name))
                 for name in os.listdir(self.path("whole")) if name.endswith(".png")}
        self.assertEqual(sorted(parts), sorted(whole))
        for name in whole:
            self.assertEqual(parts[name], whole[name], name)

        count = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0",
                                self.path("whole/run.mkv")], capture_output=True, text=True, timeout=60)
        self.assertEqual(count.stdout.strip(), "3")
        os.mkdir(self.path("frames"))
        subprocess.run(["ffmpeg", "-v", "error", "-i", self.path("whole/run.mkv"),
                        self.path("frames/%d.png")], check=True, timeout=60)
        small = self.render("scene.txt", "--out", "frames", "--size", "200x150")
        self.assertEqual(small.returncode, 0, small.stderr)
        for k in (1, 2, 3):
            decoded = read_png(self.path("frames/%d.png" % k))
            self.assertTrue(np.array_equal(decoded, read_png(self.path("frames/shot_depth_%d.tif.png" % k))))

    def test_add_threshold_leaves_dry_cells_of_a_depth_raster_undrawn(self):
        # Water 1 m deep in the western half, 0 (dry, as many simulators
        # write it) in the eastern half, on a level terrain seen from above.
        write_raster(self.path("level.tif"), [[10.0] * 20] * 20, x0=X0, ytop=Y0 + 20)
        write_raster(self.path("wet_west.tif"), [[1.0 if i < 10 else 0.0 for i in range(20)]] * 20,
                     x0=X0, ytop=Y0 + 20)
        west, east = {}, {}
        for add in ("add 0.01", "add"):
            folder = "still_" + add.replace(" ", "_")
            os.mkdir(self.path(folder))
            self.write("still.txt", "grid level.tif 200 180 150\nmode 5\ngrid wet_west.tif 0 0 255 %s\nmode 5\n"
                       "out_dir %s\npos %d %d 40\nangles 0 -89.5\n" % (add, folder, X0 + 10, Y0 + 10))
            result = self.render("still.txt", "--still", "--factor", "1", "--size", "200x200")
            self.assertEqual(result.returncode, 0, result.stderr)
            image = read_png(self.path(folder + "/screenshot_0.png")).astype(int)
            west[add], east[add] = image[100, 70], image[100, 130]
        for add in ("add 0.01", "add"):
            self.assertGreater(west[add][2], west[add][0] + 100, add)  # water
        self.assertGreater(east["add 0.01"][0], east["add 0.01"][2], "dry cells drawn as water")  # terrain
        self.assertGreater(east["add"][2], east["add"][0] + 100)  # without a threshold 0 is a depth

    def test_progress_is_a_bar_on_a_terminal_and_lines_in_a_pipe(self):
        piped = self.render("scene.txt")
        self.assertIn("1/3 depth_1.tif\n", piped.stderr)
        self.assertIn("3/3 depth_3.tif\n", piped.stderr)
        self.assertEqual(self.render("scene.txt", "--quiet").stderr, "")

        main, terminal = pty.openpty()
        process = subprocess.Popen([RENDER, "scene.txt"], cwd=self.dir, env=no_display_env(),
                                   stdout=subprocess.DEVNULL, stderr=terminal)
        os.close(terminal)
        seen = b""
        while True:
            try:
                chunk = os.read(main, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        os.close(main)
        self.assertEqual(process.wait(60), 0)
        self.assertIn(b"\r", seen)
        self.assertIn(b"3/3", seen)
        self.assertNotIn(b"1/3 depth_1.tif\n", seen)

    def test_reading_notes_only_with_verbose_and_a_summary_ends_the_run(self):
        plain = self.render("scene.txt", "--part", "2/3")
        self.assertEqual(plain.returncode, 0, plain.stderr)
        self.assertEqual(plain.stdout, "")
        self.assertEqual(plain.stderr.splitlines()[0], "1/1 depth_2.tif")
        self.assertRegex(plain.stderr.splitlines()[1], r"^vemo-render: 1 file, \d+\.\d s, 0 failures$")
        self.assertEqual(len(plain.stderr.splitlines()), 2)
        verbose = self.render("scene.txt", "--part", "2/3", "--verbose")
        self.assertEqual(verbose.stdout, "")
        for note in ("dem.tif\n", "series/depth_2.tif\n", "height: 50 width: 60 xll: "):
            self.assertIn(note, verbose.stderr)
        self.assertEqual(self.render("scene.txt", "--part", "2/3", "--quiet").stderr, "")
        empty = self.render("scene.txt", "--part", "1/4")
        self.assertEqual(empty.returncode, 0, empty.stderr)
        self.assertEqual(empty.stderr.splitlines()[0], "vemo-render: part 1/4: no files")

    def test_parts_share_one_series_range_and_count_steps_over_the_whole_series(self):
        # Digitless names: the label's number is the file's step in the whole series.
        ramp = self.scene.replace("tif_dir series 0 80 255 add 0.01\n",
                                  "tif_dir steps 0 80 255 add 0.01\nramp viridis series\n")
        os.mkdir(self.path("steps"))
        for name, step in (("first.tif", 1), ("second.tif", 2), ("third.tif", 3)):
            with open(self.path("series/depth_%d.tif" % step), "rb") as source:
                with open(self.path("steps/" + name), "wb") as copy:
                    copy.write(source.read())
        self.write("ramp.txt", ramp)
        small = ["--size", "200x150", "--label", "number"]
        printed = self.render("ramp.txt", "--series-range")
        self.assertEqual((printed.returncode, printed.stdout), (0, "0.5,1.5\n"), printed.stderr)
        self.assertEqual(os.listdir(self.path("out")), [])
        whole = self.render("ramp.txt", "--out", "whole", "--quiet", *small)
        self.assertEqual(whole.returncode, 0, whole.stderr)
        # A damaged file in part 3: a part that read the series for its range would say so.
        with open(self.path("steps/third.tif"), "r+b") as f:
            f.truncate(os.path.getsize(self.path("steps/third.tif")) * 2 // 3)
        for part in ("1/3", "2/3"):
            result = self.render("ramp.txt", "--out", "parts", "--quiet", "--range", "0.5,1.5", "--part", part,
                                 *small)
            self.assertEqual((result.returncode, result.stderr), (0, ""), part)
        self.assertEqual(sorted(os.listdir(self.path("parts"))), ["shot_first.tif.png", "shot_second.tif.png"])
        for name in os.listdir(self.path("parts")):
            self.assertEqual(read_bytes(self.path("parts/" + name)), read_bytes(self.path("whole/" + name)), name)
        unshared = self.render("ramp.txt", "--out", "parts", "--quiet", "--part", "1/3", *small)
        self.assertIn("series range: steps/third.tif skipped", unshared.stderr)
        # A product alone colours nothing: no range pass either.
        envelope = self.render("ramp.txt", "--quiet", "--envelope", "envelope")
        self.assertNotIn("series range:", envelope.stdout + envelope.stderr)

    def test_probe_csv_and_envelope_without_a_display(self):
        # The north-west cell is wet in every file: 0.5, 1.0, 1.5 m.
        result = self.render("scene.txt", "--quiet", "--probe", "%r,%r" % (X0 + 0.5, Y0 + 49.5),
                             "--csv", "out/gauge.csv", "--envelope", "out/envelope")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("probe x 500000.500 y 4000049.500: dem.tif 20; series/depth_1.tif 0.5 stacked 20.5",
                      result.stdout)
        with open(self.path("out/gauge.csv")) as f:
            rows = [line.split(",") for line in f.read().splitlines()]
        self.assertEqual(rows[0], ["file", "step", "value", "stacked_height"])
        self.assertEqual([(r[0], r[1], float(r[2])) for r in rows[1:]],
                         [("depth_%d.tif" % k, str(k), 0.5 * k) for k in (1, 2, 3)])
        from osgeo import gdal
        maximum = gdal.Open(self.path("out/envelope/envelope_max.tif"))
        self.assertEqual(maximum.GetGeoTransform(), (X0, 1.0, 0.0, Y0 + 50, 0.0, -1.0))
        self.assertAlmostEqual(float(maximum.ReadAsArray()[0, 0]), 1.5)
        arrival = gdal.Open(self.path("out/envelope/envelope_arrival.tif")).ReadAsArray()
        self.assertEqual(int(arrival[0, 0]), 1)
        # The products alone draw nothing; --frames adds the frames.
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["envelope", "gauge.csv"])
        result = self.render("scene.txt", "--quiet", "--envelope", "out/envelope", "--frames")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(n for n in os.listdir(self.path("out")) if n.startswith("shot_")),
                         ["shot_depth_%d.tif.png" % k for k in (1, 2, 3)])

    def test_a_killed_run_leaves_no_partial_image(self):
        for step in range(4, 40):
            depth = [[0.1 * step] * 60 for _ in range(50)]
            write_raster(self.path("series/depth_%d.tif" % step), depth, x0=X0, ytop=Y0 + 50)
        process = subprocess.Popen([RENDER, "scene.txt", "--factor", "2", "--quiet"], cwd=self.dir,
                                   env=no_display_env(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        deadline = time.time() + 120
        while time.time() < deadline and len(os.listdir(self.path("out"))) < 3:
            time.sleep(0.02)
        process.send_signal(signal.SIGKILL)
        process.wait()
        finished = [n for n in os.listdir(self.path("out")) if n.startswith("shot_")]
        self.assertTrue(finished)
        self.assertLess(len(finished), 39)
        for name in finished:  # every image under its final name is whole
            self.assertEqual(read_png(self.path("out/" + name)).shape, (2000, 2000, 3), name)


if __name__ == "__main__":
    unittest.main()

"""A view that finds the data: vemo-render --view fit, --pos, --angles, --still FILE; viewer keys f and v."""

import os
import re
import subprocess
import sys
import unittest

import numpy as np

from fixtures import read_png, write_raster
from harness import ViewerTest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../support"))
import make_mesh_results  # noqa: E402

X0, Y0 = 500000, 4000000


def hills(rows, cols):
    return [[20 + 5 * np.sin(i / 4.0) * np.cos(j / 5.0) for i in range(cols)] for j in range(rows)]


def ring(rows, cols, width=3):
    """A thin red layer on the outermost cells, no-data inside: the domain's border."""
    return [[0.2 if min(i, j, cols - 1 - i, rows - 1 - j) < width else -9999 for i in range(cols)]
            for j in range(rows)]


class ViewFitCase(ViewerTest):
    def domain(self, rows, cols, cell):
        write_raster(self.path("dem.tif"), hills(rows, cols), x0=X0, ytop=Y0 + rows * cell, cell=cell)
        write_raster(self.path("ring.tif"), ring(rows, cols), x0=X0, ytop=Y0 + rows * cell, cell=cell,
                     nodata=-9999)


class RenderViewTest(ViewFitCase):
    def test_a_fitted_still_fills_the_frame_and_cuts_nothing(self):
        # Three shapes; the wide one is 30 km across, beyond the usual far plane.
        for name, rows, cols, cell in (("wide", 60, 150, 200.0), ("tall", 90, 30, 5.0), ("square", 50, 50, 2.0)):
            with self.subTest(name):
                self.domain(rows, cols, cell)
                self.write("fit.txt", "grid dem.tif 200 180 150\nmode 5\ngrid ring.tif 255 0 0 add 0\nmode 5\n")
                result = self.render("fit.txt", "--view", "fit", "--still", name + ".png", "--factor", "1",
                                     "--size", "400x300")
                self.assertEqual(result.returncode, 0, result.stderr)
                image = read_png(self.path(name + ".png")).astype(int)
                drawn = image.sum(axis=2) > 0
                red = (image[:, :, 0] > 2 * image[:, :, 1] + 20) & (image[:, :, 0] > 2 * image[:, :, 2] + 20)
                # Nothing reaches the frame's border: no part is outside.
                self.assertFalse(drawn[0].any() or drawn[-1].any() or drawn[:, 0].any() or drawn[:, -1].any())
                ys, xs = np.nonzero(drawn)
                height, width = drawn.shape
                fills_width = xs.min() <= 0.2 * width and xs.max() >= 0.8 * width
                fills_height = ys.min() <= 0.2 * height and ys.max() >= 0.8 * height
                self.assertTrue(fills_width or fills_height, (xs.min(), xs.max(), ys.min(), ys.max()))
                # The outermost pixels on every side show the border cells: the
                # domain ends there, not at a clipping plane.
                sides = {"top": (drawn[ys.min():ys.min() + 3], red[ys.min():ys.min() + 3]),
                         "bottom": (drawn[ys.max() - 2:ys.max() + 1], red[ys.max() - 2:ys.max() + 1]),
                         "left": (drawn[:, xs.min():xs.min() + 3], red[:, xs.min():xs.min() + 3]),
                         "right": (drawn[:, xs.max() - 2:xs.max() + 1], red[:, xs.max() - 2:xs.max() + 1])}
                for side, (d, r) in sides.items():
                    self.assertGreater(r.sum(), 0.2 * d.sum(), side)

    def test_a_fit_centres_the_domain_and_fills_the_frame_at_any_angles(self):
        # 3 km east-west, 1.2 km north-south; straight down the heading is up.
        self.domain(60, 150, 20.0)
        self.write("fit.txt", "grid dem.tif 200 180 150\nmode 5\ngrid ring.tif 255 0 0 add 0\nmode 5\n")
        for heading, pitch in ((0, -45), (0, -20), (120, -30), (200, -60), (0, -90), (90, -90), (30, -90)):
            with self.subTest(heading=heading, pitch=pitch):
                name = "fit_%d_%d.png" % (heading, -pitch)
                result = self.render("fit.txt", "--view", "fit", "--angles", "%d,%d" % (heading, pitch), "--still",
                                     name, "--factor", "1", "--size", "400x300")
                self.assertEqual(result.returncode, 0, result.stderr)
                drawn = read_png(self.path(name)).astype(int).sum(axis=2) > 0
                ys, xs = np.nonzero(drawn)
                height, width = drawn.shape
                # The drawn domain's box is centred both ways...
                self.assertAlmostEqual((xs.min() + xs.max()) / 2 / width, 0.5, delta=0.03)
                self.assertAlmostEqual((ys.min() + ys.max()) / 2 / height, 0.5, delta=0.03)
                # ...and fills the frame on its limiting axis.
                share = max((xs.max() - xs.min() + 1) / width, (ys.max() - ys.min() + 1) / height)
                self.assertGreater(share, 0.9)
                if pitch == -90 and heading in (0, 90):
                    # North up at heading 0: the long east-west side lies across.
                    wide = xs.max() - xs.min() > ys.max() - ys.min()
                    self.assertEqual(wide, heading == 0)

    def test_the_readme_oblique_overview_keeps_its_legends_off_the_terrain(self):
        # The documented overview seen from the south-south-west, on the demo's
        # valley, at frame sizes whose free corners are narrower than the
        # legend, and with the legends in another corner: no pixel of the
        # domain lies under a legend, and the domain still fills much of the
        # frame.
        subprocess.run(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "../../scripts/make_demo.py"),
                        self.dir], check=True, capture_output=True, timeout=120)
        with open(self.path("scene.txt")) as scene:
            lines = scene.read().splitlines()
        # The same scene without ramps draws no legend: seen from the pose the
        # fit chose, it shows which pixels the domain takes.
        self.write("plain.txt", "\n".join(l for l in lines if not l.startswith(("ramp", "label"))) + "\n")
        for size, corner in (("1000x1000", "top-right"), ("1280x720", "top-right"), ("800x600", "top-right"),
                             ("1280x720", "bottom-left")):
            with self.subTest(size=size, corner=corner):
                frame = ["--size", size, "--factor", "1"]
                legend = [] if corner == "top-right" else ["--legend", corner]
                fitted = self.render("scene.txt", "--view", "fit", "--angles", "30,-35", "--still", "scene.png",
                                     "--verbose", *frame, *legend)
                self.assertEqual(fitted.returncode, 0, fitted.stderr)
                pose = re.search(r"^pos (\S+) (\S+) (\S+)\nangles (\S+) (\S+)\n", fitted.stderr, re.M)
                self.assertIsNotNone(pose, fitted.stderr)
                result = self.render("plain.txt", "--pos", ",".join(pose.group(1, 2, 3)), "--angles",
                                     ",".join(pose.group(4, 5)), "--still", "plain.png", *frame)
                self.assertEqual(result.returncode, 0, result.stderr)
                shown = read_png(self.path("scene.png")).astype(int)
                plain = read_png(self.path("plain.png")).astype(int)
                width = plain.shape[1]
                # The legends' panels: the pixels of their grey (235) on their
                # corner's side that only the frame with ramps has, one box
                # for each run of rows (legends stack).
                panel = (np.abs(shown - plain).sum(axis=2) > 0) & (np.abs(shown - 235).max(axis=2) == 0)
                if corner.endswith("right"):
                    panel[:, :width // 2] = False
                else:
                    panel[:, width // 2:] = False
                self.assertGreater(int(panel.sum()), 2000)
                terrain = plain.sum(axis=2) > 0
                self.assertGreater(int(terrain.sum()), 0.1 * terrain.size)
                panel_rows = np.nonzero(panel.any(axis=1))[0]
                for run in np.split(panel_rows, np.nonzero(np.diff(panel_rows) > 1)[0] + 1):
                    xs = np.nonzero(panel[run[0]:run[-1] + 1].any(axis=0))[0]
                    under = terrain[run[0]:run[-1] + 1, xs.min():xs.max() + 1]
                    self.assertEqual(int(under.sum()), 0, (size, corner, run[0], run[-1], xs.min(), xs.max()))

    def test_the_fitted_pose_printed_with_verbose_gives_the_same_frame(self):
        # A window of 60 m over an 80 m domain: where the window is built matters.
        self.domain(30, 80, 1.0)
        self.write("fit.txt", "grid dem.tif 200 180 150\nmode 5\ngrid ring.tif 255 0 0 add 0\nmode 5\ntilesize 60\n")
        for angles in ("20,-40", "0,-90", "250,-15"):
            with self.subTest(angles=angles):
                fitted = self.render("fit.txt", "--view", "fit", "--angles", angles, "--still", "fitted.png",
                                     "--factor", "1", "--size", "300x200", "--verbose")
                self.assertEqual(fitted.returncode, 0, fitted.stderr)
                match = re.search(r"^pos (\S+) (\S+) (\S+)\nangles (\S+) (\S+)\n", fitted.stderr, re.M)
                self.assertIsNotNone(match, fitted.stderr)
                pasted = self.render("fit.txt", "--pos", ",".join(match.group(1, 2, 3)), "--angles",
                                     ",".join(match.group(4, 5)), "--still", "pasted.png", "--factor", "1",
                                     "--size", "300x200")
                self.assertEqual(pasted.returncode, 0, pasted.stderr)
                first, second = read_png(self.path("fitted.png")), read_png(self.path("pasted.png"))
                self.assertGreater(int(first.max()), 100)
                self.assertTrue(np.array_equal(first, second))

    def test_a_pitch_past_straight_up_or_down_is_refused(self):
        self.domain(30, 40, 1.0)
        self.write("s.txt", "grid dem.tif 200 180 150\nangles 10 95\n")
        result = self.render("s.txt", "--view", "fit", "--angles", "0,95", "--still", "x.png")
        self.assertEqual(result.returncode, 2)
        self.assertIn("--angles: '0,95' has a pitch outside -90..90", result.stderr)
        result = self.render("s.txt", "--view", "fit", "--still", "x.png")
        self.assertIn("vemo-render: scene line 2: pitch 95 is outside -90..90, which turns the view upside down: "
                      "line ignored", result.stderr)

    def test_fit_wet_frames_the_cells_ever_above_the_threshold(self):
        self.domain(40, 40, 10.0)
        os.mkdir(self.path("series"))
        for step, (i0, j0) in enumerate(((5, 30), (12, 25)), 1):
            depth = [[1.0 if i0 <= i < i0 + 4 and j0 <= j < j0 + 4 else 0.0 for i in range(40)] for j in range(40)]
            write_raster(self.path("series/depth_%d.tif" % step), depth, x0=X0, ytop=Y0 + 400, cell=10.0)
        self.write("wet.txt", "grid dem.tif 200 180 150\nmode 5\ntif_dir series 0 0 255 add 0.01\nmode 5\n")
        os.mkdir(self.path("out"))
        result = self.render("wet.txt", "--view", "fit=wet", "--out", "out", "--size", "300x300")
        self.assertEqual(result.returncode, 0, result.stderr)
        # The wet cells of both files (x 5..15, rows 25..33 from the north)
        # make up the frame's width or height; blue is water.
        union = None
        for step in (1, 2):
            image = read_png(self.path("out/shot_depth_%d.tif.png" % step)).astype(int)
            blue = (image[:, :, 2] > image[:, :, 0] + 60)
            union = blue if union is None else union | blue
        ys, xs = np.nonzero(union)
        self.assertTrue(xs.max() - xs.min() >= 0.6 * 300 or ys.max() - ys.min() >= 0.6 * 300,
                        (xs.min(), xs.max(), ys.min(), ys.max()))
        dry = self.write("dry.txt", "grid dem.tif 200 180 150\ntif_dir series 0 0 255 add 5\n")
        result = self.render(dry, "--view", "fit=wet", "--out", "out")
        self.assertEqual(result.returncode, 1)
        self.assertIn("vemo-render: --view: no cell of series is ever above its threshold 5: nothing to fit",
                      result.stderr)

    def test_fit_and_fit_wet_frame_mesh_results(self):
        # A 100 x 50 m mesh and nothing else; its water deeper than 4.5 m
        # only west of x = 35 (at the last step).
        make_mesh_results.sloped_bed(self.path("sloped.nc"))
        self.write("mesh.txt", "mesh_result sloped.nc elevation 150 140 120\nmode 3\n"
                               "mesh_result sloped.nc depth 0 80 255 4.5\n")
        result = self.render("mesh.txt", "--view", "fit", "--still", "fit.png", "--factor", "1", "--size", "400x300")
        self.assertEqual(result.returncode, 0, result.stderr)
        drawn = read_png(self.path("fit.png")).astype(int).sum(axis=2) > 0
        self.assertFalse(drawn[0].any() or drawn[-1].any() or drawn[:, 0].any() or drawn[:, -1].any())
        ys, xs = np.nonzero(drawn)
        self.assertTrue(xs.max() - xs.min() >= 0.6 * 400 or ys.max() - ys.min() >= 0.6 * 300,
                        (xs.min(), xs.max(), ys.min(), ys.max()))

        os.mkdir(self.path("out"))
        result = self.render("mesh.txt", "--view", "fit=wet", "--out", "out", "--size", "300x300")
        self.assertEqual(result.returncode, 0, result.stderr)
        union = None
        for step in (1, 2, 3):
            image = read_png(self.path("out/shot_sloped.nc_%d.png" % step)).astype(int)
            blue = image[:, :, 2] > image[:, :, 0] + 60
            union = blue if union is None else union | blue
        ys, xs = np.nonzero(union)
        self.assertTrue(xs.max() - xs.min() >= 0.6 * 300 or ys.max() - ys.min() >= 0.6 * 300,
                        (xs.min(), xs.max(), ys.min(), ys.max()))
        self.write("dry.txt", "mesh_result sloped.nc depth 0 80 255 9\n")
        result = self.render("dry.txt", "--view", "fit=wet", "--out", "out")
        self.assertEqual(result.returncode, 1)
        self.assertIn("vemo-render: --view: no node or face of sloped.nc is ever deeper than its threshold 9: "
                      "nothing to fit", result.stderr)

    def test_pos_and_angles_options_equal_the_scene_lines(self):
        self.domain(30, 40, 1.0)
        base = "grid dem.tif 200 180 150\nmode 5\n"
        cases = [
            ("pos 500020 3999990 40\nangles 15 -35\n", "", ["--pos", "500020,3999990,40", "--angles", "15,-35"]),
            ("pos 500020 3999990 0\nangles 0 -20\n", "", ["--pos", "500020,3999990,0", "--angles", "0,-20"]),
            # The options win over the scene's own lines.
            ("pos 500010 4000045 30\nangles 200 -30\n", "pos 1 2 3\nangles 9 9\n",
             ["--pos=500010,4000045,30", "--angles=200,-30"]),
        ]
        for k, (lines, own, options) in enumerate(cases):
            with self.subTest(lines):
                self.write("lines.txt", base + lines)
                self.write("options.txt", base + own)
                a = self.render("lines.txt", "--still", "lines_%d.png" % k, "--factor", "1", "--size", "200x150")
                b = self.render("options.txt", "--still", "options_%d.png" % k, "--factor", "1", "--size",
                                "200x150", *options)
                self.assertEqual(a.returncode, 0, a.stderr)
                self.assertEqual(b.returncode, 0, b.stderr)
                first, second = read_png(self.path("lines_%d.png" % k)), read_png(self.path("options_%d.png" % k))
                self.assertGreater(int(first.max()), 100)
                self.assertTrue(np.array_equal(first, second))


class ViewerViewKeysTest(ViewFitCase):
    def screenshot(self, viewer):
        viewer.key("m")
        viewer.position()  # handled after m: the image is written
        return read_png(self.path("out/screenshot_0.png")).astype(int)

    def assertSameFrame(self, a, b):
        self.assertEqual(a.shape, b.shape)
        differs = (np.abs(a - b).max(axis=2) > 40).mean()
        self.assertLess(differs, 0.005)

    def test_key_v_writes_lines_that_pasted_into_the_scene_give_the_same_frame(self):
        self.domain(30, 40, 1.0)
        os.mkdir(self.path("out"))
        scene = "grid dem.tif 200 180 150\nmode 5\nout_dir out\npos 500020 3999980 30\nangles 0 -30\n"
        viewer = self.start_scene(scene)
        viewer.key("Up", "Right", "q")
        viewer.xdotool("mousedown", "3")
        viewer.xdotool("mousemove", "--sync", "530", "515")
        viewer.xdotool("mouseup", "3")
        start = len(viewer.text())
        viewer.key("v")
        match = viewer.wait_for(r"(pos \S+ \S+ \S+\nangles \S+ \S+\n)view written to out/view_0\.txt\n", start=start)
        with open(self.path("out/view_0.txt")) as f:
            self.assertEqual(f.read(), match.group(1))
        moved = self.screenshot(viewer)
        self.assertEqual(viewer.quit(), 0)
        os.rename(self.path("out/screenshot_0.png"), self.path("out/moved.png"))

        self.write("scene.txt", scene + match.group(1))
        pasted = self.start_scene(scene + match.group(1))
        self.assertSameFrame(self.screenshot(pasted), moved)
        self.assertEqual(pasted.quit(), 0)

    def test_key_f_fits_as_vemo_render_does(self):
        self.domain(30, 80, 1.0)
        os.mkdir(self.path("out"))
        scene = "grid dem.tif 200 180 150\nmode 5\nout_dir out\nangles 20 -40\n"
        viewer = self.start_scene(scene)
        viewer.key("f")
        fitted = self.screenshot(viewer)
        start = len(viewer.text())
        viewer.key("v")
        viewer.wait_for(r"view written to out/view_0\.txt\n", start=start)
        self.assertEqual(viewer.quit(), 0)
        result = self.render("scene.txt", "--view", "fit", "--still", "render.png")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertSameFrame(fitted, read_png(self.path("render.png")).astype(int))

    def test_key_f_keeps_the_shown_legend_clear_as_vemo_render_does(self):
        # A plan view of a square domain fills the frame's height: its
        # top-right corner would lie under the legend.
        self.domain(40, 40, 1.0)
        os.mkdir(self.path("out"))
        scene = "grid dem.tif 200 180 150\nramp elevation 15 25\nmode 5\nout_dir out\nangles 0 -90\n"
        viewer = self.start_scene(scene)
        poses = []
        for keys in (("f",), ("l", "f")):  # with the legend shown, then hidden
            viewer.key(*keys)
            if not poses:
                fitted = self.screenshot(viewer)
            start = len(viewer.text())
            viewer.key("v")
            poses.append(viewer.wait_for(r"(pos \S+ \S+ \S+\nangles \S+ \S+\n)view written", start=start).group(1))
        self.assertEqual(viewer.quit(), 0)
        shown, hidden = (float(pose.split()[3]) for pose in poses)
        self.assertGreater(shown, hidden * 1.05)  # further back to clear the legend
        result = self.render("scene.txt", "--view", "fit", "--still", "render.png", "--verbose")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(poses[0], result.stderr)
        self.assertSameFrame(fitted, read_png(self.path("render.png")).astype(int))

    def test_key_v_after_f_pasted_into_vemo_render_gives_the_fitted_frame(self):
        # The fitted camera stands beside the domain, which is wider than the
        # geometry window.
        self.domain(30, 80, 1.0)
        os.mkdir(self.path("out"))
        scene = "grid dem.tif 200 180 150\nmode 5\nout_dir out\ntilesize 60\nangles 20 -40\n"
        viewer = self.start_scene(scene)
        viewer.key("f")
        fitted = self.screenshot(viewer)
        start = len(viewer.text())
        viewer.key("v")
        match = viewer.wait_for(r"pos (\S+) (\S+) (\S+)\nangles (\S+) (\S+)\nview written", start=start)
        self.assertEqual(viewer.quit(), 0)
        self.write("plain.txt", scene)
        result = self.render("plain.txt", "--pos", ",".join(match.group(1, 2, 3)), "--angles",
                             ",".join(match.group(4, 5)), "--still", "pasted.png")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertSameFrame(fitted, read_png(self.path("pasted.png")).astype(int))


if __name__ == "__main__":
    unittest.main()

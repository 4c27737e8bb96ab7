"""Mesh results as a series: the viewer's n key and stepping keys against
vemo-render, on the sloped-bed UGRID fixture of the unit tests."""

import os
import sys

import numpy as np

from fixtures import read_png
from harness import ViewerTest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../support"))
import make_mesh_results  # noqa: E402

SHOTS = ["shot_sloped_bed.nc_%d.png" % k for k in (1, 2, 3)]


class MeshResultSeriesTest(ViewerTest):
    def setUp(self):
        super().setUp()
        make_mesh_results.sloped_bed(self.path("sloped_bed.nc"))
        os.mkdir(self.path("out"))
        self.scene = ("mesh_result sloped_bed.nc elevation 150 140 120\nmode 3\n"
                      "mesh_result sloped_bed.nc depth 0 80 255\nramp depth series\nlabel Depth\n"
                      "out_dir out\npos 50 -60 80\nangles 0 -40\n")

    def test_key_n_and_stepping_give_vemo_renders_frames(self):
        viewer = self.start_scene(self.scene)
        # Step 1 is on screen from the start: the first . shows step 2.
        viewer.key("m", "period", "m")
        viewer.wait_for(r"step 2 / 3  sloped_bed\.nc_2  2026-03-01 00:30:00\n")
        viewer.key("n")
        viewer.wait_for(r"sloped_bed\.nc_3\n")
        viewer.position()  # handled after n: every image is written
        self.assertEqual(viewer.quit(), 0)
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["screenshot_0.png", "screenshot_1.png"] + SHOTS)
        before, after = (read_png(self.path("out/screenshot_%d.png" % k)) for k in (0, 1))
        self.assertFalse(np.array_equal(before, after), "the first . changes the picture")
        shots = {name: read_png(self.path("out/" + name)) for name in SHOTS}

        os.mkdir(self.path("headless"))
        result = self.render("scene.txt", "--out", "headless")
        self.assertEqual(result.returncode, 0, result.stderr)
        for name, expected in shots.items():
            frame = read_png(self.path("headless/" + name))
            self.assertEqual(frame.shape, expected.shape)
            self.assertLessEqual(int(np.abs(frame.astype(int) - expected.astype(int)).max()), 1, name)
        # The water rises: each frame differs from the one before.
        self.assertFalse(np.array_equal(shots[SHOTS[0]], shots[SHOTS[2]]))

    def test_quick_steps_back_and_forth_show_the_step_they_name(self):
        # Each step reads the next one ahead on a worker; turning round
        # must not show the step read ahead in the other direction.
        viewer = self.start_scene(self.scene)
        viewer.key("period", "comma")
        viewer.wait_for(r"step 2 / 3  sloped_bed\.nc_2 .*\n(.*\n)*step 1 / 3 ")
        viewer.key("m")
        viewer.position()
        self.assertEqual(viewer.quit(), 0)
        taken = os.listdir(self.path("out"))
        self.assertEqual(len(taken), 1, taken)
        shown = read_png(self.path("out/" + taken[0])).astype(int)

        os.mkdir(self.path("headless"))
        result = self.render("scene.txt", "--out", "headless", "--part", "1/3", "--factor", "4")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(self.path("headless")), [SHOTS[0]])
        frame = read_png(self.path("headless/" + SHOTS[0])).astype(int)
        self.assertEqual(frame.shape, shown.shape)
        self.assertLessEqual(int(np.abs(frame - shown).max()), 1)


class DamagedMeshResultTest(ViewerTest):
    """A classic NetCDF file cut short opens, and the library reads its
    missing part as zeros: the cut must show as failures, not as dry steps."""

    def setUp(self):
        super().setUp()
        make_mesh_results.sloped_bed(self.path("whole.nc"), file_format="NETCDF3_CLASSIC")
        size = os.path.getsize(self.path("whole.nc"))
        for name, length in (("half.nc", size // 2), ("last_cut.nc", size - 300)):
            with open(self.path("whole.nc"), "rb") as whole, open(self.path(name), "wb") as cut:
                cut.write(whole.read(length))
        for name in ("whole", "half", "last_cut"):
            self.write(name + ".txt", "mesh_result %s.nc depth 0 80 255\nout_dir %s\npos 50 -60 80\n"
                                      "angles 0 -40\n" % (name, name))
            os.mkdir(self.path(name))

    def test_a_file_cut_short_fails_where_it_is_cut(self):
        whole = self.render("whole.txt", "--quiet")
        self.assertEqual(whole.returncode, 0, whole.stderr)
        # (arguments, status, lines on stderr, stdout)
        cases = [
            (["half.txt"], 1, ["mesh result half.nc: a damaged NetCDF file: it ends after ",
                               "vemo-render: the scene's mesh_result could not be read: no series to render"], ""),
            (["half.txt", "--probe", "5,25"], 1,
             ["vemo-render: the scene's mesh_result could not be read: nothing for --probe"], ""),
            (["last_cut.txt"], 1, ["mesh result last_cut.nc: the file is cut short after step 2 of 3",
                                   "step 3 lies past the end of the file, which is cut short after step 2",
                                   "vemo-render: could not read step 3 of last_cut.nc"], ""),
            # The products read every step: the missing one is a failure there too.
            (["last_cut.txt", "--probe", "55,20", "--csv", "p.csv", "--envelope", "envelope"], 1,
             ["step 3 lies past the end of the file"], "probe x 55.000 y 20.000: last_cut.nc depth 0\n"),
        ]
        for args, status, lines, out in cases:
            result = self.render(*args, "--quiet")
            self.assertEqual(result.returncode, status, (args, result.stderr))
            for line in lines:
                self.assertIn(line, result.stderr, args)
            self.assertEqual(result.stdout, out, args)
        self.assertEqual(os.listdir(self.path("half")), [])
        with open(self.path("p.csv")) as csv:
            self.assertEqual(csv.read().splitlines()[1:], ["last_cut.nc_1,1,0,no-data", "last_cut.nc_2,2,0.5,6",
                                                           "last_cut.nc_3,3,unreadable,unreadable"])
        # The steps within the file are drawn as from the whole file.
        cut = sorted(os.listdir(self.path("last_cut")))
        self.assertEqual(cut, ["shot_last_cut.nc_1.png", "shot_last_cut.nc_2.png"])
        for k in (1, 2):
            self.assertTrue(np.array_equal(read_png(self.path("last_cut/shot_last_cut.nc_%d.png" % k)),
                                           read_png(self.path("whole/shot_whole.nc_%d.png" % k))), k)


class MeshResultFaultsTest(ViewerTest):
    """vemo-render over mesh results a simulator may leave damaged."""

    def setUp(self):
        super().setUp()
        make_mesh_results.sloped_bed(self.path("sloped_bed.nc"))
        make_mesh_results.sloped_bed(self.path("node_without_place.nc"), nan_node=0)
        make_mesh_results.no_faces(self.path("no_faces.nc"))

    def render_scene(self, scene, *args):
        self.write("scene.txt", scene)
        return self.render("scene.txt", *args)

    def test_a_mesh_result_that_cannot_be_drawn_fails_the_run_and_the_rest_is_drawn(self):
        # Drawn beside the sloped bed: the run writes its image, says why the
        # other layer is left out and ends with status 1.
        result = self.render_scene("mesh_result sloped_bed.nc elevation 150 140 120\n"
                                   "mesh_result no_faces.nc elevation 150 140 120\n", "--still", "shot.png", "--view", "fit")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("vemo-render: mesh result no_faces.nc: the mesh has no faces: nothing to draw\n", result.stderr)
        self.assertIn("1 image, ", result.stderr)
        self.assertIn(", 1 failure\n", result.stderr)
        self.assertGreater(int((read_png(os.path.join(self.dir, "shot.png"))[:, :, :3].sum(axis=2) > 0).sum()), 1000)

    def test_the_faces_of_a_node_without_place_are_left_out_and_the_rest_drawn_as_before(self):
        scene = "mesh_result %s elevation 150 140 120\n"
        whole = self.render_scene(scene % "sloped_bed.nc", "--still", "whole.png", "--view", "fit", "--angles", "0,-89")
        self.assertEqual(whole.returncode, 0, whole.stderr)
        holed = self.render_scene(scene % "node_without_place.nc", "--still", "holed.png", "--view", "fit",
                            "--angles", "0,-89")
        self.assertEqual(holed.returncode, 0, holed.stderr)
        self.assertIn("mesh result node_without_place.nc: 1 nodes have no finite x and y: the 2 faces that use them "
                      "are not drawn\n", holed.stderr)
        a = read_png(os.path.join(self.dir, "whole.png"))[:, :, :3].astype(int)
        b = read_png(os.path.join(self.dir, "holed.png"))[:, :, :3].astype(int)
        drawn_a, drawn_b = a.sum(axis=2) > 0, b.sum(axis=2) > 0
        # The same place in the frame: the lost node's neighbours keep the
        # extent. Only the south-west cell (one of 50) is missing.
        lost = drawn_a & ~drawn_b
        self.assertEqual(int((drawn_b & ~drawn_a).sum()), 0)
        self.assertGreater(int(lost.sum()), drawn_a.sum() // 100)
        self.assertLess(int(lost.sum()), drawn_a.sum() // 25)
        rows, columns = np.nonzero(lost)
        drawn_rows, drawn_columns = np.nonzero(drawn_a)
        self.assertLess(columns.max(), drawn_columns.min() + (drawn_columns.max() - drawn_columns.min()) // 5)
        self.assertGreater(rows.min(), drawn_rows.max() - (drawn_rows.max() - drawn_rows.min()) // 3)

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
        viewer.key("period", "period")
        viewer.wait_for(r"step 2 / 3  sloped_bed\.nc_2  2026-03-01 00:30:00\n")
        viewer.key("n")
        viewer.wait_for(r"sloped_bed\.nc_3\n")
        viewer.position()  # handled after n: every image is written
        self.assertEqual(viewer.quit(), 0)
        self.assertEqual(sorted(os.listdir(self.path("out"))), SHOTS)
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
        viewer.key("period", "period", "comma")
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

"""A flood's story: camera paths keyed to the series, several frames per
step, and velocity arrows that follow the step shown."""

import os
import re
import subprocess
import sys
import unittest

import numpy as np

from fixtures import read_png, write_raster
from harness import ViewerTest

X0, Y0 = 500000, 4000000
SMALL = ("--size", "160x120", "--quiet")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class StoryCase(ViewerTest):
    """A hill, three depth files, and per step a velocity pair that turns
    round from one step to the next."""

    def setUp(self):
        super().setUp()
        for folder in ("out", "series", "u", "v"):
            os.mkdir(self.path(folder))
        hill = [[20 + 10 * np.sin(i / 6.0) * np.cos(j / 9.0) for i in range(60)] for j in range(50)]
        write_raster(self.path("dem.tif"), hill, x0=X0, ytop=Y0 + 50)
        for step in (1, 2, 3):
            depth = [[0.5 * step if (i + j) % 17 < 4 * step else -9999 for i in range(60)] for j in range(50)]
            write_raster(self.path("series/depth_%d.tif" % step), depth, x0=X0, ytop=Y0 + 50, nodata=-9999)
            sign = 1 if step % 2 else -1
            write_raster(self.path("u/u_%d.tif" % step), [[2.0 * sign] * 60] * 50, x0=X0, ytop=Y0 + 50)
            write_raster(self.path("v/v_%d.tif" % step), [[1.0 * sign] * 60] * 50, x0=X0, ytop=Y0 + 50)
        self.base = ("grid dem.tif 200 180 150\ngrid series/depth_1.tif 0 80 255 add\n"
                     "tif_dir series 0 80 255 add 0.01\nout_dir out\npos 500030 3999990 70\nangles 0 -45\n")

    def images(self, folder):
        return {name: read_bytes(self.path(folder + "/" + name))
                for name in sorted(os.listdir(self.path(folder))) if name.endswith(".png")}


class CameraPathTest(StoryCase):
    def setUp(self):
        super().setUp()
        # A window of 60 cells that the path moves through: frames must not
        # depend on which window an earlier frame built (a window that
        # followed the camera as the viewer's does makes parts differ here).
        self.write("scene.txt", self.base + "tilesize 60\nvector_field_series dem.tif u v 3 255 255 0\narrows 1\n")
        self.write("path.txt", "# fly along the valley\n1 500010 4000000 40 0 -40\n"
                               "2 500030 4000015 35 20 -35   # turning east\n\n3 500050 4000030 38 350 -50\n")

    def test_parts_reproduce_the_whole_run_byte_for_byte_frames_and_video(self):
        run = ("scene.txt", "--camera-path", "path.txt", "--frames-per-step", "3") + SMALL
        os.mkdir(self.path("whole"))
        result = self.render(*run, "--out", "whole", "--video", "whole/run.mkv")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        os.mkdir(self.path("parts"))
        for k in (1, 2, 3, 4):
            result = self.render(*run, "--out", "parts", "--part", "%d/4" % k, "--video", "parts/%d.mkv" % k)
            self.assertEqual((result.returncode, result.stderr), (0, ""), k)
        whole, parts = self.images("whole"), self.images("parts")
        self.assertEqual(sorted(whole), ["frame_%06d.png" % k for k in range(1, 10)])
        self.assertEqual(sorted(parts), sorted(whole))
        for name in whole:
            self.assertTrue(parts[name] == whole[name], name)
        # The camera moves between the frames of one step and between steps;
        # after the last keyframe it holds.
        self.assertNotEqual(whole["frame_000001.png"], whole["frame_000002.png"])
        self.assertNotEqual(whole["frame_000003.png"], whole["frame_000004.png"])
        self.assertEqual(whole["frame_000008.png"], whole["frame_000009.png"])

        # The parts' videos joined as the user guide shows decode to the whole run's frames.
        with open(self.path("parts/list.txt"), "w") as f:
            f.write("".join("file '%d.mkv'\n" % k for k in (1, 2, 3, 4)))
        subprocess.run(["ffmpeg", "-v", "error", "-f", "concat", "-safe", "0", "-i", self.path("parts/list.txt"),
                        "-c", "copy", self.path("parts/joined.mkv")], check=True, timeout=60)

        def frame_hashes(video):
            out = subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-f", "framemd5", "-"],
                                 capture_output=True, text=True, check=True, timeout=60).stdout
            return [line.split(",")[-1].strip() for line in out.splitlines() if not line.startswith("#")]

        whole_frames = frame_hashes(self.path("whole/run.mkv"))
        self.assertEqual(len(whole_frames), 9)
        self.assertEqual(frame_hashes(self.path("parts/joined.mkv")), whole_frames)

    def test_a_keyframe_frame_is_the_view_from_that_keyframe(self):
        # One window holds the whole grid, so the lattice window and the
        # viewer's window draw the same cells; step 2's frame on the path
        # equals step 2 drawn from pos/angles set to keyframe 2.
        plain = self.base + "vector_field_series dem.tif u v 3 255 255 0\narrows 1\n"
        self.write("path_scene.txt", plain)
        self.write("fixed.txt", plain.replace("pos 500030 3999990 70\nangles 0 -45\n",
                                              "pos 500030 4000015 35\nangles 20 -35\n"))
        # Files with times (a {time} label) leave a path keyed by step on its steps.
        timed = ("--time-from-name", "depth_(\\d+)", "--time-unit", "h", "--label", "{time}")
        for label, options in (("", ()), ("timed", timed)):
            for scene, folder in (("path_scene.txt", "onpath" + label), ("fixed.txt", "fixed" + label)):
                os.mkdir(self.path(folder))
                extra = ("--camera-path", "path.txt") if scene == "path_scene.txt" else ()
                result = self.render(scene, "--out", folder, *extra, *options, *SMALL)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
            onpath = read_png(self.path("onpath%s/shot_depth_2.tif.png" % label)).astype(int)
            fixed = read_png(self.path("fixed%s/shot_depth_2.tif.png" % label)).astype(int)
            self.assertLessEqual(int(np.abs(onpath - fixed).max()), 1, label)
            self.assertGreater(int(fixed.max()), 100)
            self.assertFalse(np.array_equal(read_png(self.path("onpath%s/shot_depth_1.tif.png" % label)),
                                            read_png(self.path("fixed%s/shot_depth_1.tif.png" % label))))

    def test_malformed_path_file_stops_the_run_with_its_line(self):
        self.write("bad.txt", "1 500010 4000000 40 0 -40\n# comment\n1 500030 4000015 35 20 -35\n")
        result = self.render("scene.txt", "--camera-path", "bad.txt", *SMALL)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines(),
                         ["vemo-render: camera path bad.txt line 3: key 1 does not follow 1: keys must increase"])
        self.assertEqual(os.listdir(self.path("out")), [])

    def test_viewer_play_follows_the_scenes_path(self):
        viewer = self.start_scene(self.base + "camera_path path.txt\n")
        before = viewer.position()
        self.assertEqual(before[:2], (500030.0, 3999990.0))
        start = len(viewer.text())
        viewer.key("p")
        viewer.wait_for(r"paused at the last step\n", start=start)
        x, y, z, heading, pitch = viewer.position()
        self.assertEqual((x, y, z, heading, pitch), (500050.0, 4000030.0, 38.0, 350.0, -50.0))
        self.assertEqual(viewer.quit(), 0)


class PathKeysAndViewsTest(StoryCase):
    """Paths keyed by time, paths below the ground, paths beside given views."""

    def setUp(self):
        super().setUp()
        self.write("scene.txt", self.base)
        self.write("steps.txt", "1 500010 4000000 40 0 -40\n2 500030 4000015 35 20 -35\n3 500050 4000030 38 350 -50\n")
        # The same keyframes at the files' times: depth_K is K hours in.
        self.write("times.txt", "keys time\n3600 500010 4000000 40 0 -40\n7200 500030 4000015 35 20 -35\n"
                                "10800 500050 4000030 38 350 -50\n")

    def test_a_path_keyed_by_time_flies_on_the_series_times(self):
        os.mkdir(self.path("bystep"))
        result = self.render("scene.txt", "--camera-path", "steps.txt", "--frames-per-step", "2", "--out", "bystep",
                             *SMALL)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        by_step = self.images("bystep")
        self.assertEqual(len(by_step), 6)
        self.write("timed_scene.txt", self.base + "time_from_name depth_(\\d+) h\ncamera_path times.txt\n")
        cases = {
            # The times from an option, no {time} label: they key the path.
            "option": ("scene.txt", "--camera-path", "times.txt", "--time-from-name", "depth_(\\d+)", "--time-unit",
                       "h"),
            # The times from the scene's line, the path from its camera_path line.
            "scene": ("timed_scene.txt",),
        }
        for name, run in cases.items():
            with self.subTest(name):
                os.mkdir(self.path(name))
                result = self.render(*run, "--frames-per-step", "2", "--out", name, *SMALL)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                frames = self.images(name)
                self.assertEqual(sorted(frames), sorted(by_step))
                for image in frames:
                    self.assertTrue(frames[image] == by_step[image], image)
        result = self.render("scene.txt", "--camera-path", "times.txt", *SMALL)
        self.assertEqual(result.returncode, 1)
        self.assertIn("vemo-render: a camera path keyed by time needs the files' times: give --time-from-name",
                      result.stderr)
        # Times that neither label nor key anything still have no effect.
        result = self.render("scene.txt", "--label", "{step}", "--time-from-name", "(\\d+)", *SMALL)
        self.assertEqual(result.returncode, 1)
        self.assertIn("--time-from-name has no effect: times show in a --label with {time}", result.stderr)

    def test_viewer_play_follows_a_path_keyed_by_time(self):
        viewer = self.start_scene(self.base + "time_from_name depth_(\\d+) h\ncamera_path times.txt\n")
        start = len(viewer.text())
        viewer.key("p")
        viewer.wait_for(r"paused at the last step\n", start=start)
        self.assertEqual(viewer.position(), (500050.0, 4000030.0, 38.0, 350.0, -50.0))
        self.assertEqual(viewer.quit(), 0)

    def test_a_path_below_the_ground_is_named_once(self):
        # The hill stands 10 to 30 m high: keyframe 2 at 5 m is inside it.
        self.write("below.txt", "1 500010 4000000 40 0 -40\n2 500030 4000015 5 20 -35\n3 500050 4000030 38 350 -50\n")
        for per_step in ("1", "3"):
            with self.subTest(per_step=per_step):
                result = self.render("scene.txt", "--camera-path", "below.txt", "--frames-per-step", per_step, *SMALL)
                # Before the first frame, once; frames from inside the hill
                # may then draw nothing, which fails them.
                lines = result.stderr.splitlines()
                self.assertEqual(sum("below the ground" in line for line in lines), 1, lines)
                self.assertRegex(lines[0], r"^vemo-render: camera path below\.txt runs below the ground at keyframe 2 "
                                           r"and at steps? [0-9, -]*2[0-9, -]*: those frames show the terrain from below$")
        result = self.render("scene.txt", "--camera-path", "steps.txt", *SMALL)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        viewer = self.start_scene(self.base + "camera_path below.txt\n")
        start = len(viewer.text())
        viewer.key("p")
        viewer.wait_for(r"paused at the last step\n", start=start)
        viewer.key("p")
        viewer.wait_for(r"(?s)paused at the last step\n.*paused at the last step\n", start=start)
        self.assertEqual(viewer.text()[start:].count("runs below the ground at keyframe 2"), 1)
        self.assertEqual(viewer.quit(), 0)

    def test_given_view_options_win_over_the_scenes_path_and_say_so(self):
        self.write("path_scene.txt", self.base + "camera_path steps.txt\n")
        os.mkdir(self.path("plain"))
        view = ("--pos", "500030,3999990,70", "--angles", "10,-45")
        result = self.render("scene.txt", "--out", "plain", *view, *SMALL)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        result = self.render("path_scene.txt", *view, *SMALL)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "vemo-render: --pos wins over the scene's camera_path steps.txt: the camera "
                                        "stays where the options put it\n")
        plain, given = self.images("plain"), self.images("out")
        self.assertEqual(sorted(given), sorted(plain))
        for name in plain:
            self.assertTrue(given[name] == plain[name], name)
        result = self.render("scene.txt", "--camera-path", "steps.txt", "--angles", "10,-45", *SMALL)
        self.assertEqual(result.returncode, 2)
        self.assertIn("--camera-path and --angles both place the camera", result.stderr)


class MeshPathTest(ViewerTest):
    def test_mesh_results_follow_the_path_and_its_frames_per_step(self):
        sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../support"))
        import make_mesh_results
        make_mesh_results.sloped_bed(self.path("sloped.nc"))
        self.write("mesh.txt", "mesh_result sloped.nc elevation 150 140 120\nmode 3\n"
                               "mesh_result sloped.nc depth 0 80 255 0.01\nout_dir out\npos 50 -40 60\nangles 0 -40\n")
        self.write("path.txt", "1 20 -30 50 10 -40\n2 50 -20 40 0 -45\n3 110 25 50 270 -40\n")
        os.mkdir(self.path("out"))
        render = lambda *args: self.render("mesh.txt", *args, *SMALL)
        result = render("--camera-path", "path.txt", "--frames-per-step", "2")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        frames = {name: read_png(self.path("out/" + name)).astype(int) for name in sorted(os.listdir(self.path("out")))}
        self.assertEqual(sorted(frames), ["frame_%06d.png" % k for k in range(1, 7)])
        self.assertFalse(np.array_equal(frames["frame_000001.png"], frames["frame_000002.png"]))
        # A step's first frame is that step drawn from the keyframe's pose.
        for step, pose in ((1, ("20,-30,50", "10,-40")), (2, ("50,-20,40", "0,-45")), (3, ("110,25,50", "270,-40"))):
            folder = "fixed%d" % step
            os.mkdir(self.path(folder))
            result = render("--out", folder, "--pos", pose[0], "--angles", pose[1])
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            fixed = read_png(self.path("%s/shot_sloped.nc_%d.png" % (folder, step))).astype(int)
            self.assertGreater(int(fixed.max()), 100)
            onpath = frames["frame_%06d.png" % (2 * step - 1)]
            self.assertLessEqual(int(np.abs(onpath - fixed).max()), 1, step)


class VelocitySeriesTest(StoryCase):
    def test_arrows_of_each_step_are_that_steps_in_vemo_render_key_n_and_stepping(self):
        series = self.base + "vector_field_series dem.tif u v 3 255 255 0\narrows 1\n"
        self.write("series.txt", series)
        result = self.render("series.txt", "--quiet")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        rendered = {k: read_png(self.path("out/shot_depth_%d.tif.png" % k)) for k in (1, 2, 3)}
        # Each step's frame equals the frame of a scene whose plain vector
        # field holds that step's files.
        for k in (1, 2):
            folder = "fixed%d" % k
            os.mkdir(self.path(folder))
            self.write(folder + ".txt", self.base + "vector_field dem.tif u/u_%d.tif v/v_%d.tif 3 255 255 0\n"
                       "arrows 1\n" % (k, k))
            result = self.render(folder + ".txt", "--quiet", "--out", folder)
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            self.assertTrue(np.array_equal(rendered[k], read_png(self.path(folder + "/shot_depth_%d.tif.png" % k))),
                            k)
        self.assertFalse(np.array_equal(rendered[1], rendered[2]))

        os.mkdir(self.path("big"))
        result = self.render("series.txt", "--quiet", "--out", "big", "--factor", "4")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        for name in os.listdir(self.path("out")):
            os.remove(self.path("out/" + name))
        viewer = self.start_scene(series)
        viewer.key("n")
        viewer.wait_for(r"depth_3\.tif\n")
        viewer.key("period", "period", "m")
        viewer.position()  # handled after m: the screenshot is written
        self.assertEqual(viewer.quit(), 0)
        for k in (1, 2, 3):
            shot = read_png(self.path("out/shot_depth_%d.tif.png" % k)).astype(int)
            self.assertLessEqual(int(np.abs(shot - rendered[k].astype(int)).max()), 1, k)
        stepped = read_png(self.path("out/screenshot_0.png")).astype(int)
        self.assertLessEqual(int(np.abs(stepped - read_png(self.path("big/shot_depth_2.tif.png")).astype(int)).max()), 1)

    def test_a_count_that_differs_from_the_series_leaves_the_field_out(self):
        os.remove(self.path("v/v_3.tif"))
        self.write("series.txt", self.base + "vector_field_series dem.tif u v 3 255 255 0\n")
        self.write("none.txt", self.base)
        os.mkdir(self.path("none"))
        result = self.render("series.txt", *SMALL)
        self.assertEqual(result.stderr.splitlines(),
                         ["vemo-render: vector_field_series: 3 files in u and 2 in v, the series series has 3: left out"])
        self.assertEqual(result.returncode, 0)
        result = self.render("none.txt", "--out", "none", *SMALL)
        left_out, without = self.images("out"), self.images("none")
        self.assertEqual(sorted(left_out), sorted(without))
        for name in without:
            self.assertTrue(left_out[name] == without[name], name)


if __name__ == "__main__":
    unittest.main()

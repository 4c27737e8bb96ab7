"""vemo-render's failures: each one line on stderr and a non-zero status, nothing partial left."""

import os
import re
import shutil
import signal
import stat
import subprocess
import time
import unittest

from fixtures import read_png, write_raster
from test_render import RENDER, X0, Y0, RenderCase, no_display_env, read_bytes


class RenderFailureTest(RenderCase):
    def test_failures_give_a_message_and_a_non_zero_status(self):
        self.write("notes.txt", "not a folder")
        os.mkdir(self.path("empty"))
        self.write("empty_scene.txt", self.scene.replace("tif_dir series", "tif_dir empty"))
        self.write("nothing.txt", "out_dir out\n")
        damaged = self.series_variant("damaged", [("depth_1.tif", 1), ("depth_2.tif", 2)])
        with open(self.path("damaged/depth_2.tif"), "r+b") as f:
            f.truncate(os.path.getsize(self.path("damaged/depth_2.tif")) * 2 // 3)
        special = self.series_variant("special", [("depth_1.tif", 1)])
        os.mkfifo(self.path("special/pipe.tif"))
        os.symlink("/dev/null", self.path("special/device.tif"))
        os.mkdir(self.path("special/folder.tif"))
        clash = self.series_variant("clash", [("depth_1.tif", 1), ("DEPTH_1.tif", 2)])
        # (arguments, lines that must be on stderr, count of error lines, status: 2 for a malformed option)
        cases = [
            (["missing.txt"], ["scene file not found: missing.txt"], 1, 1),
            (["scene.txt", "--out", "notes.txt"], ["output folder notes.txt is missing or not writable"], 1, 1),
            (["scene.txt", "--out", "nowhere/deeper"],
             ["output folder nowhere/deeper is missing and cannot be made: No such file or directory"], 1, 1),
            (["empty_scene.txt"], ["no raster (*.tif) in empty"], 1, 1),
            (["scene.txt", "--video", "out/v.avi"], ["v.avi"], 1, 2),
            (["scene.txt", "--fps", "zero"], ["--fps"], 1, 2),
            ([damaged, "--out", "d"], ["could not read damaged/depth_2.tif: "], 1, 1),
            ([special, "--out", "s"], ["special/device.tif is a device: left out",
                                       "special/folder.tif is a folder: left out",
                                       "special/pipe.tif is a named pipe: left out"], 3, 1),
            ([clash, "--out", "c"], ["clash/depth_1.tif would write the same image as DEPTH_1.tif: skipped"], 1, 1),
            (["nothing.txt", "--still"], ["out/screenshot_0.png: nothing drawn, every pixel is background"], 1, 1),
        ]
        for args, messages, count, status in cases:
            result = self.render(*args)
            self.assertEqual(result.returncode, status, (args, result.stderr))
            for message in messages:
                self.assertIn(message, result.stderr, args)
            errors = [line for line in result.stderr.splitlines()
                      if not re.match(r"(\d+/\d+ |vemo-render: \d+ (file|image)|out/screenshot_|Try )", line)]
            self.assertEqual(len(errors), count, (args, result.stderr))
            self.assertEqual(result.stdout, "", args)
        # Every readable file still made its frame.
        self.assertEqual(os.listdir(self.path("d")), ["shot_depth_1.tif.png"])
        self.assertEqual(os.listdir(self.path("s")), ["shot_depth_1.tif.png"])
        self.assertEqual(os.listdir(self.path("c")), ["shot_depth_1.tif.png"])
        self.assertEqual(os.listdir(self.path("out")), ["screenshot_0.png"])

    def test_ignored_scene_lines_are_reported_by_the_renderer_only(self):
        lines = self.scene.splitlines()
        lines.insert(1, "tifdir series 0 80 255")  # line 2
        lines.insert(2, "Light 315 45")            # line 3
        lines[lines.index("angles 0 -45")] = "angles 0  -45"
        lines.append("pos 500030 3999990")         # the last pos counts: the camera is left at its default
        self.write("sloppy.txt", "\n".join(lines) + "\n")
        result = self.render("sloppy.txt", "--quiet", "--part", "1/3")
        self.assertEqual(result.stderr.splitlines()[:4], [
            "vemo-render: scene line 2: unknown keyword 'tifdir': line ignored",
            "vemo-render: scene line 3: unknown keyword 'Light': line ignored",
            "vemo-render: scene line 9: two spaces in a row make an empty word; words are taken by their place",
            "vemo-render: scene line 10: pos needs 3 values, the line has 2: line ignored"])
        viewer = self.start_scene("\n".join(lines) + "\n")
        viewer.position()
        self.assertEqual(viewer.quit(), 0)
        self.assertNotIn("scene line", viewer.text())

    def test_csv_and_video_replace_only_regular_files_the_user_may_write(self):
        self.write("readonly.csv", "kept\n")
        os.chmod(self.path("readonly.csv"), 0o444)
        os.mkfifo(self.path("pipe.csv"))
        os.symlink("/dev/full", self.path("full.mp4"))
        probe = ["--probe", "%r,%r" % (X0 + 0.5, Y0 + 49.5)]
        cases = [
            (probe + ["--csv", "readonly.csv"], "will not replace readonly.csv: it is not writable"),
            (probe + ["--csv", "pipe.csv"], "will not replace pipe.csv: it is a named pipe"),
            (["--video", "full.mp4"], "will not replace full.mp4: it is a symbolic link"),
        ]
        if os.geteuid() == 0:
            cases = cases[1:]  # root may write any file
        for args, message in cases:
            result = self.render("scene.txt", *args)
            self.assertEqual(result.returncode, 1, args)
            self.assertEqual(result.stderr, "vemo-render: " + message + "\n")
        self.assertEqual(read_bytes(self.path("readonly.csv")), b"kept\n")
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("pipe.csv")).st_mode))
        self.assertEqual(os.readlink(self.path("full.mp4")), "/dev/full")
        self.assertEqual(os.listdir(self.path("out")), [])

    def test_an_interrupted_run_keeps_its_frames_and_leaves_no_temporary_file(self):
        for step in range(4, 40):
            depth = [[0.1 * step] * 60 for _ in range(50)]
            write_raster(self.path("series/depth_%d.tif" % step), depth, x0=X0, ytop=Y0 + 50)
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            out = "out_%d" % number
            process = subprocess.Popen([RENDER, "scene.txt", "--factor", "2", "--quiet", "--out", out,
                                        "--video", out + "/flood.mp4"], cwd=self.dir, env=no_display_env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            deadline = time.time() + 120
            while time.time() < deadline and not (
                    os.path.isdir(self.path(out)) and any(n.startswith("shot_") for n in os.listdir(self.path(out)))):
                time.sleep(0.02)
            process.send_signal(number)
            _, errors = process.communicate(timeout=120)
            self.assertEqual(process.returncode, 128 + number, errors)
            self.assertRegex(errors, r"^vemo-render: interrupted by %s after \d+ files?: the images written are "
                                     r"kept, temporary files removed\n$" % signal.Signals(number).name)
            names = os.listdir(self.path(out))
            self.assertEqual([n for n in names if not n.startswith("shot_")], [], number)
            self.assertTrue(1 <= len(names) < 39, names)
            for name in names:
                self.assertEqual(read_png(self.path(out + "/" + name)).shape, (2000, 2000, 3), name)

    def test_a_still_that_cannot_be_written_is_refused_before_the_scene_is_drawn(self):
        self.write("notes.txt", "not a folder")
        cases = [
            (["--still", "nowhere/overview.png"], 1,
             "vemo-render: cannot write nowhere/overview.png into folder nowhere: No such file or directory\n"),
            (["--still", "notes.txt/overview.png"], 1,
             "vemo-render: cannot write notes.txt/overview.png into folder notes.txt: it is no folder\n"),
            (["--still", "overview.jpg"], 2,
             "vemo-render: --still: 'overview.jpg' is not a file name ending in .png (so taken as a scene file, "
             "beside 'scene.txt')\nTry 'vemo-render --help'.\n"),
        ]
        for args, status, errors in cases:
            # The whole of stderr: no closing line, so nothing was drawn.
            result = self.render("scene.txt", *args)
            self.assertEqual((result.returncode, result.stderr), (status, errors), args)
        self.assertEqual(os.listdir(self.path("out")), [])
        self.assertFalse(os.path.exists(self.path("overview.jpg")))

    def test_an_interrupted_run_of_several_frames_a_file_counts_its_frames(self):
        for step in range(4, 40):
            depth = [[0.1 * step] * 60 for _ in range(50)]
            write_raster(self.path("series/depth_%d.tif" % step), depth, x0=X0, ytop=Y0 + 50)
        process = subprocess.Popen([RENDER, "scene.txt", "--factor", "2", "--frames-per-step", "3"], cwd=self.dir,
                                   env=no_display_env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        deadline = time.time() + 120
        while time.time() < deadline and len([n for n in os.listdir(self.path("out")) if n.endswith(".png")]) < 4:
            time.sleep(0.02)
        process.send_signal(signal.SIGINT)
        _, errors = process.communicate(timeout=120)
        self.assertEqual(process.returncode, 128 + signal.SIGINT, errors)
        counted = re.search(r"vemo-render: interrupted by SIGINT after (\d+) frames \((\d+) files\): ", errors)
        self.assertIsNotNone(counted, errors)
        frames = sorted(os.listdir(self.path("out")))
        self.assertEqual(frames, ["frame_%06d.png" % k for k in range(1, len(frames) + 1)])
        self.assertEqual(int(counted.group(1)), len(frames))
        self.assertEqual(int(counted.group(2)), (len(frames) + 2) // 3)

    def test_the_reference_video_recipe_runs_clean(self):
        with open(os.path.join(os.path.dirname(__file__), "../../docs/vemo-render.md")) as f:
            page = f.read()
        block = re.search(r"\n\n((?:    .*\n)*    .*frames\.txt.*\n(?:    .*\n)*)", page).group(1)
        recipe = block.replace("\n    ", "\n")[4:]
        # The names the text gives for frames written with --frames-per-step.
        named = re.search(r"`--frames-per-step` are `frame_000001\.png`, …: list\s+`(frame_\*\.png)` in place of\s+"
                          r"`(shot_\*\.png)`", page)
        self.assertIsNotNone(named, "the recipe names the frames --frames-per-step writes")
        for args, lines, frames in [([], recipe, 3),
                                    (["--frames-per-step", "2"], recipe.replace(named.group(2), named.group(1)), 6)]:
            shutil.rmtree(self.path("out"))
            result = self.render("scene.txt", "--quiet", "--size", "201x150", "--out", "out", *args)
            self.assertEqual(result.returncode, 0, result.stderr)
            run = subprocess.run(["bash", "-e"], input=lines, cwd=self.dir, capture_output=True, text=True,
                                 timeout=120)
            self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "", ""), lines)
            count = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=nb_read_frames,width", "-of", "csv=p=0",
                                    self.path("out/flood.mp4")], capture_output=True, text=True, timeout=60)
            self.assertEqual(count.stdout.strip(), "200,%d" % frames, args)

if __name__ == "__main__":
    unittest.main()

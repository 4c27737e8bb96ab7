"""vemo-render's recipe for splitting a run over processes and cluster nodes,
run as docs/vemo-render.md writes it on the demo's data at a coarse resolution
(make_demo.py --small): installed with cmake into a home folder of its own,
run by GNU parallel and by a Slurm job array, the frames joined into a video.
Neither Slurm nor GNU parallel is installed here: stand-ins under standins/
copy what the recipe depends on (sbatch cuts --export at commas as Slurm
does, and runs every array task at once)."""

import os
import shutil
import subprocess
import tempfile
import unittest

from fixtures import read_png
from readme_recipes import ROOT, recipe_blocks

HERE = os.path.dirname(os.path.abspath(__file__))
RENDER = os.path.abspath(os.environ.get("VEMO_RENDER", os.path.join(ROOT, "build/vemo-render")))
FRAMES = ["shot_depth_%03d.tif.png" % hour for hour in (4, 7, 10, 13, 16, 19)]  # of make_demo.py --small


class ClusterRecipeTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vemo-e2e-cluster-")
        # `cmake --install build` from a checkout whose build folder is the one under test.
        self.checkout = os.path.join(self.root, "checkout")
        os.makedirs(self.checkout)
        os.symlink(os.path.dirname(RENDER), os.path.join(self.checkout, "build"))
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.home)
        self.case = os.path.join(self.root, "case")
        subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "scripts", "make_demo.py"), "--small", self.case],
                       check=True, capture_output=True, timeout=120)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def frames(self, folder):
        frames = {}
        for name in sorted(name for name in os.listdir(folder) if name.endswith(".png")):
            with open(os.path.join(folder, name), "rb") as f:
                frames[name] = f.read()
        return frames

    def test_the_recipe_runs_as_written_on_parallel_and_slurm(self):
        blocks = recipe_blocks("cluster")
        scripts = [block for block in blocks if block[0].startswith("#!")]
        commands = [block for block in blocks if not block[0].startswith("#!")]
        self.assertEqual(len(scripts), 1, "the recipe names one job script")
        self.assertEqual(len(commands), 3, "the recipe has its parallel, Slurm and video commands")
        with open(os.path.join(self.case, "render.sh"), "w") as f:
            f.write("\n".join(scripts[0]) + "\n")

        # The recipe's lines in order; the test only names the case folder and
        # moves the frames of the parallel run aside before the Slurm run.
        lines = ["set -euo pipefail"]
        lines += [line.replace("/path/to/case", self.case) for line in commands[0]]
        lines += ["mv out out_parallel"]
        lines += commands[1] + commands[2]
        env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["HOME"] = self.home  # a fresh user: ~/.local/bin is not on PATH
        env["PATH"] = os.path.join(HERE, "standins") + os.pathsep + "/usr/local/bin:/usr/bin:/bin"
        result = subprocess.run(["bash", "-c", "\n".join(lines) + "\n"], cwd=self.checkout, env=env,
                                capture_output=True, text=True, timeout=240)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(os.access(os.path.join(self.home, ".local", "bin", "vemo-render"), os.X_OK))

        # Every file once, from 8 processes and from 16 array tasks alike, and
        # byte for byte the frames of one whole run.
        whole = os.path.join(self.root, "whole")
        subprocess.run([RENDER, "scene.txt", "--quiet", "--out", whole], cwd=self.case, env=env, check=True,
                       capture_output=True, timeout=120)
        self.assertEqual(sorted(self.frames(whole)), FRAMES)
        self.assertEqual(self.frames(os.path.join(self.case, "out_parallel")), self.frames(whole))
        self.assertEqual(self.frames(os.path.join(self.case, "out")), self.frames(whole))
        for task in range(1, 17):
            self.assertTrue(os.path.exists(os.path.join(self.case, "slurm-1_%d.out" % task)))

        # The video: one frame a file, in series order, each 1/10 s.
        video = os.path.join(self.case, "out", "flood.mp4")
        probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                "stream=nb_read_frames,width,height", "-of", "csv=p=0", video],
                               capture_output=True, text=True, timeout=60)
        width, height = read_png(os.path.join(whole, FRAMES[0])).shape[1::-1]
        self.assertEqual(probe.stdout.strip(), "%d,%d,%d" % (width // 2 * 2, height // 2 * 2, len(FRAMES)),
                         probe.stderr)


if __name__ == "__main__":
    unittest.main()

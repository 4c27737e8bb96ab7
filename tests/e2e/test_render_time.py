"""vemo-render with the files' times: labels, the hydrograph's time column and
the arrival in seconds beside the envelope."""

import csv
import datetime
import os
import unittest

import numpy as np
from osgeo import gdal

from test_render import RenderCase, X0, Y0, read_bytes

START = datetime.datetime(2026, 3, 1, 0, 0)
MINUTES = (0, 80, 1570)  # the times in the names, in minutes
TIMED = [("flood_Time_%d.tif" % m, step) for step, m in zip((1, 2, 3), MINUTES)]
NAME_RULE = ["--time-from-name", r"Time_(\d+)", "--time-unit", "min"]
SMALL = ["--size", "200x150", "--quiet"]


class RenderTimeTest(RenderCase):
    def setUp(self):
        super().setUp()
        self.timed = self.series_variant("timed", TIMED)

    def frame(self, folder, minutes):
        return read_bytes(self.path("%s/shot_flood_time_%d.tif.png" % (folder, minutes)))

    def test_a_frame_shows_the_files_time_as_the_same_text_written_out(self):
        template = "{time:%b %d %H:%M} step {step}"
        run = self.render(self.timed, "--out", "named", "--label", template, *NAME_RULE,
                          "--time-start", "2026-03-01T00:00", *SMALL)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        # The same times from a file of ISO instants (one with an offset) label alike.
        lines = ["# name  time"] + ["%s %s" % (name, (START + datetime.timedelta(minutes=m)).isoformat())
                                    for (name, _), m in zip(TIMED, MINUTES)]
        lines[2] = "%s %s+01:00" % (TIMED[1][0], (START + datetime.timedelta(minutes=80 + 60)).isoformat())
        self.write("times.txt", "\n".join(lines) + "\n")
        run = self.render(self.timed, "--out", "filed", "--label", template, "--time-file", "times.txt", *SMALL)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        for m in MINUTES:
            self.assertEqual(self.frame("named", m), self.frame("filed", m), m)
        # The last file's label with its time written out as literal text: the same pixels.
        last = (START + datetime.timedelta(minutes=MINUTES[-1])).strftime("%b %d %H:%M")
        run = self.render(self.timed, "--out", "literal", "--label", last + " step {step}", "--part", "3/3",
                          *SMALL)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertEqual(self.frame("named", MINUTES[-1]), self.frame("literal", MINUTES[-1]))
        # The scene's own time line gives the same times as the options.
        with open(self.path(self.timed)) as f:
            scene = f.read()
        self.write("scened.txt", scene + "time_from_name Time_(\\d+) min 2026-03-01T00:00\n")
        run = self.render("scened.txt", "--out", "scened", "--label", template, "--part", "3/3", *SMALL)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertEqual(self.frame("named", MINUTES[-1]), self.frame("scened", MINUTES[-1]))
        # A day later is another label: the time does reach the pixels.
        run = self.render(self.timed, "--out", "later", "--label", template, *NAME_RULE,
                          "--time-start", "2026-03-02T00:00", "--part", "3/3", *SMALL)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotEqual(self.frame("named", MINUTES[-1]), self.frame("later", MINUTES[-1]))

    def test_hydrograph_and_envelope_in_time(self):
        probe = "%r,%r" % (X0 + 0.5, Y0 + 49.5)
        for start, expected in ((None, [str(60 * m) for m in MINUTES]),
                                ("2026-03-01T06:00", ["2026-03-01T%s:00Z" % t for t in ("06:00", "07:20")] +
                                 ["2026-03-02T08:10:00Z"])):
            rule = NAME_RULE + (["--time-start", start] if start else [])
            run = self.render(self.timed, "--quiet", "--probe", probe, "--csv", "out/gauge.csv",
                              "--envelope", "out/envelope", *rule)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(self.path("out/gauge.csv")) as f:
                rows = list(csv.reader(f))
            self.assertEqual(rows[0], ["file", "step", "value", "stacked_height", "time"])
            self.assertEqual([r[0] for r in rows[1:]], [name for name, _ in TIMED])
            self.assertEqual([r[4] for r in rows[1:]], expected)
            arrival = gdal.Open(self.path("out/envelope/envelope_arrival.tif")).ReadAsArray()
            seconds = gdal.Open(self.path("out/envelope/envelope_arrival_seconds.tif"))
            self.assertEqual(seconds.GetRasterBand(1).GetNoDataValue(), -9999)
            # Seconds from the start whatever the start: the step's time in the names.
            step_seconds = np.array([0.0] + [60.0 * m for m in MINUTES])
            wanted = np.where(arrival > 0, step_seconds[np.maximum(arrival, 0)], -9999)
            self.assertTrue((arrival > 1).any() and (arrival == -1).any())
            np.testing.assert_array_equal(seconds.ReadAsArray(), wanted)
        # Without the time options neither the column nor the file.
        os.remove(self.path("out/envelope/envelope_arrival_seconds.tif"))
        run = self.render(self.timed, "--quiet", "--probe", probe, "--csv", "out/gauge.csv",
                          "--envelope", "out/envelope")
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(self.path("out/gauge.csv")) as f:
            self.assertEqual(f.readline(), "file,step,value,stacked_height\n")
        self.assertEqual(sorted(os.listdir(self.path("out/envelope"))),
                         ["envelope_arrival.tif", "envelope_duration.tif", "envelope_max.tif"])

    def test_times_that_cannot_be_had_stop_the_run_before_anything_is_written(self):
        gap = "%s 0\n%s 60\n" % (TIMED[0][0], TIMED[2][0])
        seconds = "".join("%s %d\n" % (name, 60 * m) for (name, _), m in zip(TIMED, MINUTES))
        cases = (
            (gap, ["--label", "{time}", "--time-file", "times.txt"], 1,
             "vemo-render: times.txt names no time for flood_Time_80.tif\n"),
            (gap, ["--label", "{time}", "--time-from-name", r"Step_(\d+)"], 1,
             "vemo-render: flood_Time_0.tif: the time pattern 'Step_(\\d+)' does not match the name\n"),
            # Only the file shows that its times are durations.
            (seconds, ["--label", "{time:%F}", "--time-file", "times.txt"], 1,
             "vemo-render: --label {time:%F}: %F needs dates, and the times are durations: give a start time "
             "(--time-start)\n"),
            (seconds, ["--label", "{time}"], 1,
             "vemo-render: --label with {time} needs the files' times: give --time-from-name or --time-file, or a "
             "time_from_name or time_file line in the scene\n"),
            (seconds, ["--label", "{time", *NAME_RULE], 2,
             "vemo-render: --label: '{time' is no label template: '{time' has an unclosed {\n"
             "Try 'vemo-render --help'.\n"),
        )
        for times, args, status, message in cases:
            self.write("times.txt", times)
            run = self.render(self.timed, *args, *SMALL)
            self.assertEqual((run.returncode, run.stderr), (status, message), args)
            self.assertEqual(os.listdir(self.path("out")), [], args)

    def test_the_viewers_keys_h_and_x_write_times_with_a_time_line(self):
        # Nearly straight down over the terrain: key c finds a point at the window's centre.
        viewer = self.start_scene("grid dem.tif 200 180 150\ntif_dir timed 0 80 255 add 0.01\nout_dir out\n"
                                  "pos %r %r 60\nangles 0 -89.5\n" % (X0 + 30.5, Y0 + 25.2) +
                                  "time_from_name Time_(\\d+) min 2026-03-01T06:00\n")
        viewer.xdotool("mousemove", "--window", viewer.window, "500", "500")
        start = len(viewer.text())
        viewer.key("c")
        viewer.wait_for(r"probe x [-\d.]+ y [-\d.]+: .*\n", start=start)
        start = len(viewer.text())
        viewer.key("h")
        said = viewer.wait_for(r"hydrograph of 3 files: out/(hydrograph_\S+)\.csv, ", start=start)
        with open(self.path("out/%s.csv" % said.group(1))) as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0][-1], "time")
        expected = [(datetime.datetime(2026, 3, 1, 6) + datetime.timedelta(minutes=m)).isoformat() + "Z"
                    for m in MINUTES]
        self.assertEqual([r[-1] for r in rows[1:]], expected)
        start = len(viewer.text())
        viewer.key("x")
        viewer.wait_for(r"envelope_\{max,arrival,duration,arrival_seconds\}\.tif\n", start=start)
        arrival = gdal.Open(self.path("out/envelope_arrival.tif")).ReadAsArray()
        seconds = gdal.Open(self.path("out/envelope_arrival_seconds.tif")).ReadAsArray()
        step_seconds = np.array([0.0] + [60.0 * m for m in MINUTES])
        np.testing.assert_array_equal(seconds, np.where(arrival > 0, step_seconds[np.maximum(arrival, 0)], -9999))
        self.assertEqual(viewer.quit(), 0)

if __name__ == "__main__":
    unittest.main()

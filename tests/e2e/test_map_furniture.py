"""vemo-render's map furniture options on the series frames, with no X server."""

import os
import unittest

import numpy as np

from fixtures import read_png
from test_render import RenderCase


class MapFurnitureTest(RenderCase):
    def frames(self, folder, *options):
        result = self.render("scene.txt", "--quiet", "--size", "300x300", "--out", folder, *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result, {name: read_png(self.path(folder + "/" + name)) for name in sorted(os.listdir(self.path(folder)))}

    def test_scale_bar_and_north_arrow_change_only_their_corner_of_every_frame(self):
        _, plain = self.frames("out")
        os.mkdir(self.path("furnished"))
        result, furnished = self.frames("furnished", "--scalebar", "--north", "--legend", "bottom-left")
        self.assertEqual(sorted(plain), sorted(furnished))
        self.assertNotIn("scale bar hidden", result.stderr)
        for name in plain:
            changed = np.argwhere(np.any(plain[name] != furnished[name], axis=2))
            self.assertGreater(len(changed), 500, name)
            # The legends take the bottom-left corner: the bar and the arrow go bottom-right.
            self.assertGreaterEqual(changed[:, 0].min(), 150, name)
            self.assertGreaterEqual(changed[:, 1].min(), 150, name)


PANEL = (235, 235, 235)  # the legends' opaque panel
MARGIN = 10  # the map furniture's distance from the image's edges at factor 1


def panel_box(frame):
    """(top, left, bottom, right) of the legend's panel, bottom and right inclusive."""
    rows, columns = np.nonzero(np.all(frame == PANEL, axis=2))
    return rows.min(), columns.min(), rows.max(), columns.max()


def changed_box(a, b):
    """(top, left, bottom, right) of the pixels where two frames differ."""
    rows, columns = np.nonzero(np.any(a != b, axis=2))
    return rows.min(), columns.min(), rows.max(), columns.max()


def text_height(plain, labelled):
    """Rows from the top to the bottom of the label's white text (what the label changed to near white)."""
    rows, _ = np.nonzero(np.any(plain != labelled, axis=2) & np.all(labelled > 200, axis=2))
    return rows.max() - rows.min() + 1


class LegendAndLabelTest(RenderCase):
    """The frame label and the legend of a series, at frame sizes a report may ask for."""

    def setUp(self):
        super().setUp()
        self.write("legend.txt", self.scene.replace(
            "tif_dir series 0 80 255 add 0.01\n",
            "tif_dir series 0 80 255 add 0.01\nramp depth series\nlabel Water depth [m]\n"))
        self.runs = 0

    def frame(self, size, *options):
        """The first frame of the series at size, with options."""
        self.runs += 1
        folder = "run%d" % self.runs
        os.mkdir(self.path(folder))
        result = self.render("legend.txt", "--quiet", "--size", size, "--out", folder, *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return read_png(self.path(folder + "/" + sorted(os.listdir(self.path(folder)))[0]))

    def test_the_legend_is_whole_and_clear_of_the_edges_at_every_frame_size(self):
        natural = None
        for width, height in ((1000, 1000), (300, 300), (640, 200), (640, 120), (120, 400)):
            frame = self.frame("%dx%d" % (width, height))
            top, left, bottom, right = panel_box(frame)
            self.assertEqual((top, right), (MARGIN, width - 1 - MARGIN), (width, height))
            self.assertGreaterEqual(left, MARGIN, (width, height))
            self.assertLessEqual(bottom, height - 1 - MARGIN, (width, height))
            # Its text is there, whatever its size.
            legend = frame[top:bottom + 1, left:right + 1].astype(int)
            self.assertGreater(int(np.sum(np.all(legend < 60, axis=2))), 20, (width, height))
            if natural is None:
                natural = (bottom - top, right - left)
            elif height >= 300 and width >= 300:
                self.assertEqual((bottom - top, right - left), natural, (width, height))  # as before

    def test_a_long_label_wraps_clear_of_the_legend(self):
        plain = self.frame("640x360")
        short = self.frame("640x360", "--label", "step {step}")
        long_label = "Water depth over the flood plain of the lower valley, step {step} of the series"
        long = self.frame("640x360", "--label", long_label)
        top, left, bottom, right = panel_box(plain)
        # The legend is untouched and the label's box ends a margin short of it.
        self.assertTrue(np.array_equal(long[top:bottom + 1, left:right + 1], plain[top:bottom + 1, left:right + 1]))
        _, _, _, label_right = changed_box(plain, long)
        self.assertLess(label_right, left - MARGIN)
        # None of it is lost: it takes more lines than a short label.
        self.assertGreater(text_height(plain, long), 1.8 * text_height(plain, short))

    def test_tabs_are_spaces_and_line_breaks_start_a_new_line(self):
        plain = self.frame("640x360")
        spaced = self.frame("640x360", "--label", "step {step}")
        self.assertTrue(np.array_equal(self.frame("640x360", "--label", "step\t{step}"), spaced))
        self.assertTrue(np.array_equal(self.frame("640x360", "--label", "step\r\n{step}"),
                                       self.frame("640x360", "--label", "step\n{step}")))
        broken = self.frame("640x360", "--label", "step\n{step}")
        self.assertGreater(text_height(plain, broken), 1.8 * text_height(plain, spaced))
        self.assertLess(changed_box(plain, broken)[3], changed_box(plain, spaced)[3])


if __name__ == "__main__":
    unittest.main()

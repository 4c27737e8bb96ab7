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


if __name__ == "__main__":
    unittest.main()

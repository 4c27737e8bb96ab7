"""Start-up console output of a scene with every layer kind, and a fatal vector entry."""

import os
import unittest

from fixtures import write_lines, write_mesh, write_raster
from harness import ViewerTest

BANNER = "viewer for vemo-GPU. vemo-viewer@example.org 11.05.2017\n"


class SceneOutputTest(ViewerTest):
    def setUp(self):
        super().setUp()
        flat = [[5.0] * 6 for _ in range(4)]
        write_raster(self.path("dem.tif"), flat, x0=1000, ytop=2004)
        write_raster(self.path("depth.tif"), [[1.0] * 6 for _ in range(4)], x0=1000, ytop=2004)
        write_raster(self.path("u.tif"), flat, x0=1000, ytop=2004)
        write_raster(self.path("v.tif"), flat, x0=1000, ytop=2004)
        write_mesh(self.path("m"), [(1000, 2000, 1), (1004, 2000, 1), (1002, 2003, 1)], [(0, 1, 2)])
        write_lines(self.path("river.shp"), [[(1000, 2001), (1005, 2002)], [(1001, 2000), (1002, 2003)]])
        os.mkdir(self.path("series"))
        os.mkdir(self.path("out"))

    def test_every_layer_kind_prints_its_lines_in_order(self):
        viewer = self.start_scene(
            "grid dem.tif 200 180 150\n"
            "grid depth.tif 0 80 255 add\n"
            "mesh m 255 255 255\n"
            "vector river.shp 255 0 0\n"
            "vector_field dem.tif u.tif v.tif 2 255 255 0\n"
            "tif_dir series 0 0 255\n"
            "out_dir out\n"
            "grid missing.tif 1 2 3\n"
            "vector_field dem.tif u.tif nothing.tif 2 1 1 1\n")
        viewer.position()
        expected = (BANNER
                    + "dem.tif\n"
                    + "depth.tif\n"
                    + "#####\n"  # header, three nodes and the empty read at the end
                    + "###\n"
                    + "loaded mesh m: 3 points 0 lines 1 triangles\n"
                    + "river\n"
                    + "reading 2 features.....done\n"
                    + "u.tif\nv.tif\ndem.tif\n"
                    + "file missing.tif does not exist\n"
                    + "file missing file(s) for vector field\n"
                    + "height: 4 width: 6 xll: 1000.500000 yll: 2000.500000\n"
                    + "height: 4 width: 6 xll: 1000.500000 yll: 2000.500000\n")
        self.assertTrue(viewer.text().startswith(expected), viewer.text())
        self.assertEqual(viewer.quit(), 0)

    def test_a_vector_entry_that_is_no_vector_data_ends_the_run(self):
        self.write("notes.txt", "just text\n")
        scene = self.write("scene.txt", "grid dem.tif 1 1 1\nvector notes.txt 255 0 0\ngrid depth.tif 1 1 1\n")
        viewer = self.start(scene)
        self.assertEqual(viewer.wait_exit(), 1)
        self.assertEqual(viewer.text(), BANNER + "dem.tif\nOpen failed.\n")


if __name__ == "__main__":
    unittest.main()

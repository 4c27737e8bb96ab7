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

    def test_triangle_meshes_with_other_header_counts_are_drawn(self):
        # "N 2 1 0": one attribute (z), no marker; "N 2 0 1": no attribute
        # (z = 0), one marker. Both must give their nodes and triangles.
        nodes = [(1000, 2000, 7), (1004, 2000, 7), (1002, 2003, 7), (1006, 2003, 7)]
        with open(self.path("a.node"), "w") as f:
            f.write("4 2 1 0\n" + "".join("%d %r %r %r\n" % (k + 1, x, y, z) for k, (x, y, z) in enumerate(nodes)))
        with open(self.path("b.node"), "w") as f:
            f.write("# written by the mesher\n4 2 0 1\n"
                    + "".join("%d %r %r 1\n" % (k + 1, x, y) for k, (x, y, _) in enumerate(nodes)))
        for base in ("a", "b"):
            with open(self.path(base + ".ele"), "w") as f:
                f.write("2 3 0\n1 1 2 3\n2 2 4 3\n")
        viewer = self.start_scene("mesh a 255 0 0\nmesh b 0 255 0\npos 1003 1995 30\nangles 0 -60\n")
        viewer.position()
        text = viewer.text()
        self.assertNotIn("too few numbers", text)
        self.assertNotIn("invalid corners", text)
        self.assertEqual(text.count("4 points"), 2, text)
        self.assertEqual(viewer.quit(), 0)

    def test_a_vector_entry_that_is_no_vector_data_ends_the_run(self):
        self.write("notes.txt", "just text\n")
        scene = self.write("scene.txt", "grid dem.tif 1 1 1\nvector notes.txt 255 0 0\ngrid depth.tif 1 1 1\n")
        viewer = self.start(scene)
        self.assertEqual(viewer.wait_exit(), 1)
        self.assertEqual(viewer.text(), BANNER + "dem.tif\nOpen failed.\n")


if __name__ == "__main__":
    unittest.main()

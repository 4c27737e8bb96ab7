"""Flying with keys: the space key's position line after known key sequences."""

import unittest

from fixtures import write_raster
from harness import ViewerTest


class NavigationTest(ViewerTest):
    def setUp(self):
        super().setUp()
        # 20 x 20 cells of 1 m, level at 10 m; cell centres from (1000.5, 2000.5).
        write_raster(self.path("g.tif"), [[10.0] * 20] * 20, x0=1000, ytop=2020)

    def assertPosition(self, actual, expected):
        for a, e in zip(actual, expected):
            self.assertAlmostEqual(a, e, places=3, msg="%s != %s" % (actual, expected))

    def test_keys_move_the_camera_along_the_view(self):
        viewer = self.start_scene("grid g.tif 255 0 0\npos 1010 2010 50\nangles 450 -360\n")
        self.assertPosition(viewer.position(), (1010, 2010, 50, 90, 0))
        viewer.key("q", "q", "a")
        self.assertPosition(viewer.position(), (1010, 2010, 55, 90, 0))
        viewer.key("plus", "plus", "Up")  # step 11.25 along heading 90: +x
        self.assertPosition(viewer.position(), (1021.25, 2010, 55, 90, 0))
        viewer.key("Right")  # to the right of +x is -y
        self.assertPosition(viewer.position(), (1021.25, 1998.75, 55, 90, 0))
        viewer.key("minus", "Down", "Left")  # step 7.5
        self.assertPosition(viewer.position(), (1013.75, 2006.25, 55, 90, 0))
        self.assertEqual(viewer.quit(), 0)

    def test_pitch_tilts_forward_moves(self):
        viewer = self.start_scene("grid g.tif 255 0 0\npos 1010 2010 50\nangles 0 -30\n")
        viewer.key("Up", "Left")  # step 5: forward along the view, then left (-x)
        x, y, z, heading, pitch = viewer.position()
        self.assertPosition((x, y, z), (1010 - 5 * 0.8660254, 2010 + 5 * 0.8660254, 50 - 2.5))
        self.assertEqual((heading, pitch), (0, -30))
        self.assertEqual(viewer.quit(), 0)

    def test_height_zero_puts_camera_on_highest_vertex(self):
        rows = [[10.0] * 20 for _ in range(20)]
        rows[3][4] = 42.5
        write_raster(self.path("peak.tif"), rows, x0=1000, ytop=2020)
        viewer = self.start_scene("grid peak.tif 255 0 0\npos 1010 2010 0\n")
        self.assertPosition(viewer.position()[:3], (1010, 2010, 42.5))
        self.assertEqual(viewer.quit(), 0)

    def test_without_position_camera_stands_at_100_from_origin(self):
        viewer = self.start_scene("grid g.tif 255 0 0\n")
        self.assertPosition(viewer.position()[:3], (1100.5, 2100.5, 100))
        self.assertEqual(viewer.quit(), 0)

    def test_right_drag_turns_the_view_and_left_right_drag_does_not(self):
        viewer = self.start_scene("grid g.tif 255 0 0\npos 1010 2010 50\n")
        # wait_window left the pointer at (500, 500).
        viewer.xdotool("mousedown", "3")
        viewer.xdotool("mousemove", "--sync", "600", "550")
        viewer.xdotool("mouseup", "3")
        self.assertPosition(viewer.position(), (1010, 2010, 50, 20, 10))
        viewer.xdotool("mousedown", "1")
        viewer.xdotool("mousedown", "3")
        viewer.xdotool("mousemove", "--sync", "300", "300")
        viewer.xdotool("mouseup", "3")
        viewer.xdotool("mouseup", "1")
        self.assertPosition(viewer.position(), (1010, 2010, 50, 20, 10))
        self.assertEqual(viewer.quit(), 0)

    def test_unlisted_keys_change_nothing(self):
        viewer = self.start_scene("grid g.tif 255 0 0\npos 1010 2010 50\n")
        viewer.key("Q", "A", "x", "F1")
        self.assertPosition(viewer.position(), (1010, 2010, 50, 0, 0))
        self.assertEqual(viewer.quit(), 0)


if __name__ == "__main__":
    unittest.main()

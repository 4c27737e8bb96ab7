"""Program entry: banner, usage, --help, --version, missing scene file, empty scene, shaders, Esc."""

import unittest

from harness import ViewerTest

BANNER = "viewer for vemo-GPU. vemo-viewer@example.org 11.05.2017\n"


class StartupTest(ViewerTest):
    def test_no_argument_prints_usage_without_window(self):
        viewer = self.start(with_display=False)  # no display: opening a window would fail
        self.assertEqual(viewer.wait_exit(), 0)
        self.assertEqual(viewer.text(), BANNER + "use with an infile:\nvemo-viewer <infile>\n")

    def test_missing_scene_file(self):
        viewer = self.start("no-such-scene.txt")
        self.assertEqual(viewer.wait_exit(), 0)
        self.assertEqual(viewer.text(), BANNER + "file not found: no-such-scene.txt\n")

    def test_glut_options_alone_leave_no_scene_argument(self):
        viewer = self.start("-gldebug")
        self.assertEqual(viewer.wait_exit(), 0)
        self.assertEqual(viewer.text(), BANNER + "use with an infile:\nvemo-viewer <infile>\n")

    def test_help_version_and_key_list_print_and_exit_without_window(self):
        answers = {}
        for option in ("--help", "--version", "--list-keys"):
            viewer = self.start(option, with_display=False)  # no display: opening a window would fail
            self.assertEqual(viewer.wait_exit(), 0, option)
            answers[option] = viewer.text()
        self.assertTrue(answers["--help"].startswith("usage: vemo-viewer SCENE\n"), answers["--help"])
        self.assertEqual(answers["--version"], "vemo-viewer 0.1.0\n")
        self.assertIn("\nkeys:\n" + answers["--list-keys"], answers["--help"])
        self.assertIn("  m           screenshot at 4 × the window size", answers["--list-keys"])
        self.assertTrue(answers["--list-keys"].endswith("  Esc         quit\n"))

    def test_any_other_argument_is_a_scene_file(self):
        for name in ("--helpx", "-help", "help"):
            viewer = self.start(name)
            self.assertEqual(viewer.wait_exit(), 0)
            self.assertEqual(viewer.text(), BANNER + "file not found: %s\n" % name)

    def test_scene_of_comments_opens_window_and_ends_on_escape(self):
        viewer = self.start_scene("# nothing but a comment\n\n\t\n")
        position = viewer.position()
        # No layers: the camera stands at (100, 100, 100) relative to an origin
        # at the largest double, so only the height is a plain number.
        self.assertEqual(position[2], 100.0)
        self.assertEqual(viewer.quit(), 0)
        self.assertTrue(viewer.text().startswith(BANNER))
        self.assertNotIn("ERROR", viewer.text())


if __name__ == "__main__":
    unittest.main()

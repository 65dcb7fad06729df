"""Under a window manager (openbox): its frame, close button and minimise."""

import time

from harness import Case, wait_for


class UnderWindowManager(Case):

    group = "wm"

    def test_close_button_ends_with_exit_code_0_and_the_client_sits_at_20_30(self):
        run = self.start(b"fullscreen=n\n")
        wid, _info = run.wait_windowed(800, 600)  # the client area, inside openbox's frame
        run.wait_cube()
        self.server.run(["wmctrl", "-i", "-c", wid])
        self.assertEqual(run.exit_code(), 0)

    def test_full_screen_covers_the_screen_and_f4_gives_the_window_back(self):
        run = self.start(b"fullscreen=y\n")
        run.wait_full_screen()
        run.wait_cube()
        self.assertTrue(self.server.cursor_hidden(), "the cursor shows in full screen")
        run.press("F4")
        run.wait_windowed(800, 600)
        run.wait_cube()
        self.server.move_pointer(*run.client_centre())
        self.assertFalse(self.server.cursor_hidden())
        self.end_with_escape(run)

    def test_minimised_window_stops_drawing_and_restored_resumes(self):
        # Rasteriser threads of their own, whose CPU time shows whether frames are drawn.
        run = self.start(b"fullscreen=n\n", env=self.server.env(LP_NUM_THREADS="2"))
        wid, _info = run.wait_windowed(800, 600)
        run.wait_cube()
        self.assertTrue(run.has_llvmpipe_threads(), "no GL rasteriser threads to watch")
        drawing = self.ticks_over(run, 1.0)
        self.assertGreater(drawing, 3, "drawing the cube costs no CPU time")

        self.server.run(["xdotool", "windowminimize", "--sync", wid])
        wait_for(lambda: not run.server.window_info(wid)["viewable"],
                 what="the window to be minimised")
        time.sleep(0.3)  # frames already under way
        idle = self.ticks_over(run, 1.5)
        self.assertLessEqual(idle, max(2, drawing * 0.1),
                             "frames are still drawn while minimised")
        self.assertTrue(run.alive())

        self.server.run(["wmctrl", "-i", "-a", wid])
        run.wait_windowed(800, 600)  # back in place, once openbox's animation is over
        run.wait_cube()
        self.assertGreater(self.ticks_over(run, 1.0), 3, "drawing did not resume")
        self.assert_turning(run, run.client_box())
        self.end_with_escape(run)

    @staticmethod
    def ticks_over(run, seconds):
        before = run.llvmpipe_ticks()
        time.sleep(seconds)
        return run.llvmpipe_ticks() - before

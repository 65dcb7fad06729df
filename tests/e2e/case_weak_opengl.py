"""OpenGL drivers that offer less than Mesa's llvmpipe, as users meet them (remote X,
old or virtual-machine drivers, a server without GLX), made with Mesa's own switches:
the program either runs or says why it can't, and ends with its exit code, never by a
signal or an X error."""

import subprocess
import sys

from harness import (MB_ICONERROR, MB_OK, NO_DEVICE_EN, NO_DIRECT3D_EN, STEP_TIMEOUT, Case, Config,
                     Run, XServer)

# Mesa's switches that make a driver weaker; each row sets its own, none comes from outside.
MESA_SWITCHES = ("MESA_EXTENSION_OVERRIDE", "MESA_GL_VERSION_OVERRIDE", "LIBGL_ALWAYS_INDIRECT",
                 "LIBGL_ALWAYS_SOFTWARE")
NO_FRAMEBUFFER_OBJECTS = {"MESA_EXTENSION_OVERRIDE": "-GL_ARB_framebuffer_object "
                                                     "-GL_EXT_framebuffer_object "
                                                     "-GL_EXT_framebuffer_blit"}
EXT_FRAMEBUFFER_OBJECTS = {"MESA_EXTENSION_OVERRIDE": "-GL_ARB_framebuffer_object"}
EXT_WITHOUT_MULTISAMPLING = {"MESA_EXTENSION_OVERRIDE": "-GL_ARB_framebuffer_object "
                                                        "-GL_EXT_framebuffer_multisample"}
INDIRECT = {"LIBGL_ALWAYS_INDIRECT": "1"}

NO_DIRECT3D = (NO_DIRECT3D_EN[0], NO_DIRECT3D_EN[1] + "\n" + NO_DIRECT3D_EN[2],
               MB_OK | MB_ICONERROR)
WINDOW = "a window"
FULL = "full screen"
# The server itself ends at the first context of this kind any client makes current
# (Debian 13's Xvfb, 21.1.16 with Mesa 25, at an indirect one): no dialog can show.
DISPLAY_LOST = "the display lost"

# What the stand-in must never leave behind on standard error.
FATAL_LINES = ("X Error of failed request", "No provider of", "Unable to interpret GL_VERSION")


class WeakOpenGl(Case):

    group = "gl"

    ROWS = [
        # (what, Mesa's switches, Xvfb's extra arguments, init.txt,
        #  what shows: WINDOW or FULL with the cube, or the message)
        ("no framebuffer objects: a window in the desktop's format draws without one",
         NO_FRAMEBUFFER_OBJECTS, (), b"fullscreen=n\n", WINDOW),
        ("no framebuffer objects: full screen at the desktop's size and depth",
         NO_FRAMEBUFFER_OBJECTS, (), b"fullscreen=y\nwidth=1280\nheight=1024\ncolorbit=32\n",
         FULL),
        ("no framebuffer objects: full screen scaled from 800 x 600 is refused",
         NO_FRAMEBUFFER_OBJECTS, (), b"fullscreen=y\n", NO_DEVICE_EN),
        ("no framebuffer objects: a 16-bit back buffer on a 24-bit desktop is refused",
         NO_FRAMEBUFFER_OBJECTS, (), b"fullscreen=y\nwidth=1280\nheight=1024\ncolorbit=16\n",
         NO_DEVICE_EN),
        ("no framebuffer objects: multisampling is refused",
         NO_FRAMEBUFFER_OBJECTS, (), b"fullscreen=n\nmultisample=4\n", NO_DEVICE_EN),
        ("OpenGL 2.1 with the EXT framebuffer extensions: full screen scaled, 4 samples",
         EXT_FRAMEBUFFER_OBJECTS, (), b"fullscreen=y\nmultisample=4\n", FULL),
        ("EXT framebuffer objects without multisampling: 4 samples are refused",
         EXT_WITHOUT_MULTISAMPLING, (), b"fullscreen=y\nmultisample=4\n", NO_DEVICE_EN),
        ("no swap control (Xvfb's GLX): full screen with vsync paces itself",
         {}, (), b"fullscreen=y\nsynchronization=y\n", FULL),
        ("OpenGL 1.3", {"MESA_GL_VERSION_OVERRIDE": "1.3"}, (), b"fullscreen=n\n", NO_DIRECT3D),
        ("indirect GLX, which the server refuses", INDIRECT, (), b"fullscreen=n\n", NO_DIRECT3D),
        ("indirect GLX the server allows (+iglx), but no OpenGL 2.1 context", INDIRECT,
         ("+iglx",), b"fullscreen=n\n", NO_DIRECT3D),
        ("a server without GLX", {}, ("-extension", "GLX"), b"fullscreen=n\n", NO_DIRECT3D),
    ]

    def test_each_driver_runs_the_cube_or_says_why_not_with_exit_code_1(self):
        for what, switches, xvfb_args, init_txt, shows in self.ROWS:
            with self.subTest(what):
                # A server for each row: nothing a failed row leaves on the screen (the
                # dialog of a program it had to end) is taken for the next row's.
                server = XServer(xvfb_args=xvfb_args).start()
                try:
                    if self.server_falls_over(server, switches):
                        server.stop()
                        server = XServer(xvfb_args=xvfb_args).start()
                        shows = DISPLAY_LOST
                    self.check_row(server, switches, init_txt, shows)
                finally:
                    server.stop()

    @staticmethod
    def row_env(server, switches):
        env = server.env()
        for name in MESA_SWITCHES:
            env.pop(name, None)
        env.update(switches)
        return env

    def server_falls_over(self, server, switches):
        """Whether a GL context made as the row's switches ask ends the server, whoever
        makes it (the probe, not the program): the server's own fault."""
        probe = subprocess.run([Config.probe, "gl"], env=self.row_env(server, switches),
                               timeout=STEP_TIMEOUT, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        if probe.returncode == 0 or server.run(["xdpyinfo"], check=False).returncode == 0:
            return False
        status = server.xvfb.wait(STEP_TIMEOUT)
        print("\n  the server ended (status %d) at the probe's GL context: %s"
              % (status, probe.stderr.strip()), file=sys.stderr)
        return True

    def check_row(self, server, switches, init_txt, shows):
        run = Run(server, init_txt, env=self.row_env(server, switches))
        if shows == DISPLAY_LOST:
            # What is left to the program: to end with its exit code as the connection
            # goes, not by a signal, and to wait for nothing.
            try:
                self.assertEqual(run.exit_code(), 1, "standard error: %r" % run.stderr())
                server.xvfb.wait(STEP_TIMEOUT)  # gone, not left hanging
                for line in FATAL_LINES:
                    self.assertNotIn(line, run.stderr())
            finally:
                run.close(windows=False)
            return
        try:
            if shows in (WINDOW, FULL):
                if shows == FULL:
                    run.wait_full_screen()
                else:
                    run.wait_windowed(800, 600)
                run.wait_cube()
                self.end_with_escape(run)
            else:
                dialog = run.wait_dialog(shows[0])
                self.assert_dialog_says(dialog, shows)
                dialog.dismiss()
                self.assertEqual(run.exit_code(), 1)
            for line in FATAL_LINES:
                self.assertNotIn(line, run.stderr())
        finally:
            run.close()

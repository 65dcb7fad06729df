#!/usr/bin/python3
"""How the weston row tells a window its window manager lost from one it showed, read
from the manager's log as weston 14 writes it; and what its private namespace keeps
from the X servers outside."""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktops  # noqa: E402
import skips  # noqa: E402

DAY = "2027-01-02 22:13:"


def at(seconds, event):
    return "[%s%06.3f][xwm-wm-x11] %s" % (DAY, seconds, event)


def seconds(value):
    return datetime.datetime.strptime(DAY + "00", "%Y-%m-%d %H:%M:%S").timestamp() + value


def mapped(window, frame, when):
    """A window asked for, and paired with its surface at `when`."""
    return [at(when - 0.01, "XCB_MAP_REQUEST (window %d, 0x55f4499cd260, frame %d, "
                            "800x600 @ 240,212)" % (window, frame)),
            at(when, "XWM: map shell surface, win %d, weston_surface 0x55f4499fed60, "
                     "xwayland surface 0x55f449a04780" % window)]


def placed(frame, when):
    return [at(when, "XWM: configure window %d: x=0 y=0" % frame)]


def unmapped(window, frame, when):
    return [at(when, "XCB_UNMAP_NOTIFY (window %d, event %d)" % (window, frame)),
            at(when, "XCB_UNMAP_NOTIFY (window %d, event 568)" % window)]


class LostWindows(unittest.TestCase):
    def test_a_window_paired_and_never_placed_is_lost_once_it_has_waited(self):
        cases = [
            # (what, log lines, now, lost: (window, when paired))
            ("shown, then closed", mapped(100, 10, 1.0) + placed(10, 1.01)
             + unmapped(100, 10, 9.0), 30.0, []),
            ("never placed, closed 20 s on", mapped(100, 10, 1.0) + unmapped(100, 10, 21.0),
             30.0, [(100, 1.0)]),
            ("never placed, closed within a moment", mapped(100, 10, 1.0)
             + unmapped(100, 10, 1.5), 30.0, []),
            ("never placed, still mapped", mapped(100, 10, 1.0), 30.0, [(100, 1.0)]),
            ("paired just now", mapped(100, 10, 29.0), 30.0, []),
            # Another window's frame placed says nothing of this one.
            ("another frame placed", mapped(100, 10, 1.0) + mapped(200, 20, 2.0)
             + placed(20, 2.01), 30.0, [(100, 1.0)]),
            # One surface lost, then the same program's next window shown.
            ("lost, then the next shown", mapped(100, 10, 1.0) + unmapped(100, 10, 22.0)
             + mapped(101, 11, 22.1) + placed(11, 22.2), 30.0, [(100, 1.0)]),
            # The next run's program gets the same window id, and loses it again.
            ("the same id lost in two runs", mapped(100, 10, 1.0) + unmapped(100, 10, 12.0)
             + mapped(100, 11, 13.0) + unmapped(100, 11, 24.0), 30.0,
             [(100, 1.0), (100, 13.0)]),
        ]
        for what, lines, now, lost in cases:
            with self.subTest(what):
                log = "\n".join(["[22:12:58.100] weston 14.0.2", "  a line of a property"]
                                + lines)
                self.assertEqual(desktops.lost_windows(log, seconds(now)),
                                 [(window, seconds(paired)) for window, paired in lost])

    def test_another_scopes_lines_and_an_empty_log_lose_nothing(self):
        proto = "[%s09.484][proto] client 0x5 rq wl_surface@41.commit()" % DAY
        self.assertEqual(desktops.lost_windows(proto, seconds(60)), [])
        self.assertEqual(desktops.lost_windows("", seconds(60)), [])


class PrivateNamespace(unittest.TestCase):
    def setUp(self):
        # As the weston row itself: a skip only where the user is not root; as root, no
        # unshare is a fault of the install.
        if os.geteuid() != 0:
            self.skipTest(skips.marker("not-root", "a private mount and network namespace "
                                       "(unshare) takes root"))
        self.assertIsNotNone(shutil.which("unshare"), "no unshare, which util-linux has and "
                             "the install step installs")

    def test_the_servers_files_stay_inside(self):
        """A server inside writes its lock and its compiled keymap where one of the same
        display number outside writes its own: neither may meet the other's."""
        names = ["/tmp/.X5-lock-velmorin-probe-%d" % os.getpid(),
                 os.path.join(desktops.XKM_FOLDER, "server-5-velmorin-probe-%d.xkm" % os.getpid())]
        if not os.path.isdir(desktops.XKM_FOLDER):
            names.pop()
        kept = tempfile.mkdtemp(prefix="velmorin-kept-", dir="/tmp")
        self.addCleanup(shutil.rmtree, kept)
        inside = textwrap.dedent("""
            import sys
            sys.path.insert(0, %r)
            import desktops
            desktops.enter_private_namespace([%r])
            for name in %r:
                open(name, "w").close()
            open(%r, "w").close()
            """ % (os.path.dirname(os.path.abspath(__file__)), kept, names,
                   os.path.join(kept, "seen")))
        for name in names:
            self.addCleanup(lambda name=name: os.path.exists(name) and os.unlink(name))
        subprocess.run(["unshare", "--mount", "--net", sys.executable, "-c", inside],
                       check=True, timeout=60)
        self.assertTrue(os.path.exists(os.path.join(kept, "seen")), "the kept folder was not kept")
        for name in names:
            self.assertFalse(os.path.exists(name), "%s reached the machine's own" % name)


if __name__ == "__main__":
    unittest.main(verbosity=2)  # a skip's reason in the output, for the table of skips

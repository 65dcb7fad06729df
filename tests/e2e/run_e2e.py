#!/usr/bin/env python3
"""Runs the end-to-end cases of one group on a private X server.

  run_e2e.py --program build/velmorin --probe build/tests/e2e_probe \\
             --message-box build/tests/e2e_message_box --data data
             [--picture-reference build/tests/picture_reference]
             [--picture-hold build/tests/picture_hold.so]
             --group desktop|wm|gl|all [--desktop NAME] [--save-images docs/images] [-k NAME]

desktop: cases that need no window manager, sharing one Xvfb.
wm:      cases that need a window manager, on one desktop of tests/support/desktops.py
         (--desktop: openbox, xfwm4, icewm, fluxbox, i3, mutter-x11, kwin-x11, mutter-wayland,
         weston-xwayland, gnome-shell-wayland, kwin-wayland, and the native rows
         mutter-wayland-native, weston-wayland, gnome-shell-wayland-native,
         kwin-wayland-native; openbox by default). A desktop that does not start fails
         the group, with what it logged.
gl:      OpenGL drivers that offer less, made with Mesa's switches (and servers of
         their own where the server is the difference).
--save-images writes the README's pictures (windowed cube, wireframe) as PNG.

A case skips only for a reason of tests/README.md's list ("[skip: REASON] why"); any
other skip fails its group. The run ends with 1 when anything failed, SKIPPED (77)
when a case or a group skipped, else 0.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import desktops  # noqa: E402  (harness put tests/support on the path)
import skips  # noqa: E402

GROUPS = ("desktop", "wm", "gl")
SKIPPED = 77  # CTest's SKIP_RETURN_CODE


class TimedResult(unittest.TextTestResult):
    """Prints every case with its result and time at the end."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.timings = []
        self._started = {}

    def startTest(self, test):
        self._started[test.id()] = time.monotonic()
        super().startTest(test)

    def _finish(self, test, verdict, started_by=None):
        started = self._started.get((started_by or test).id(), time.monotonic())
        self.timings.append((test.id().split(".", 1)[-1], verdict, time.monotonic() - started))

    def addSuccess(self, test):
        super().addSuccess(test)
        self._finish(test, "ok")

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._finish(test, "FAIL")

    def addError(self, test, err):
        super().addError(test, err)
        self._finish(test, "ERROR")

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        self._finish(test, "skipped")

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self._finish(subtest, "FAIL", started_by=test)

    def refused_skips(self):
        """The skips that name no reason of tests/README.md."""
        known = skips.reasons()
        return [(test, why) for test, why in self.skipped
                if not any(reason in known for reason, _detail in skips.find(why))]


def load_cases(group, pattern, desktop):
    loader = unittest.TestLoader()
    if pattern:
        loader.testNamePatterns = ["*%s*" % pattern]
    here = os.path.dirname(os.path.abspath(__file__))
    suite = loader.discover(here, pattern="case_*.py", top_level_dir=here)
    selected = unittest.TestSuite()

    def walk(item):
        if isinstance(item, unittest.TestSuite):
            for child in item:
                walk(child)
        elif getattr(item, "group", None) == group:
            wanted = getattr(item, "desktops", ("openbox",))
            if group != "wm" or wanted is None or desktop in wanted:
                selected.addTest(item)
        elif isinstance(item, unittest.loader._FailedTest):  # an import error: show it
            selected.addTest(item)

    walk(suite)
    return selected


def run_group(group, pattern, desktop):
    """True, False, SKIPPED where a case skipped for a reason of tests/README.md, or
    None when the group selects no case."""
    cases = load_cases(group, pattern, desktop)
    if cases.countTestCases() == 0:
        return None
    try:
        server = harness.XServer(desktop=desktop if group == "wm" else None).start()
    except desktops.StartFailed as error:
        print("FAILED: group %s: desktop %s did not start: %s" % (group, desktop, error),
              flush=True)
        return False
    harness.Config.server = server
    print("group %s on display %s (%s)" % (group, server.display,
                                            desktop if group == "wm" else "Xvfb"), flush=True)
    started = time.monotonic()
    try:
        runner = unittest.TextTestRunner(verbosity=2, resultclass=TimedResult, stream=sys.stdout)
        result = runner.run(cases)
    finally:
        server.stop()
    print("\ngroup %s: %.1f s" % (group, time.monotonic() - started))
    for name, verdict, elapsed in result.timings:
        print("  %-70s %-7s %5.1f s" % (name, verdict, elapsed))
    refused = result.refused_skips()
    for test, why in refused:
        print("FAILED: %s skipped naming no reason of tests/README.md: %s" % (test.id(), why))
    for test, why in result.skipped:
        if (test, why) not in refused:
            print("%s: %s" % (test.id(), why))
    if not result.wasSuccessful() or refused:
        return False
    return SKIPPED if result.skipped else True


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default="build/velmorin")
    parser.add_argument("--probe", default="build/tests/e2e_probe")
    parser.add_argument("--message-box", default="build/tests/e2e_message_box")
    parser.add_argument("--data", default="data")
    parser.add_argument("--picture-reference", default="build/tests/picture_reference")
    parser.add_argument("--picture-hold", default="build/tests/picture_hold.so")
    parser.add_argument("--group", choices=GROUPS + ("all",), default="all")
    parser.add_argument("--desktop", choices=sorted(desktops.DESKTOPS), default="openbox")
    parser.add_argument("--in-private-namespace", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--save-images", metavar="DIR")
    parser.add_argument("-k", metavar="NAME", help="run only cases whose name contains NAME")
    options = parser.parse_args()

    harness.Config.program = os.path.abspath(options.program)
    harness.Config.probe = os.path.abspath(options.probe)
    harness.Config.message_box = os.path.abspath(options.message_box)
    harness.Config.data_dir = os.path.abspath(options.data)
    harness.Config.picture_reference = os.path.abspath(options.picture_reference)
    harness.Config.picture_hold = os.path.abspath(options.picture_hold)
    harness.Config.images_dir = (os.path.abspath(options.save_images)
                                 if options.save_images else None)
    for path in (harness.Config.program, harness.Config.probe, harness.Config.message_box,
                 harness.Config.picture_reference):
        if not os.access(path, os.X_OK):
            print("not found: %s" % path, file=sys.stderr)
            return 2

    groups = GROUPS if options.group == "all" else (options.group,)
    if "wm" in groups and desktops.DESKTOPS[options.desktop].private_namespace:
        if not options.in_private_namespace:
            return run_in_private_namespace(options)
        desktops.enter_private_namespace([harness.Config.program, harness.Config.probe,
                                          harness.Config.data_dir,
                                          os.path.dirname(os.path.dirname(os.path.abspath(__file__)))])
    results = {group: run_group(group, options.k, options.desktop) for group in groups}
    ok = True
    for group, result in results.items():
        # A group asked for by name that selects nothing checked nothing: a renamed case
        # or a wrong group attribute must not read as a pass.
        if result is None and options.group != "all":
            print("group %s selects no case" % group, file=sys.stderr)
            ok = False
        ok = ok and result is not False
    ran = [result for result in results.values() if result is not None]
    if not ran:
        print("no case selected", file=sys.stderr)
        return 1
    if not ok:
        return 1
    return SKIPPED if any(result == SKIPPED for result in ran) else 0


def run_in_private_namespace(options):
    """This run again, in a mount and network namespace of its own (as root)."""
    if os.geteuid() != 0:
        print(skips.marker("not-root", "desktop %s needs a private mount and network "
                           "namespace (unshare), which only root makes" % options.desktop),
              flush=True)
        return SKIPPED
    if shutil.which("unshare") is None:
        print("FAILED: desktop %s: no unshare, which util-linux has and the install step "
              "installs" % options.desktop, flush=True)
        return 1
    argv = ["unshare", "--mount", "--net", "--", sys.executable] + sys.argv + [
        "--in-private-namespace"]
    return subprocess.call(argv)


if __name__ == "__main__":
    sys.exit(main())

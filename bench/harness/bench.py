#!/usr/bin/python3
"""Runs the program and its references side by side on a private Xvfb and prints
one table of ratios. See bench/README.md for what each row measures and how.

Every comparison alternates its runs (A B A B ...; the frame-rate and texture rows also
swap which side runs first in every other pair: A B B A ...) so that drift on a shared
machine hits both sides alike; each row gives the medians, the spread (half the range
as a percentage of the median) and the median of the per-pair ratios. How a row is
judged is in verdicts.py.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "support"))
import desktops  # noqa: E402
import polling  # noqa: E402
import verdicts  # noqa: E402  (beside this file)
import x_server  # noqa: E402

XVFB_SIZE = (2000, 1200)  # room for a 1920 x 1080 client at (20, 30)
WARMUP_FRAMES = 60


def log(message):
    print(message, file=sys.stderr, flush=True)


# ---------------------------------------------------------------------------
# Display

class Xvfb:
    """A private Xvfb at XVFB_SIZE, on a display number it picks itself (-displayfd):
    no race with other servers on a shared machine."""

    def __init__(self):
        self.process, self.display = x_server.start_xvfb(XVFB_SIZE)
        polling.wait_for(lambda: subprocess.call(
            ["xdpyinfo", "-display", self.display],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0,
            15, interval=0.05, what="Xvfb to answer")

    def stop(self):
        x_server.terminate(self.process, grace=5)


# ---------------------------------------------------------------------------
# Running one traced process

class Run:
    """One finished process: its present times (ns, monotonic), window events,
    peak resident set, exit status and standard output."""

    def __init__(self, spawn_ns, records, rc, maxrss_kb, stdout):
        self.spawn_ns = spawn_ns
        self.records = records
        self.rc = rc
        self.maxrss_kb = maxrss_kb
        self.stdout = stdout

    def presents(self):
        return [ns for kind, ns, _ in self.records if kind == "present"]

    def first_present_ms(self):
        presents = self.presents()
        return (presents[0] - self.spawn_ns) / 1e6 if presents else None

    def fps(self, first, last):
        """Frames per second over presents first..last (indices into the presents)."""
        return verdicts.mean_rate(self.presents()[first:last + 1])

    def median_fps(self, first, last):
        """Frames per second from the median present interval over first..last: a
        frame preempted by another process on a shared machine does not move it, and
        neither does a stall that comes every few frames."""
        intervals = self.intervals_ms(first + 1, last)
        return 1000 / statistics.median(intervals) if intervals else None

    def settled(self):
        """The first and last present measured: the whole run but its first frames (at
        most WARMUP_FRAMES, at most a third of the run)."""
        count = len(self.presents())
        return min(WARMUP_FRAMES, count // 3), count - 1

    def settled_fps(self):
        """Frames / seconds over the settled part of the run: what a user sees drawn,
        every stall counted."""
        return self.fps(*self.settled())

    def settled_median_fps(self):
        return self.median_fps(*self.settled())

    def settled_p99_ms(self):
        """The 99th percentile present interval of the settled part of the run."""
        first, last = self.settled()
        return verdicts.percentile(self.intervals_ms(first + 1, last), 0.99)

    def intervals_ms(self, first, last):
        presents = self.presents()
        return [(presents[i] - presents[i - 1]) / 1e6
                for i in range(max(first, 1), min(last + 1, len(presents)))]


class FrameCase:
    """Settings of a frame-rate row other than the windowed 32-bit default: the
    program's init.txt, the screen it runs on (None: the bench's Xvfb), and the
    reference's size and options."""

    def __init__(self, label="", versus="", fullscreen=False, colorbits=32, samples=0,
                 display=None, reference_size=None, reference_args=(), target=">= 0.95"):
        self.label = label
        self.versus = versus
        self.fullscreen = fullscreen
        self.colorbits = colorbits
        self.samples = samples
        self.display = display
        self.reference_size = reference_size
        self.reference_args = tuple(reference_args)
        self.target = target


class Bench:
    def __init__(self, args, xvfb):
        self.args = args
        self.xvfb = xvfb
        self.build = os.path.abspath(args.build)
        self.repo = os.path.abspath(args.repo)
        self.program = os.path.abspath(args.program or os.path.join(self.build, "velmorin"))
        self.shim = os.path.join(self.build, "bench", "velmorin_frame_shim.so")
        self.tools = os.path.join(self.build, "bench")
        # Under the build directory: nothing else there tidies up behind our back.
        self.scratch = tempfile.mkdtemp(prefix="scratch-", dir=self.tools)
        self.texture = os.path.join(self.repo, "data", "textura.jpg")
        self.rows = []
        self.desktop = None  # a desktop of tests/support/desktops.py, else the bare Xvfb
        self.label = ""  # added to the rows' names: the desktop measured on

    def cleanup(self):
        if self.args.keep:
            log("scratch kept in %s" % self.scratch)
        else:
            shutil.rmtree(self.scratch, ignore_errors=True)

    def env(self, extra=None):
        if self.desktop is not None:
            env = self.desktop.env()  # with SDL_VIDEODRIVER=wayland on Wayland itself
        else:
            env = dict(os.environ)
            env["DISPLAY"] = self.xvfb.display
            env.pop("SDL_VIDEODRIVER", None)
        if self.args.lp_threads:
            # The same fixed number of rasteriser threads on both sides: a software
            # renderer with one thread per core is at the mercy of every other process.
            env["LP_NUM_THREADS"] = str(self.args.lp_threads)
        env.update(extra or {})
        return env

    def run(self, command, cwd, script="", timeout=120, extra_env=None, traced=True):
        log_path = os.path.join(self.scratch, "present.log")
        out_path = os.path.join(self.scratch, "stdout.txt")
        if os.path.exists(log_path):
            os.remove(log_path)
        env = self.env(extra_env)
        if traced:
            env["LD_PRELOAD"] = self.shim
            env["VELMORIN_BENCH_LOG"] = log_path
            env["VELMORIN_BENCH_SCRIPT"] = script
        with open(out_path, "w") as out:
            spawn_ns = time.monotonic_ns()
            process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out,
                                       stderr=subprocess.DEVNULL)
        rusage, status = self._wait(process, timeout)
        records = []
        if traced and os.path.exists(log_path):
            with open(log_path) as f:
                for line in f:
                    kind, ns, window = line.split()
                    records.append((kind, int(ns), int(window)))
        with open(out_path) as f:
            stdout = f.read()
        return Run(spawn_ns, records, status, rusage.ru_maxrss if rusage else 0, stdout)

    @staticmethod
    def _wait(process, timeout):
        deadline = time.monotonic() + timeout
        while True:
            pid, status, rusage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                process.returncode = os.waitstatus_to_exitcode(status)
                return rusage, process.returncode
            if time.monotonic() > deadline:
                log("  timed out: stopping %s" % process.args[0])
                process.send_signal(signal.SIGTERM)
                deadline = time.monotonic() + 5
                timeout = None
            if timeout is None and time.monotonic() > deadline:
                process.kill()
            time.sleep(0.005)

    # -- working directories ------------------------------------------------

    def program_dir(self, name, width, height, fullscreen=False, vsync=False, colorbits=32,
                    multisample=0):
        """A working directory with our own init.txt and the program's texture."""
        directory = os.path.join(self.scratch, name)
        os.makedirs(os.path.join(directory, "data"), exist_ok=True)
        shutil.copy(self.texture, os.path.join(directory, "data", "textura.jpg"))
        with open(os.path.join(directory, "data", "init.txt"), "w") as f:
            f.write("width = %d\nheight = %d\ncolorbit = %d\nfullscreen = %s\n"
                    "language = 0\nsynchronization = %s\nmultisample = %d\n"
                    % (width, height, colorbits, "y" if fullscreen else "n",
                       "y" if vsync else "n", multisample))
        return directory

    def run_program(self, directory, script, timeout=120, extra_env=None, command=None):
        return self.run(command or [self.program], directory, script, timeout, extra_env)

    def run_reference(self, width, height, frames, wireframe=False, extra_env=None, extra=()):
        command = [os.path.join(self.tools, "reference_cube"), "--width", str(width),
                   "--height", str(height), "--frames", str(frames), "--texture", self.texture]
        if wireframe:
            command.append("--wireframe")
        command += list(extra)
        return self.run(command, self.scratch, extra_env=extra_env)

    def add(self, name, ours, theirs, unit, ratio, target, note=""):
        self.rows.append((name + self.label, ours, theirs, unit, ratio, target, note))
        log("  %s: %s | %s %s | ratio %s %s" % (name + self.label, ours, theirs, unit, ratio, note))

    def on_desktops(self):
        """Start-up and F4 on the desktops Linux users run, each against the same plain
        SDL GL window on that desktop in the same run."""
        for name in self.args.desktops.split(","):
            try:
                self.desktop = desktops.start(name)
            except desktops.Unavailable as reason:
                log("  %s skipped: %s" % (name, reason))
                continue
            self.label = " (%s)" % name
            try:
                self.startup()
                self.rebuild()
            finally:
                self.desktop.stop()
                self.desktop, self.label = None, ""

    # -- measurements --------------------------------------------------------

    def frames_for(self, width):
        return self.args.frames if width <= 1024 else self.args.frames // 2

    def frame_rate(self, width, height, wireframe=False, case=None):
        """Runs of a fixed length in time (Esc pressed by the shim), so that a loaded
        machine makes them no longer. Judged on frames / seconds of each run (every
        stall counts); the median interval's rate and the 99th percentile frame time
        are shown beside it. The pairs alternate which side runs first. With a target,
        pairs are added (up to --max-pairs) until the 95 % interval of the median ratio
        lies wholly on one side of the target; the row says "not decided" when it never
        does, or when more than one pair in five was lost (a run without frames).

        case (a FrameCase) runs the program with other settings (full screen, 16 bits,
        samples) on another screen, against the reference as it asks."""
        case = case or FrameCase()
        directory = self.program_dir("fps", width, height, fullscreen=case.fullscreen,
                                     colorbits=case.colorbits, multisample=case.samples)
        timed = {"VELMORIN_BENCH_ESC_MS": str(int(self.args.seconds * 1000))}
        if case.display:
            timed["DISPLAY"] = case.display
        script = "1:down:P" if wireframe else ""
        target = "" if wireframe else case.target

        def measured(pairs):
            kept = [(a, b) for a, b in pairs
                    if a.settled_fps() is not None and b.settled_fps() is not None]
            return ([a.settled_fps() for a, _ in kept], [b.settled_fps() for _, b in kept],
                    kept, len(pairs) - len(kept))

        def enough(pairs):
            ours, theirs, _, lost = measured(pairs)
            if ours:
                log("  %d pairs, last %.1f / %.1f frames/s" % (len(pairs), ours[-1], theirs[-1]))
            return verdicts.decided(verdicts.spread_verdict(ours, theirs, target, lost)[0])

        most = max(self.args.max_pairs, self.args.pairs) if target else self.args.pairs
        pairs = verdicts.alternate_pairs(
            lambda: self.run_program(directory, script, extra_env=timed),
            lambda: self.run_reference(*(case.reference_size or (width, height)), 10 ** 9,
                                       wireframe, extra_env=timed, extra=case.reference_args),
            self.args.pairs, most, enough if target else (lambda pairs: False))
        ours, theirs, kept, lost = measured(pairs)
        for a, b in pairs:
            if (a, b) not in kept:
                log("  no frames (program rc %s, reference rc %s)" % (a.rc, b.rc))
        ratios = pair_ratios(ours, theirs)
        label = case.label or "%s %dx%d" % ("wireframe (P held)" if wireframe else "frame rate",
                                            width, height)

        def rate_text(runs, rates):
            """The mean rates, and beside them the rate of the median interval."""
            if not runs:
                return summary(rates)
            return "%s (median interval %.1f)" % (
                summary(rates), statistics.median(r.settled_median_fps() for r in runs))

        def p99(runs):
            return "%.1f" % statistics.median(r.settled_p99_ms() for r in runs)

        ours_runs, theirs_runs = [a for a, _ in kept], [b for _, b in kept]
        judged = ""
        if target:
            judged, interval = verdicts.spread_verdict(ours, theirs, target, lost)
            judged += " (%d pairs%s)" % (len(ratios), ", 95 %% interval of the median %.2f-%.2f"
                                         % interval if interval else "")
        elif lost:
            judged = "(%s)" % verdicts.lost_text(lost, len(kept))
        if kept:
            judged += "%s99th percentile frame time %s ms vs %s ms" % (
                "; " if judged else "", p99(ours_runs), p99(theirs_runs))
        self.add(label + " vs raw OpenGL" + case.versus, rate_text(ours_runs, ours),
                 rate_text(theirs_runs, theirs), "frames/s",
                 ratio_text(ratios), target, judged)
        if not wireframe and not case.label:
            ours_rss = [a.maxrss_kb / 1024 for a, _ in kept]
            theirs_rss = [b.maxrss_kb / 1024 for _, b in kept]
            self.add("peak memory %dx%d vs raw OpenGL" % (width, height), summary(ours_rss),
                     summary(theirs_rss), "MiB", ratio_text(pair_ratios(ours_rss, theirs_rss)),
                     "<= 1.2", verdicts.median_verdict(ours_rss, theirs_rss, "<= 1.2", lost))

    def window_sizes(self):
        """The windowed frame rate and peak memory from 640 x 480 to 3840 x 2160 (the two
        largest windows reach past the bench's Xvfb screen: both sides draw them whole,
        and the server shows what fits)."""
        for width, height in ((640, 480), (1280, 720), (2560, 1440), (3840, 2160)):
            self.frame_rate(width, height)

    def on_screen(self, size, measure):
        """measure(display) on a private Xvfb of that size, stopped after."""
        process, display = x_server.start_xvfb(size)
        try:
            polling.wait_for(lambda: subprocess.call(
                ["xdpyinfo", "-display", display],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0,
                15, interval=0.05, what="Xvfb to answer")
            measure(display)
        finally:
            x_server.terminate(process, grace=5)

    def fullscreen_frames(self):
        """Full screen at 800 x 600, unpaced: on a screen of that size at 32 and at 16
        bits (the reference with the 16-bit settings' 16-bit depth buffer), and scaled
        with black bars onto a 1920 x 1080 screen, against the reference drawing that
        whole screen and against it at 800 x 600."""
        width, height = 800, 600

        def native(display):
            self.frame_rate(width, height, case=FrameCase(
                label="full screen 800x600 on an 800x600 screen, 32-bit", fullscreen=True,
                display=display, reference_args=["--screen"]))
            self.frame_rate(width, height, case=FrameCase(
                label="full screen 800x600 on an 800x600 screen, 16-bit", fullscreen=True,
                colorbits=16, display=display, reference_args=["--screen", "--depth-bits", "16"],
                versus=" with a 16-bit depth buffer"))

        def scaled(display):
            for bits, extra in ((32, []), (16, ["--depth-bits", "16"])):
                label = "full screen 800x600 scaled onto 1920x1080, %d-bit" % bits
                self.frame_rate(width, height, case=FrameCase(
                    label=label, fullscreen=True, colorbits=bits, display=display,
                    reference_size=(1920, 1080), reference_args=["--screen"] + extra,
                    versus=" at 1920x1080", target=">= 1.0"))
            self.frame_rate(width, height, case=FrameCase(
                label="full screen 800x600 scaled onto 1920x1080, 32-bit", fullscreen=True,
                display=display, reference_args=["--screen"], versus=" at 800x600", target=""))

        self.on_screen((width, height), native)
        self.on_screen((1920, 1080), scaled)

    def multisampled_frames(self):
        self.frame_rate(800, 600, case=FrameCase(
            label="4 samples 800x600", samples=4, reference_args=["--samples", "4"],
            versus=" with 4 samples", target=">= 0.9"))

    def vkcube(self, width, height):
        frames = self.frames_for(width)
        directory = self.program_dir("vk", width, height)
        ours, theirs, ratios = [], [], []
        small = WARMUP_FRAMES
        for _ in range(max(3, self.args.pairs // 2 + 1)):
            a = self.run_program(directory, "%d:down:ESC" % frames)
            times = []
            for count in (small, frames):
                start = time.monotonic()
                run = self.run(["vkcube", "--c", str(count), "--width", str(width), "--height",
                                str(height), "--present_mode", "0", "--suppress_popups"],
                               self.scratch, traced=False)
                times.append(time.monotonic() - start)
            fa = a.fps(WARMUP_FRAMES, frames - 1)  # vkcube gives no per-frame times
            if fa is None or run.rc != 0:
                log("  vkcube rc %s" % run.rc)
                continue
            fb = (frames - small) / (times[1] - times[0])
            ours.append(fa)
            theirs.append(fb)
            ratios.append(fa / fb)
        self.add("frame rate %dx%d vs vkcube" % (width, height), summary(ours), summary(theirs),
                 "frames/s", ratio_text(ratios), "", "(lavapipe; for scale only)")

    def fullscreen_vsync(self):
        """Full screen with vsync at 800 x 600, on a display that has a refresh rate: a
        private Xorg on the dummy video driver (Xvfb reports 0 Hz, against which nothing
        can be judged). The program's present rate (from the median present interval)
        against the rate the display reports while the program runs, read through
        xrandr. Where that Xorg cannot start, the row says why and gives no number."""
        width, height = 800, 600
        label, unit = "full screen 800x600, vsync on", "frames/s vs Hz"
        target, tolerance = "= refresh rate (+-2 %)", 0.02
        config = os.path.join(self.repo, "bench", "harness", "xorg-vsync.conf")
        try:
            xorg, display = x_server.start_xorg_dummy(
                config, os.path.join(self.scratch, "xorg-vsync.log"))
        except x_server.Unavailable as why:
            self.add(label, "n/a", "n/a", unit, "n/a", target,
                     "%s: %s" % (verdicts.NOT_MEASURED, why))
            return
        try:
            directory = self.program_dir("vsync", width, height, fullscreen=True, vsync=True)
            frames = 240
            rates, modes, lost = [], [], 0
            for _ in range(max(3, self.args.pairs // 2)):
                stop = threading.Event()
                watcher = threading.Thread(target=watch_display_mode,
                                           args=(display, stop, modes))
                watcher.start()
                try:
                    run = self.run_program(directory, "%d:down:ESC" % frames,
                                           extra_env={"DISPLAY": display})
                finally:
                    stop.set()
                    watcher.join()
                rate = run.median_fps(WARMUP_FRAMES, frames - 1)
                if rate is None:
                    log("  no frames (program rc %s)" % run.rc)
                    lost += 1
                else:
                    rates.append(rate)
        finally:
            x_server.terminate(xorg, grace=5)
        # The mode the display showed most while the program ran: the one it switched to.
        shown = max(set(modes), key=modes.count) if modes else None
        refresh = shown[2] if shown else None
        self.add(label, summary(rates), "%.2f" % refresh if refresh else "n/a", unit,
                 ratio_text([r / refresh for r in rates]) if refresh else "n/a", target,
                 verdicts.refresh_verdict(rates, refresh, tolerance, lost)
                 + (" (Xorg dummy driver, display at %dx%d %.2f Hz)" % shown if shown else ""))

    def startup(self):
        width, height = 800, 600
        directory = self.program_dir("startup", width, height)
        ours, theirs, ratios, lost = [], [], [], 0
        for _ in range(self.args.pairs):
            a = self.run_program(directory, "3:down:ESC")
            b = self.run_reference(width, height, 3)
            ta, tb = a.first_present_ms(), b.first_present_ms()
            if ta is None or tb is None:
                log("  no first frame (program rc %s, reference rc %s)" % (a.rc, b.rc))
                lost += 1
                continue
            ours.append(ta)
            theirs.append(tb)
            ratios.append(ta / tb)
        self.add("start-up to first frame", summary(ours), summary(theirs), "ms",
                 ratio_text(ratios), "<= 1.2",
                 verdicts.median_verdict(ours, theirs, "<= 1.2", lost)
                 + " (reference includes its texture decode, mips and upload)")

    def rebuild(self, width=800, height=600):
        """F4 both ways, 6 switches a run, against a plain window + context made anew
        (the target; its full screen is a borderless window over the screen), against
        the same with the texture loaded and one cube frame drawn before the first
        present (what a rebuild needs at the least), and against the same plain window
        in SDL's desktop full screen, which also asks for the window manager's
        full-screen state, as the program does."""
        directory = self.program_dir("f4", width, height)
        switches, spacing = 6, 120
        steps = []
        for i in range(switches):
            at = spacing * (i + 1)
            steps += ["%d:down:F4" % at, "%d:up:F4" % (at + 2)]
        steps.append("%d:down:ESC" % (spacing * (switches + 1)))
        script = ",".join(steps)
        names = ("to_fullscreen", "to_windowed")
        ours = {n: [] for n in names}
        plain = {n: [] for n in names}
        cube = {n: [] for n in names}
        sdl_full = {n: [] for n in names}  # (ours, SDL's desktop full screen) pairs
        phases = []
        lost = kept = 0  # runs
        window = [os.path.join(self.tools, "reference_window"), "--width", str(width),
                  "--height", str(height), "--cycles", str(switches // 2)]
        for _ in range(max(3, self.args.pairs // 2 + 1)):
            a = self.run_program(directory, script, timeout=180)
            b = self.run(window, self.scratch, traced=False)
            c = self.run(window + ["--cube", self.texture], self.scratch, traced=False)
            d = self.run(window + ["--desktop-fullscreen"], self.scratch, traced=False)
            gaps = window_switch_gaps(a.records)
            references = [parse_switch(b.stdout), parse_switch(c.stdout), parse_switch(d.stdout)]
            if references[2] is None:
                # Plain SDL 2.26 crashes there on its own (weston's native Wayland: the
                # title bar it keeps for a destroyed window); the row says n/a.
                log("  SDL's desktop full screen failed (rc %s)" % d.rc)
            if not gaps or None in references[:2]:
                log("  no switch seen (program rc %s)" % a.rc)
                lost += 1
                continue
            kept += 1
            log("  switches (ms, in order): %s" % ", ".join("%.0f" % gap for gap, _ in gaps))
            log("  the same to a frame at the settled size: %s" % ", ".join(
                "%.0f" % phase["at_size"] for _, phase in gaps))
            log("  the first one's phases (ms): %s" % ", ".join(
                "%s %.1f" % (key, value) for key, value in gaps[0][1].items()))
            for index, (gap, phase) in enumerate(gaps):
                name = names[index % 2]
                phases.append((name, phase))
                ours[name].append(gap)
                plain[name].append(references[0][name])
                cube[name].append(references[1][name])
                if references[2] is not None:
                    sdl_full[name].append((gap, references[2][name]))
        for name in names:
            ratios = pair_ratios(ours[name], plain[name])
            self.add("F4 rebuild %dx%d, %s" % (width, height, name.replace("_", " ")),
                     summary(ours[name]), summary(plain[name]), "ms", ratio_text(ratios),
                     "<= 1.2",
                     verdicts.with_lost(verdict(ratios, lambda r: r <= 1.2), lost, kept)
                     + " (to a frame at the settled size %s; vs the same + texture + first "
                     "cube frame %s: %s; vs SDL's desktop full screen %s: %s)" % (
                         summary([p["at_size"] for n, p in phases if n == name]),
                         summary(cube[name]), ratio_text(pair_ratios(ours[name], cube[name])),
                         summary([theirs for _, theirs in sdl_full[name]]),
                         ratio_text(pair_ratios([o for o, _ in sdl_full[name]],
                                                [theirs for _, theirs in sdl_full[name]]))))
        keys = ["teardown", "destroy_to_create", "create_to_context", "context_to_present",
                "sdl_delay", "at_size"]
        for name in names:
            chosen = [p for n, p in phases if n == name]
            if chosen:
                log("  rebuild phases %s (median ms): %s" % (name, ", ".join(
                    "%s %.1f" % (k, statistics.median([p[k] for p in chosen])) for k in keys)))

    def capture(self):
        width, height = 800, 600
        directory = self.program_dir("f12", width, height)
        start, held = 100, 30
        script = "%d:down:F12,%d:up:F12,%d:down:ESC" % (start, start + held, start + held + 60)
        added, raw, fps_plain, fps_held, lost = [], [], [], [], 0
        for _ in range(self.args.pairs):
            for name in os.listdir(directory):
                if name.endswith(".bmp"):
                    os.remove(os.path.join(directory, name))
            a = self.run_program(directory, script)
            captures = len([n for n in os.listdir(directory) if n.endswith(".bmp")])
            b = self.run([os.path.join(self.tools, "reference_capture"), "--repeats", "10",
                          "--dir", self.scratch], self.scratch, traced=False)
            plain = a.intervals_ms(WARMUP_FRAMES // 2, start)
            during = a.intervals_ms(start + 2, start + held)
            match = re.search(r"total_ms ([\d.]+)", b.stdout)
            if not plain or not during or not match or captures == 0:
                log("  no capture seen (program rc %s, %d files)" % (a.rc, captures))
                lost += 1
                continue
            # A difference of two medians: noise can make it zero or negative, which
            # the verdict refuses rather than reading as a cheap capture.
            added.append(statistics.median(during) - statistics.median(plain))
            raw.append(float(match.group(1)))
            fps_plain.append(1000 / statistics.median(plain))
            fps_held.append(1000 / statistics.median(during))
        self.add("F12 held vs not: frame rate", summary(fps_held), summary(fps_plain),
                 "frames/s", ratio_text(pair_ratios(fps_held, fps_plain)), "")
        self.add("F12 time added per frame vs XGetImage + fwrite", summary(added), summary(raw),
                 "ms", ratio_text(pair_ratios(added, raw)), "<= 1.5",
                 verdicts.median_verdict(added, raw, "<= 1.5", lost)
                 + " (%dx%d desktop)" % XVFB_SIZE)

    def texture_load(self):
        """The loader on the stand-in's own device (the target's row: what the program
        pays) and on the recording fake (for its parts: decode, mips, upload), against
        the plain reference (bench/reference/reference_texture): libjpeg-turbo's decode,
        a box mip chain and the upload of every level, in one process and a warm loop
        as the loader is timed; the two alternate which runs first. The 4096 x 4096
        JPEG is loaded as on a device whose largest texture side is 2048 (the fake's own
        limit; the stand-in's is larger, so its load asks for 2048 x 2048), which the
        loader shrinks on the way from the decoder and the reference by its chain's
        first level, uploading only the levels from 2048 down."""
        big = os.path.join(self.scratch, "big1024.jpg")
        huge = os.path.join(self.scratch, "huge4096.jpg")
        make_test_jpeg(big)
        make_huge_jpeg(huge)
        on_fake = os.path.join(self.tools, "texture", "texture_bench")
        on_standin = os.path.join(self.tools, "texture", "texture_load_standin_bench")
        on_reference = os.path.join(self.tools, "reference_texture")
        steps = ("decode", "mips", "upload")

        def median_of(values):
            return statistics.median(values) if values else 0

        for label, path, side in (("textura.jpg", self.texture, 0), ("1024x1024 JPEG", big, 0),
                                  ("4096x4096 JPEG, largest side 2048", huge, 2048)):
            limit = ["--max-side", str(side)] if side else []
            pairs = verdicts.alternate_pairs(
                lambda: loader_times(on_standin, path, self.env(), limit),
                lambda: loader_times(on_reference, path, self.env(), limit),
                self.args.pairs, self.args.pairs)
            kept = [(a, b) for a, b in pairs if "load" in a and "load" in b]
            if len(kept) < len(pairs):
                log("  %d of %d pairs without a load time" % (len(pairs) - len(kept), len(pairs)))
            standin = [a["load"] for a, _ in kept]
            shares = [a.get("device_upload", 0) for a, _ in kept]
            whole = [b["load"] for _, b in kept]
            parts = [{name: b.get(name, 0) for name in steps} for _, b in kept]
            reference_text = "%.2f (%s)" % (median_of(whole), ", ".join(
                "%s %.2f" % (name, median_of([p[name] for p in parts])) for name in steps))
            self.add("texture load %s on the stand-in vs decode + box mips + upload" % label,
                     "%.2f (device share %.2f)" % (median_of(standin), median_of(shares)),
                     reference_text, "ms", ratio_text(pair_ratios(standin, whole)), "<= 1.2",
                     verdicts.whole_reference_verdict(standin, whole, parts, steps, "<= 1.2",
                                                      lost=len(pairs) - len(kept)))
            times = loader_times(on_fake, path, self.env(), limit)
            ours = times.get("load")
            reference = median_of(whole)
            fake_parts = ", ".join("%s %.2f" % (k, v) for k, v in sorted(times.items())
                                   if k != "load")
            self.add("texture load %s on the recording fake" % label,
                     "%.2f (%s)" % (ours, fake_parts) if ours else "n/a", reference_text, "ms",
                     "%.2f" % (ours / reference) if ours and reference else "n/a", "",
                     "(the fake zero-fills what it allocates: its own cost, not the loader's)")

    def per_frame_cost(self, label, command, counted, directory, short, long_, timeout,
                       display=None):
        """Instructions per frame by object: the difference of a callgrind run of short
        and one of long_ frames, over their difference (start-up and teardown cancel
        out); None where a run left no profile. counted: the command takes --frames."""
        costs = []
        for frames in (short, long_):
            out = os.path.join(self.scratch, "callgrind.%s.%d" % (label, frames))
            full = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command
            if counted:
                full += ["--frames", str(frames)]
            # One rasteriser thread: valgrind runs threads one at a time anyway. No
            # shader cache: with Mesa's disk cache, a shader compiled in the short run
            # is only loaded in the long one, and the difference goes negative.
            extra_env = {"LP_NUM_THREADS": "0", "MESA_SHADER_CACHE_DISABLE": "true"}
            if display:
                extra_env["DISPLAY"] = display
            run = self.run(full, directory, "%d:down:ESC" % frames, timeout=timeout,
                           extra_env=extra_env)
            if not os.path.exists(out):
                log("  callgrind %s rc %s: no profile" % (label, run.rc))
                return None
            costs.append(self_cost_by_object(out))
        return {obj: (costs[1].get(obj, 0) - costs[0].get(obj, 0)) / (long_ - short)
                for obj in set(costs[0]) | set(costs[1])}

    def instructions(self):
        """Instructions per frame, by the difference of two callgrind runs of different
        lengths (start-up and teardown cancel out): in our own code (the executable:
        program, stand-in and D3DX), in SDL2, and in the GL driver (swrast_dri.so and the
        shaders it compiles, which callgrind shows as code of no object)."""
        if not shutil.which("valgrind"):
            return
        # A small window keeps the software rasteriser quick under valgrind; our own
        # per-frame work does not depend on the size.
        short, long_ = 10, 60
        width, height = 400, 300
        directory = self.program_dir("callgrind", width, height)
        reference = [os.path.join(self.tools, "reference_cube"), "--width", str(width),
                     "--height", str(height), "--texture", self.texture]
        subjects = (("program", [self.program], False),
                    ("reference", reference, True),
                    ("reference_modulate", reference + ["--modulate"], True))
        results = {}
        for label, command, counted in subjects:
            results[label] = self.per_frame_cost(label, command, counted, directory,
                                                 short, long_, timeout=600)
            if results[label] is None:
                return
        self.instruction_profile = results

        def own(label):
            name = os.path.basename(self.program) if label == "program" else "reference_cube"
            return results[label].get(name, 0)

        def sdl(label):
            return sum(v for k, v in results[label].items() if "SDL2" in k)

        def driver(label):
            return driver_cost(results[label])

        note = "(callgrind, frames %d-%d at %dx%d)" % (short, long_, width, height)
        exe = os.path.basename(self.program)
        split = ", ".join("%s %.0f" % (part, results["program"].get("%s:%s" % (exe, part), 0))
                          for part in ("app", "scene", "screenshot", "gfx", "platform"))
        for name, cost in (("own executable", own), ("SDL2", sdl),
                           ("GL driver and its shaders", driver)):
            ours, theirs = cost("program"), cost("reference")
            self.add("instructions per frame, %s" % name, "%.0f" % ours, "%.0f" % theirs,
                     "Ir/frame", "%.3f" % (ours / theirs) if theirs else "n/a", "",
                     note + (" by folder: " + split if cost is own else ""))
        modulated = driver("reference_modulate")
        self.add("instructions per frame, GL driver: reference with GL_MODULATE",
                 "%.0f" % driver("program"), "%.0f" % modulated, "Ir/frame",
                 "%.3f" % (driver("program") / modulated) if modulated else "n/a", "",
                 "(diagnosis: the stand-in's texture stage)")
        for label, per_frame in results.items():
            top = sorted(per_frame.items(), key=lambda kv: -abs(kv[1]))[:8]
            log("  %s per-frame Ir by object: %s" % (
                label, ", ".join("%s %.0f" % (k, v) for k, v in top)))
        self.on_screen((1920, 1080), self.scaled_fullscreen_instructions)

    def scaled_fullscreen_instructions(self, display):
        """The scaled full screen's frame in instructions, at 32 and 16 bits: the program
        full screen at 800 x 600 on a 1920 x 1080 screen against the reference drawing
        that whole screen (with the 16-bit settings' depth buffer for 16). Both draw the
        same cube pixels and clear the same screen, so their frame rates sit at parity,
        where the noise of timed runs cannot tell which side is ahead; the count can."""
        for bits, extra in ((32, []), (16, ["--depth-bits", "16"])):
            self.scaled_fullscreen_count(display, bits, extra)

    def scaled_fullscreen_count(self, display, bits, reference_extra):
        short, long_ = 5, 25
        directory = self.program_dir("callgrind-fullscreen", 800, 600, fullscreen=True,
                                     colorbits=bits)
        reference = [os.path.join(self.tools, "reference_cube"), "--width", "1920",
                     "--height", "1080", "--screen", "--texture", self.texture] + reference_extra
        driver = {}
        for label, command, counted in (("program", [self.program], False),
                                        ("reference", reference, True)):
            per_frame = self.per_frame_cost("fullscreen%d.%s" % (bits, label), command, counted,
                                            directory, short, long_, timeout=900,
                                            display=display)
            if per_frame is None:
                return
            driver[label] = driver_cost(per_frame)
        ours, theirs = driver["program"], driver["reference"]
        if ours <= 0 or theirs <= 0:
            verdict = "NOT met (a count that is zero or negative)"
        else:
            verdict = "met" if ours <= theirs else "NOT met"
        self.add("instructions per frame, GL driver: full screen 800x600 scaled onto 1920x1080, "
                 "%d-bit vs raw OpenGL at 1920x1080" % bits, "%.0f" % ours, "%.0f" % theirs,
                 "Ir/frame", "%.3f" % (ours / theirs) if ours > 0 and theirs > 0 else "n/a",
                 "<= 1.0",
                 verdict + " (callgrind, frames %d-%d, one rasteriser thread)" % (short, long_))


# ---------------------------------------------------------------------------
# Helpers

def summary(values):
    if not values:
        return "n/a"
    median = statistics.median(values)
    spread = (max(values) - min(values)) / 2 / abs(median) * 100 if median else 0
    return "%.1f ±%.0f%%" % (median, spread) if median >= 10 else "%.2f ±%.0f%%" % (median, spread)


def ratio_text(ratios):
    if not ratios:
        return "n/a"
    return "%.2f (%.2f-%.2f)" % (statistics.median(ratios), min(ratios), max(ratios))


def pair_ratios(ours, theirs):
    """ours / theirs of each pair whose measurements are both positive."""
    return verdicts.pair_ratios(ours, theirs)


def verdict(ratios, ok):
    """The median ratio judged by ok; a ratio that is not positive came from a
    measurement that was not, and is never met."""
    if not ratios:
        return ""
    if any(not r > 0 for r in ratios):
        return verdicts.NOT_MET + ": a measurement not positive"
    return verdicts.MET if ok(statistics.median(ratios)) else verdicts.NOT_MET


def current_mode(xrandr_text):
    """(width, height, Hz) of the mode xrandr marks as the current one (*), or None."""
    for line in xrandr_text.splitlines():
        match = re.match(r"^\s+(\d+)x(\d+)\S*\s+(.*)$", line)
        rate = match and re.search(r"([\d.]+)\*", match.group(3))
        if rate:
            return int(match.group(1)), int(match.group(2)), float(rate.group(1))
    return None


def watch_display_mode(display, stop, seen):
    """Appends the display's current mode to seen five times a second until stop."""
    while not stop.wait(0.2):
        out = subprocess.run(["xrandr", "--current", "-display", display],
                             capture_output=True, text=True).stdout
        mode = current_mode(out)
        if mode:
            seen.append(mode)


def window_switch_gaps(records):
    """For each rebuild: the time from the old window's last present to the new one's
    first, and how it splits around the window events. A rebuild is a change of the
    presenting window, or, where the stand-in gave the next window the SDL window of
    the last one (native Wayland), the first present after the script's F4 and a
    device's release of its GL context: the teardown then runs from the last present
    to that release, and the creation counts as at the release. On native Wayland an
    old window that is not given on is destroyed only once the new one has the
    keyboard, after that first present: its teardown then counts as nothing, and the
    destroy as at the creation. Beside them, at_size: from that last present to the
    first present at the size the new window's frames settle at (a compositor may give
    the full-screen size a few frames later)."""
    gaps = []
    ends = []  # for each gap, the index in presents of its first present
    presents = []  # (ns, drawable size)
    size = None
    last_present, last_window = None, None
    pending = {}
    f4 = released = None  # the script's last F4, and a release after it
    for kind, ns, window in records:
        if kind == "present":
            changed = last_window is not None and window != last_window and "create" in pending
            if changed or released is not None:
                if not changed:
                    pending = {"destroy": released, "create": released}
                destroy = pending.get("destroy", pending["create"])
                phases = {
                    "teardown": (destroy - last_present) / 1e6 if "destroy" in pending else 0.0,
                    "destroy_to_create": (pending["create"] - destroy) / 1e6,
                    "create_to_context": (pending.get("context", ns) - pending["create"]) / 1e6,
                    "context_to_present": (ns - pending.get("context", ns)) / 1e6,
                }
                phases["sdl_delay"] = pending.get("delay_ms", 0)
                gaps.append(((ns - last_present) / 1e6, phases))
                ends.append(len(presents))
                f4 = released = None
            presents.append((ns, size))
            last_present, last_window = ns, window
            pending = {}
        elif kind == "delay":
            pending["delay_ms"] = pending.get("delay_ms", 0) + window  # the ms asked
        elif kind == "size":
            size = window
        elif kind == "f4":
            f4 = ns
        elif kind == "release" and f4 is not None and released is None:
            released = ns
        elif kind == "destroy" and last_present is not None:
            pending.setdefault("destroy", ns)
        elif kind == "create" and last_present is not None:
            pending["create"] = ns
        elif kind == "context" and "create" in pending:
            pending["context"] = ns
    for index, (gap, phases) in enumerate(gaps):
        first = ends[index]
        last = (ends[index + 1] if index + 1 < len(ends) else len(presents)) - 1
        # The settled size: that of the last frame before the next switch.
        settled = presents[last][1]
        at = next(ns for ns, sized in presents[first:last + 1] if sized == settled)
        phases["at_size"] = gap + (at - presents[first][0]) / 1e6
    return gaps


def parse_switch(stdout):
    match = re.search(r"to_fullscreen_ms ([\d.]+) to_windowed_ms ([\d.]+)", stdout)
    if not match:
        return None
    return {"to_fullscreen": float(match.group(1)), "to_windowed": float(match.group(2))}


def make_test_jpeg(path):
    """A 1024 x 1024 photograph-like JPEG: smooth gradients and noise."""
    from PIL import Image, ImageFilter
    import random
    random.seed(7)
    noise = Image.frombytes("RGB", (256, 256), bytes(random.getrandbits(8)
                                                     for _ in range(256 * 256 * 3)))
    image = noise.resize((1024, 1024), Image.BICUBIC).filter(ImageFilter.GaussianBlur(2))
    image.save(path, quality=90)


def make_huge_jpeg(path):
    """A 4096 x 4096 photograph-like JPEG: detail down to a few pixels, 4:2:0."""
    from PIL import Image, ImageFilter
    import random
    random.seed(11)
    noise = Image.frombytes("RGB", (1024, 1024), random.randbytes(1024 * 1024 * 3))
    image = noise.resize((4096, 4096), Image.BICUBIC).filter(ImageFilter.GaussianBlur(1.5))
    image.save(path, quality=90)


def loader_times(binary, path, env, extra=()):
    """Median real times in ms of each case (load, decode, mips, upload, ...) of a
    texture benchmark (the loader's in bench/texture, or the reference's) run on one
    file, with extra arguments (--max-side N); {} when it is not built."""
    if not os.path.exists(binary):
        return {}
    out = subprocess.run([binary, "--file", path] + list(extra) + ["--benchmark_format=csv",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, env=env, timeout=300).stdout
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
    times = {}
    for line in out.splitlines():
        fields = line.split(",")
        match = re.match(r'^"?(\w+)/.*_median"?$', fields[0])
        if match and len(fields) > 4:
            times[match.group(1)] = float(fields[2]) * scale.get(fields[4].strip('"'), 1e-6)
    return times


def driver_cost(per_object):
    """The GL driver's share of a profile: swrast_dri.so and the shaders it compiles,
    which callgrind shows as code of no object."""
    return sum(v for k, v in per_object.items() if k in ("???", "swrast_dri.so"))


def self_cost_by_object(profile):
    """Self instruction counts per object file, from callgrind_annotate; our own
    executable's also per part of the source tree ("velmorin:platform", ...)."""
    out = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100",
                          "--show-percs=no", "--auto=no", profile],
                         capture_output=True, text=True).stdout
    costs = {}
    for line in out.splitlines():
        match = re.match(r"^\s*([\d,]+)\s+(\S*?):.*\[(.+)\]\s*$", line)
        if not match:
            continue
        count = int(match.group(1).replace(",", ""))
        obj = os.path.basename(match.group(3))
        costs[obj] = costs.get(obj, 0) + count
        # One folder deep at most: the stand-in is in platform/d3d8/, platform/user32/, ...
        part = re.search(r"(?:^|/)(app|scene|screenshot|gfx|platform)/(?:[^/]+/)?[^/]+$",
                         match.group(2))
        if part:
            key = "%s:%s" % (obj, part.group(1))
            costs[key] = costs.get(key, 0) + count
    return costs


def tree_of(repo):
    """The commit the measured tree is at, marked when files tracked there differ from
    it, and the date: what a table published from this run must name."""
    def git(*args):
        return subprocess.run(["git", "-C", repo] + list(args), capture_output=True,
                              text=True).stdout.strip()
    commit = git("rev-parse", "--short=12", "HEAD") or "no git commit"
    if git("status", "--porcelain", "--untracked-files=no"):
        commit += " with uncommitted changes"
    return "%s, %s" % (time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), commit)


def print_table(rows, command, load, tree):
    lines = ["Tree: %s." % tree, "", "Load average (1 min) before and after: %s. Wall-clock rows move with it; "
             "instruction counts do not." % load, "","| Measurement | Ours | Reference | Unit | Ratio (min-max) | Target | |",
             "|---|---|---|---|---|---|---|"]
    for name, ours, theirs, unit, ratio, target, note in rows:
        lines.append("| %s | %s | %s | %s | %s | %s | %s |" % (
            name, ours, theirs, unit, ratio, target, note))
    text = "\n".join(lines)
    print("Command: %s" % command)
    print(text)
    return text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--repo", default=".")
    parser.add_argument("--program", default="", help="executable to measure (build/velmorin)")
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("--max-pairs", type=int, default=40,
                        help="most pairs for a frame-rate row whose spread is still too wide")
    parser.add_argument("--frames", type=int, default=1000, help="vkcube's longer run")
    parser.add_argument("--seconds", type=float, default=2.0, help="length of a frame-rate run")
    parser.add_argument("--lp-threads", type=int, default=4,
                        help="llvmpipe rasteriser threads for every run (0: the driver's own)")
    parser.add_argument("--only", default="", help="comma-separated subset of measurements")
    parser.add_argument("--keep", action="store_true", help="keep the scratch directory")
    parser.add_argument("--desktops", default="openbox,mutter-x11,mutter-wayland",
                        help="desktops for the 'desktops' measurement (tests/support/desktops.py)")
    parser.add_argument("--table", default="", help="also write the table to this file")
    args = parser.parse_args()

    load_before = os.getloadavg()[0]
    xvfb = Xvfb()
    bench = Bench(args, xvfb)
    measurements = [
        ("frame", lambda: (bench.frame_rate(800, 600), bench.frame_rate(1920, 1080))),
        ("sizes", bench.window_sizes),
        ("fullscreen", bench.fullscreen_frames),
        ("samples", bench.multisampled_frames),
        ("wireframe", lambda: bench.frame_rate(800, 600, wireframe=True)),
        ("vkcube", lambda: (bench.vkcube(800, 600), bench.vkcube(1920, 1080))),
        ("vsync", bench.fullscreen_vsync),
        ("startup", bench.startup),
        ("f4", bench.rebuild),
        ("f4screen", lambda: bench.rebuild(*XVFB_SIZE)),
        ("desktops", bench.on_desktops),
        ("f12", bench.capture),
        ("texture", bench.texture_load),
        ("callgrind", bench.instructions),
    ]
    wanted = set(filter(None, args.only.split(",")))
    try:
        for name, measure in measurements:
            if wanted and name not in wanted:
                continue
            log("== %s" % name)
            measure()
    finally:
        xvfb.stop()
        bench.cleanup()
    load = "%.1f / %.1f on %d CPUs" % (load_before, os.getloadavg()[0], os.cpu_count())
    command = os.environ.get("VELMORIN_BENCH_COMMAND") or " ".join(sys.argv)
    text = print_table(bench.rows, command.strip(), load, tree_of(bench.repo))
    if args.table:
        with open(args.table, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()

"""The desktops the program must work on, each started headless from Debian packages on
a private Xvfb: a window manager on the Xvfb itself, or a compositor drawing into an
Xvfb window, its clients on its own Xwayland or on Wayland itself.

  desktop = desktops.start("mutter-wayland")   # raises StartFailed(what it said)
  env = desktop.env()                          # what the program needs to reach it
  picture = desktop.picture()                  # what a user of that desktop sees
  desktop.stop()

Shared by the end-to-end suite and the benchmarks. Every process started here is
stopped by its own id (its process group, for the session bus wrappers).
"""

import datetime
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import polling
import x_server

SCREEN_SIZE = (1280, 1024)
# A compositor's Xvfb has these rows more, below its window: the pointer enters the
# window from there, and a compositor on X11 follows the pointer only once it has.
POINTER_ROOM = 32
START_TIMEOUT = 30.0


class StartFailed(Exception):
    """The desktop did not start: a command missing or a process that ended or hung at
    start, with what it logged. Never a reason to skip: the install step installs every
    desktop, and each starts on any machine that runs the tests."""


Unavailable = StartFailed  # the name the benchmarks catch


class Desktop:
    """name: the table's row; readable_screen: the program can read the screen (False
    under rootless Xwayland and on Wayland itself); kind: "x11" (a window manager on the
    Xvfb), "xwayland" (a compositor, clients on its Xwayland) or "wayland" (a
    compositor, the program its Wayland client: SDL_VIDEODRIVER=wayland)."""

    name = None
    packages = ()  # the Debian packages it comes from (for the error message)
    readable_screen = True
    kind = "x11"
    private_namespace = False  # needs a mount and network namespace of its own

    def __init__(self):
        self.xvfb = None
        self.host_display = None  # the Xvfb
        self.display = None  # where X clients go
        self.xauthority = None
        self.processes = []
        self.runtime_dir = None
        # A compositor's own window on the Xvfb, which shows its screen pixel for pixel
        # from (x, y): (id, x, y); None for a window manager, whose screen is the Xvfb's.
        self.output = None

    # --- life ----------------------------------------------------------------------

    def start(self):
        missing = [p for p in self.commands() if shutil.which(p) is None]
        if missing:
            raise StartFailed("%s not installed (Debian packages: %s, which the install step "
                              "installs: scripts/packages/)"
                              % (", ".join(missing), " ".join(self.packages)))
        self.runtime_dir = tempfile.mkdtemp(prefix="velmorin-desktop-")
        os.chmod(self.runtime_dir, 0o700)
        try:
            host_size = SCREEN_SIZE
            if self.kind != "x11":
                host_size = (SCREEN_SIZE[0], SCREEN_SIZE[1] + POINTER_ROOM)
            self.xvfb, self.host_display = x_server.start_xvfb(host_size, self.xvfb_display())
            self.display = self.host_display
            self._wait_for_x(self.host_display, None, "Xvfb")
            subprocess.run(["xsetroot", "-solid", "black"], env=self._x_env(self.host_display),
                           check=False, timeout=10)
            self.launch()
            if self.kind != "x11":
                self.output = self._find_output()
                self._focus_output()
        except Exception:
            self.stop()
            raise
        return self

    def stop(self):
        for process in reversed(self.processes):
            _stop_group(process)
        self.processes = []
        if self.xvfb:
            x_server.terminate(self.xvfb)
            self.xvfb = None
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None

    def env(self, **extra):
        """What a client of this desktop needs, and nothing of the caller's session."""
        env = self._x_env(self.display)
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        if self.kind == "wayland":
            env["WAYLAND_DISPLAY"] = WAYLAND_SOCKET
            env["SDL_VIDEODRIVER"] = "wayland"
            if self.display == self.host_display:
                del env["DISPLAY"]  # no Xwayland: none for the program either
        env.update(extra)
        return env

    def tools_env(self):
        """Where the X tools that look and type go: the program's X server, or for a
        Wayland client (no X window of its own) the Xvfb, into the compositor's window,
        which passes keys on to the window it has focused."""
        if self.kind == "wayland":
            return self._x_env(self.host_display)
        return self.env()

    def host_env(self):
        """The Xvfb the desktop runs on, as its own clients' environment has it."""
        return self._x_env(self.host_display)

    def picture(self):
        """The screen as a user of this desktop sees it, panels and title bars included:
        for a compositor its window on the Xvfb, read there."""
        from PIL import ImageGrab  # the benchmarks, which never look, go without Pillow

        if self.output is None:
            return ImageGrab.grab(xdisplay=self.display).convert("RGB")
        _wid, x, y = self.output
        whole = ImageGrab.grab(xdisplay=self.host_display).convert("RGB")
        return whole.crop((x, y, x + SCREEN_SIZE[0], y + SCREEN_SIZE[1]))

    # --- for the kinds below -------------------------------------------------------

    def commands(self):
        return []

    def xvfb_display(self):
        return None  # any free one

    def launch(self):
        raise NotImplementedError

    def spawn(self, argv, env, log_name):
        log = open(os.path.join(self.runtime_dir, log_name), "wb")
        process = subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        log.close()
        self.processes.append(process)
        return process

    def log(self, log_name):
        try:
            with open(os.path.join(self.runtime_dir, log_name), "rb") as handle:
                return handle.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def _x_env(self, display):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        env["DISPLAY"] = display
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        return env

    def _wait_for_x(self, display, xauthority, what):
        env = self._x_env(display)
        if xauthority:
            env["XAUTHORITY"] = xauthority

        def answers():
            self._check_alive(what)
            # An Xwayland started on demand (gnome-shell's) holds the first client
            # until it is up: on a busy machine longer than one try waits.
            try:
                return subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, timeout=10).returncode == 0
            except subprocess.TimeoutExpired:
                return False

        self._wait(answers, "%s to answer on %s" % (what, display))

    def _wait_for_window_manager(self, what):
        env = self.env()

        def managing():
            self._check_alive(what)
            return subprocess.run(["wmctrl", "-m"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=10).returncode == 0

        self._wait(managing, "%s to manage the screen" % what)

    def _find_output(self):
        """The compositor's window on the Xvfb: the one window there (the Xvfb is this
        desktop's own), mapped, at its screen's size and wholly on the Xvfb, so that
        its pixels are the screen's, offset by its place, at scale 1."""
        host = self._x_env(self.host_display)
        seen = []

        def one_at_screen_size():
            self._check_alive(self.name)
            tree = subprocess.run(["xwininfo", "-root", "-children"], env=host, timeout=10,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            seen[:] = [(wid,) + geometry[:4]
                       for wid in re.findall(r"^\s+(0x[0-9a-f]+)", tree.stdout, re.M)
                       for geometry in [_window_geometry(wid, host)]
                       if geometry and geometry[4]]
            if len(seen) != 1:
                return None
            _wid, x, y, width, height = seen[0]
            return (width, height) == self.screen_size() == SCREEN_SIZE and x >= 0 and \
                y >= 0 and x + width <= SCREEN_SIZE[0] and \
                y + height <= SCREEN_SIZE[1] + POINTER_ROOM

        try:
            polling.wait_for(one_at_screen_size, START_TIMEOUT, 0.1,
                             "%s's window on its Xvfb" % self.name)
        except AssertionError as error:
            # Not a desktop that cannot start: one whose picture would be misread.
            raise AssertionError("%s: the mapped windows on its Xvfb (id, x, y, width, "
                                 "height) are %s for a %d x %d screen, asked %d x %d: %s"
                                 % ((self.name, seen) + tuple(self.screen_size()) + SCREEN_SIZE
                                    + (error,)))
        wid, x, y, _width, _height = seen[0]
        return wid, x, y

    def _focus_output(self):
        """The Xvfb's keyboard to the compositor's window for good, as a session's
        compositor has it. Taken from it and given back while a client has the focus,
        weston (10) tells the client it lost the keyboard, and at times never that it
        has it again."""
        host = self._x_env(self.host_display)

        def focused():
            subprocess.run(["xdotool", "windowfocus", self.output[0]], env=host, timeout=10,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            answer = subprocess.run(["xdotool", "getwindowfocus"], env=host, timeout=10,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    text=True).stdout.strip()
            return answer.isdigit() and int(answer) == int(self.output[0], 16)

        self._wait(focused, "the keyboard focus on %s's window" % self.name)

    def click(self, x, y):
        """A click at (x, y) of the compositor's screen, the pointer coming into its
        window from the room below it, as a user's would; then the pointer parked."""
        self._pointer_in(x, y, ["sleep", "0.2", "click", "1", "sleep", "0.2"])
        self.park_pointer()

    def park_pointer(self):
        """The pointer, which a compositor draws into its picture (over a box that comes
        under it, in the shape the window under it asks for), to the screen's bottom
        right corner, where no window the checks look at comes."""
        self._pointer_in(SCREEN_SIZE[0] - 2, SCREEN_SIZE[1] - 2, ["sleep", "0.1"])

    def _pointer_in(self, x, y, then):
        """The pointer from the room below the compositor's window to (x, y) of its
        screen, and the xdotool steps then."""
        _wid, left, top = self.output
        below = top + SCREEN_SIZE[1] + POINTER_ROOM // 2
        subprocess.run(["xdotool", "mousemove", str(left + x), str(below), "sleep", "0.1",
                        "mousemove", str(left + x), str(top + y)] + then,
                       env=self._x_env(self.host_display), check=True, timeout=20)

    def screen_size(self):
        """The size of the compositor's screen as its clients see it: its Xwayland's
        root; without Xwayland the size it was asked for."""
        if self.display == self.host_display:
            return SCREEN_SIZE
        geometry = _window_geometry("root", self.env())
        return geometry[2:4] if geometry else (0, 0)

    def lost_windows(self):
        """The X windows this desktop lost by a fault of its own (see WestonXwayland), as
        (window id, when it was paired) pairs: none on the others."""
        return []

    def _check_alive(self, what):
        for process in self.processes:
            if process.poll() is not None:
                raise StartFailed("%s ended with %s at start: %s" % (
                    what, process.returncode, self._last_lines()))

    def _last_lines(self):
        text = " | ".join(line for name in sorted(os.listdir(self.runtime_dir))
                          if name.endswith(".log")
                          for line in self.log(name).splitlines()[-3:])
        return text or "(nothing logged)"

    def _wait(self, condition, what):
        try:
            return polling.wait_for(condition, START_TIMEOUT, 0.1, what)
        except AssertionError as error:
            raise StartFailed("%s: %s" % (error, self._last_lines()))


class WindowManager(Desktop):
    """A window manager on the Xvfb."""

    argv = ()

    def commands(self):
        return [self.argv[0]]

    def launch(self):
        self.spawn(self.command_line(), self.env(**self.launch_env()), "wm.log")
        self._wait_for_window_manager(self.name)

    def command_line(self):
        return list(self.argv)

    def launch_env(self):
        return {}


class Openbox(WindowManager):
    name = "openbox"
    packages = ("openbox",)
    argv = ("openbox", "--sm-disable")


class Xfwm4(WindowManager):
    """Compositing, as Xfce has it by default (through XRender on llvmpipe). Its
    settings come from Xfconf over a session bus, of its own here; without one it
    ends at start."""

    name = "xfwm4"
    packages = ("xfwm4", "dbus")
    argv = ("dbus-run-session", "--", "xfwm4", "--sm-client-disable")

    def commands(self):
        return ["dbus-run-session", "xfwm4"]


class Icewm(WindowManager):
    """With its taskbar, which must not stay over a full-screen window."""

    name = "icewm"
    packages = ("icewm",)
    argv = ("icewm",)


class Fluxbox(WindowManager):
    """With its toolbar, which must not stay over a full-screen window. Its first run
    writes a configuration under $HOME: it gets a home in the runtime directory."""

    name = "fluxbox"
    packages = ("fluxbox",)
    argv = ("fluxbox",)

    def launch_env(self):
        return {"HOME": self.runtime_dir}


class I3(WindowManager):
    """A tiling window manager: it sizes every window to its tile itself, with a bar
    at the bottom that must not stay over a full-screen window. A configuration of
    our own, so that it asks nothing at its first start."""

    name = "i3"
    packages = ("i3-wm",)
    argv = ("i3",)

    def command_line(self):
        config = os.path.join(self.runtime_dir, "i3.conf")
        with open(config, "w") as handle:
            handle.write("# i3 config file (v4)\n"
                         "font -misc-fixed-medium-r-normal--13-120-75-75-C-70-iso10646-1\n"
                         "bar {\n  status_command sleep infinity\n  position bottom\n}\n")
        return ["i3", "-c", config]


class MutterX11(WindowManager):
    """GNOME on X11: keeps title bars on screen, fits windows to the screen."""

    name = "mutter-x11"
    packages = ("mutter", "dbus")
    argv = ("dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable")

    def commands(self):
        return ["dbus-run-session", "mutter"]


class KwinX11(WindowManager):
    """KDE Plasma on X11: its window manager and compositor, on a session bus of its
    own."""

    name = "kwin-x11"
    packages = ("kwin-x11", "dbus")
    argv = ("dbus-run-session", "--", "kwin_x11", "--replace")

    def commands(self):
        return ["dbus-run-session", "kwin_x11"]


_PUBLIC_DISPLAY = re.compile(r"Using public X11 display (:\d+)")
WAYLAND_SOCKET = "velmorin-wayland"  # in the desktop's XDG_RUNTIME_DIR


class MutterWayland(Desktop):
    """GNOME's default: mutter as a nested Wayland compositor (drawing into an Xvfb
    window), SDL's clients on its rootless Xwayland."""

    name = "mutter-wayland"
    packages = ("mutter", "xwayland", "dbus")
    readable_screen = False
    kind = "xwayland"

    def commands(self):
        return ["dbus-run-session", "mutter", "Xwayland"]

    def launch(self):
        env = self._x_env(self.host_display)
        env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = "%dx%d" % SCREEN_SIZE
        self.spawn(["dbus-run-session", "--", "mutter", "--nested", "--wayland",
                    "--wayland-display=" + WAYLAND_SOCKET, "--sm-disable"], env, "mutter.log")
        # Its Xwayland comes up either way, as in a GNOME session.
        display = self._wait(lambda: self._check_alive("mutter") or _first_match(
            _PUBLIC_DISPLAY, self.log("mutter.log")), "mutter's Xwayland display")
        authorities = self._wait(lambda: glob.glob(
            os.path.join(self.runtime_dir, ".mutter-Xwaylandauth.*")), "mutter's Xwayland auth file")
        self.display, self.xauthority = display, authorities[0]
        self._wait_for_x(self.display, self.xauthority, "mutter's Xwayland")
        self._wait_for_window_manager("mutter")


class MutterWaylandNative(MutterWayland):
    """The same GNOME, the program a Wayland client of mutter (DISPLAY still names
    the Xwayland, as in a GNOME session)."""

    name = "mutter-wayland-native"
    kind = "wayland"


class WestonWayland(Desktop):
    """weston drawing into an Xvfb window, the program its Wayland client."""

    name = "weston-wayland"
    packages = ("weston",)
    readable_screen = False
    kind = "wayland"

    def commands(self):
        return ["weston"]

    def launch(self):
        env = self._x_env(self.host_display)
        self.spawn(["weston", "--backend=x11-backend.so", "--use-pixman",
                    "--socket=" + WAYLAND_SOCKET, "--width=%d" % SCREEN_SIZE[0],
                    "--height=%d" % SCREEN_SIZE[1], "--idle-time=0"]
                   + self.extra_arguments(), env, "weston.log")
        self.wait_until_ready()

    def extra_arguments(self):
        return []

    def wait_until_ready(self):
        socket = os.path.join(self.runtime_dir, WAYLAND_SOCKET)
        self._wait(lambda: self._check_alive("weston") or os.path.exists(socket),
                   "weston's Wayland socket")


class WestonXwayland(WestonWayland):
    """weston drawing into an Xvfb window, SDL's clients on its Xwayland. Its Xwayland
    always takes display :0, so it runs where /tmp and the network (abstract socket)
    namespace are private to the test: enter_private_namespace() first."""

    name = "weston-xwayland"
    packages = ("weston", "xwayland")
    kind = "xwayland"
    private_namespace = True

    def commands(self):
        return ["weston", "Xwayland"]

    def xvfb_display(self):
        return ":5"  # anything but :0, in the private /tmp

    def extra_arguments(self):
        # The window manager's own log of its X events, which lost_windows() reads.
        return ["--xwayland", "--logger-scopes=log,xwm-wm-x11"]

    def wait_until_ready(self):
        self.display = ":0"
        self._wait_for_x(self.display, None, "weston's Xwayland")
        self._wait_for_window_manager("weston")

    def lost_windows(self):
        return lost_windows(self.log("weston.log"), time.time())


# How long a window paired with its surface may wait for the shell to place it.
LOST_AFTER = 3.0
_XWM_LINE = re.compile(r"^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+)\]\[xwm-wm-x11\] (.*)")


def lost_windows(log, now):
    """The X windows that weston's window manager paired with their Wayland surface
    ("map shell surface") and whose frame the shell then never placed ("configure
    window FRAME: x="), for LOST_AFTER seconds up to their unmap or up to now, from its
    xwm-wm-x11 log: (window id, when it was paired), each loss once. The X server
    hands a new client the ids an old one had, so the program's next run may lose a
    window of the same id: the time tells the two losses apart.

    weston 14 (with Xwayland's xwayland-shell pairing) loses a window so when the
    pairing message reaches it after Xwayland's first frame of the window: the shell
    maps a surface on a frame that comes after it is paired, and Xwayland sends no
    other frame until weston calls back for that one, which it does only for a surface
    it shows. The window stays mapped in X, with nothing on the screen and no focus.
    Whatever the X client does, the fault is the compositor's."""
    frames = {}  # frame -> client window
    waiting = {}  # client window -> when it was paired
    lost = []
    for line in log.splitlines():
        match = _XWM_LINE.match(line)
        if not match:
            continue
        try:
            when = datetime.datetime.strptime(match.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp()
        except ValueError:
            continue
        event = match.group(2)
        found = re.match(r"XCB_MAP_REQUEST \(window (\d+), \S+ frame (\d+)", event)
        if found:
            frames[found.group(2)] = found.group(1)
            continue
        found = re.match(r"XWM: map shell surface, win (\d+)", event)
        if found:
            waiting[found.group(1)] = when
            continue
        found = re.match(r"XWM: configure window (\d+): x=", event)
        if found and found.group(1) in frames:
            waiting.pop(frames[found.group(1)], None)
            continue
        found = re.match(r"XCB_UNMAP_NOTIFY \(window (\d+), event \d+\)$", event)
        if found and found.group(1) in waiting:
            paired = waiting.pop(found.group(1))
            if when - paired >= LOST_AFTER:
                lost.append((int(found.group(1)), paired))
    return lost + [(int(window), paired) for window, paired in waiting.items()
                   if now - paired >= LOST_AFTER]


# A system bus of the desktop's own: anyone may own and call anything on it.
_SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_requested_reply="true"/>
  </policy>
</busconfig>
"""


# What the shell logs once its startup animation is over and the pointer reaches windows.
_SHELL_STARTED = "GNOME Shell started at"


class GnomeShellWayland(MutterWayland):
    """GNOME Shell as a nested Wayland compositor (top bar, overview, its focus rules),
    SDL's clients on its Xwayland. It asks the system bus for the login manager at
    start and ends without one: a private system bus is given (DBUS_SYSTEM_BUS_ADDRESS),
    on which the shell finds no login manager and goes on. It opens on the overview,
    which a user leaves with Esc, once the shell has started up."""

    name = "gnome-shell-wayland"
    packages = ("gnome-shell", "xwayland", "dbus", "dbus-bin")

    def commands(self):
        return ["dbus-run-session", "dbus-daemon", "gnome-shell", "Xwayland"]

    def start(self):
        super().start()
        try:
            self._wait_started()
            self._leave_overview()
        except Exception:
            self.stop()
            raise
        return self

    def launch(self):
        socket = os.path.join(self.runtime_dir, "system_bus_socket")
        config = os.path.join(self.runtime_dir, "system-bus.conf")
        with open(config, "w") as handle:
            handle.write(_SYSTEM_BUS_CONFIG % socket)
        self.spawn(["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"],
                   self._x_env(self.host_display), "system-bus.log")
        self._wait(lambda: self._check_alive("the system bus") or os.path.exists(socket),
                   "the private system bus")
        env = self._x_env(self.host_display)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + socket
        env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = "%dx%d" % SCREEN_SIZE
        self.spawn(["dbus-run-session", "--", "gnome-shell", "--nested", "--wayland",
                    "--wayland-display=" + WAYLAND_SOCKET], env, "gnome-shell.log")
        display = self._wait(lambda: self._check_alive("gnome-shell") or _first_match(
            _PUBLIC_DISPLAY, self.log("gnome-shell.log")), "gnome-shell's Xwayland display")
        authorities = self._wait(lambda: glob.glob(
            os.path.join(self.runtime_dir, ".mutter-Xwaylandauth.*")),
            "gnome-shell's Xwayland auth file")
        self.display, self.xauthority = display, authorities[0]
        self._wait_for_x(self.display, self.xauthority, "gnome-shell's Xwayland")
        self._wait_for_window_manager("gnome-shell")

    def _wait_started(self):
        """Until the shell says it has started, before the first Esc. While it starts,
        a pane of its own lies over the whole screen and takes every pointer event (a
        Wayland client gets no enter, motion or button: its title bar's close button
        never sees a click); the pane goes when the startup animation (onto the
        overview) is over. An Esc that hides the overview during that animation (on a
        busy machine it still runs when the shell's window is up) leaves it unfinished
        for good, and the pane over the screen with it."""
        self._wait(lambda: self._check_alive(self.name) or
                   _SHELL_STARTED in self.log("gnome-shell.log"), "gnome-shell to start up")

    def _leave_overview(self):
        """Esc until the overview has gone: then a further Esc changes nothing on the
        screen (in the overview, Esc leaves it). The top bar is left out, for its clock;
        the desktop's own background is no help, flat on one release and a picture on
        another."""
        host = self._x_env(self.host_display)
        below_the_top_bar = (0, 40, SCREEN_SIZE[0], SCREEN_SIZE[1])

        def after_escape():
            subprocess.run(["xdotool", "key", "Escape"], env=host, check=False, timeout=10)
            time.sleep(1.0)  # the overview's animation, and a frame after it
            return self.picture().crop(below_the_top_bar)

        def on_the_desktop():
            self._check_alive(self.name)
            first = after_escape()
            if first.getextrema() == ((0, 0), (0, 0), (0, 0)):
                return False  # nothing drawn yet
            return first.tobytes() == after_escape().tobytes()

        self._wait(on_the_desktop, "gnome-shell to leave its overview")


class GnomeShellWaylandNative(GnomeShellWayland):
    """The same GNOME Shell, the program its Wayland client."""

    name = "gnome-shell-wayland-native"
    kind = "wayland"


_CAP_SYS_RESOURCE = 24


def _bounding_set_has(capability):
    try:
        with open("/proc/self/status") as handle:
            for line in handle:
                if line.startswith("CapBnd:"):
                    return bool(int(line.split()[1], 16) >> capability & 1)
    except OSError:
        pass
    return True


class KwinWayland(Desktop):
    """KDE Plasma's compositor, kwin_wayland, nested on the Xvfb with its Breeze title
    bars, SDL's clients on its Xwayland. Debian gives the binary the cap_sys_resource
    file capability, which exec refuses (EPERM) where the bounding set lacks it (a
    container): there a copy without it runs. Without plasmashell the screen is
    black, the program's own clear colour: a desktop window (backdrop.py) stands in
    for the wallpaper."""

    name = "kwin-wayland"
    packages = ("kwin-wayland", "kwin-style-breeze", "xwayland", "dbus", "dbus-bin")
    readable_screen = False
    kind = "xwayland"
    BACKDROP = "1d5e8c"

    def commands(self):
        return ["dbus-run-session", "kwin_wayland", "Xwayland"]

    def launch(self):
        binary = shutil.which("kwin_wayland")
        if not _bounding_set_has(_CAP_SYS_RESOURCE):
            copy = os.path.join(self.runtime_dir, "kwin_wayland")
            shutil.copy(binary, copy)  # its contents and mode: no extended attributes
            binary = copy
        # kwin tells the programs it starts where its Xwayland is: this one writes it down.
        announced = os.path.join(self.runtime_dir, "xwayland-display")
        announce = os.path.join(self.runtime_dir, "announce-xwayland")
        with open(announce, "w") as handle:
            handle.write('#!/bin/sh\necho "$DISPLAY" > %s.tmp && mv %s.tmp %s\nexec sleep 86400\n'
                         % (announced, announced, announced))
        os.chmod(announce, 0o700)
        self.spawn(["dbus-run-session", "--", binary, "--x11-display", self.host_display,
                    "--xwayland", "--socket", WAYLAND_SOCKET, "--width", str(SCREEN_SIZE[0]),
                    "--height", str(SCREEN_SIZE[1]), "--no-lockscreen", announce],
                   self._x_env(self.host_display), "kwin.log")

        def display():
            self._check_alive("kwin_wayland")
            try:
                with open(announced) as handle:
                    return handle.read().strip() or None
            except OSError:
                return None
        self.display = self._wait(display, "kwin's Xwayland display")
        self._wait_for_x(self.display, None, "kwin's Xwayland")
        self._wait_for_window_manager("kwin_wayland")
        backdrop = os.path.join(os.path.dirname(os.path.abspath(__file__)), "backdrop.py")
        self.spawn([sys.executable, backdrop, str(SCREEN_SIZE[0]), str(SCREEN_SIZE[1]),
                    self.BACKDROP], self.env(), "backdrop.log")


class KwinWaylandNative(KwinWayland):
    """The same kwin_wayland, the program its Wayland client: kwin draws its title bar
    (server-side decoration), as it does for its X clients."""

    name = "kwin-wayland-native"
    kind = "wayland"


DESKTOPS = {kind.name: kind for kind in
            (Openbox, Xfwm4, Icewm, Fluxbox, I3, MutterX11, KwinX11, MutterWayland, WestonXwayland,
             MutterWaylandNative, WestonWayland, GnomeShellWayland, GnomeShellWaylandNative,
             KwinWayland, KwinWaylandNative)}


def _window_geometry(wid, env):
    """(absolute x, y, width, height, viewable) of a window ("root" for the root), or
    None when it is gone."""
    argv = ["xwininfo", "-root"] if wid == "root" else ["xwininfo", "-id", wid]
    result = subprocess.run(argv, env=env, timeout=10, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    fields = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(.*)$", result.stdout, re.M))
    try:
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]),
                fields["Map State"].strip() == "IsViewable")
    except KeyError:
        return None


def start(name):
    return DESKTOPS[name]().start()


XKM_FOLDER = "/var/lib/xkb"


def enter_private_namespace(keep):
    """Run as root inside `unshare --mount --net`: gives this process a /tmp of its own
    (with the files and folders in keep, which may lie under /tmp, bound back in: the
    folder of a file) so that servers
    started here take any display number without meeting another's."""
    # One empty directory for every such namespace: the mount on it is private to each.
    host = "/run/velmorin-host-tmp"
    os.makedirs(host, exist_ok=True)
    # Folders of the PATH under /tmp stay too: what was found there is found again.
    keep = list(keep) + [p for p in os.environ.get("PATH", "").split(os.pathsep)
                         if p.startswith("/tmp/") and os.path.isdir(p)]
    folders = set(os.path.realpath(p if os.path.isdir(p) else os.path.dirname(p)) for p in keep)
    # Found before /tmp goes, where the PATH may have led.
    mount = os.path.realpath(shutil.which("mount") or "/usr/bin/mount")
    subprocess.run([mount, "--make-rprivate", "/"], check=True)
    subprocess.run([mount, "--bind", "/tmp", host], check=True)
    subprocess.run([mount, "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp"], check=True)
    for path in sorted(folders):
        if path == "/tmp" or not path.startswith("/tmp/"):
            continue
        os.makedirs(path, exist_ok=True)
        subprocess.run([mount, "--bind", os.path.join(host, path[len("/tmp/"):]), path],
                       check=True)
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    os.chmod("/tmp/.X11-unix", 0o1777)
    # An X server compiles its keymap to /var/lib/xkb/server-N.xkm, N its display: the
    # server of the same number outside (a test's Xvfb that took :0) would write the
    # same file, and one of the two then fails to start ("Keyboard initialization
    # failed"). Without the folder the servers use /tmp, which is private already.
    if os.path.isdir(XKM_FOLDER):
        subprocess.run([mount, "-t", "tmpfs", "-o", "mode=755", "tmpfs", XKM_FOLDER], check=True)


def _first_match(pattern, text):
    match = pattern.search(text)
    return match.group(1) if match else None


def _stop_group(process, grace=10.0):
    """SIGTERM to the process group it leads (a session bus wrapper and what it runs),
    SIGKILL only if it ignores that."""
    if process.poll() is not None:
        try:
            os.killpg(process.pid, signal.SIGTERM)  # what it left behind in its group
        except (ProcessLookupError, PermissionError):
            pass
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(grace)
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        try:
            os.killpg(process.pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.05)

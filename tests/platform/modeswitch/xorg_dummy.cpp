#include "xorg_dummy.h"

// Before Xlib, whose macros (None, Bool) collide with GoogleTest.
#include "tests/platform/d3d8/device_fixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace modeswitch {
namespace {

pid_t g_xorg = 0;
pid_t g_openbox = 0;
std::string g_log;

void StopProcess(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  int status = 0;
  waitpid(*pid, &status, 0);
  *pid = 0;
}

// Xorg writes the display number it took to the pipe once it listens; false when
// it ended or stayed silent.
bool ReadDisplayNumber(int fd, std::string* number) {
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) return false;
    char c;
    if (read(fd, &c, 1) != 1) return false;
    if (c == '\n') return !number->empty();
    *number += c;
  }
}

// The log's error lines: why the server would not start.
std::string LogErrors() {
  std::ifstream in(g_log);
  std::string line, errors;
  while (std::getline(in, line)) {
    if (line.find("(EE)") != std::string::npos && line.find("module does not exist") == std::string::npos)
      errors += line + "\n";
  }
  return errors;
}

bool WindowManagerAnnounced() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  bool found = false;
  if (check != 0) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success) {
      found = count == 1;
      if (data) XFree(data);
    }
  }
  XCloseDisplay(display);
  return found;
}

}  // namespace

XorgStart StartXorgDummy(std::string* whyNot) {
  if (geteuid() != 0) {
    *whyNot = "Xorg on the dummy driver starts headless only as root";
    return XorgStart::kCannotRunHere;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    *whyNot = "no pipe for Xorg's display number";
    return XorgStart::kFailed;
  }
  g_log = "/tmp/velmorin-modeswitch-xorg-" + std::to_string(getpid()) + ".log";
  const std::string writeFd = std::to_string(fds[1]);
  g_xorg = fork();
  if (g_xorg == 0) {
    // A test that dies takes its server along: no Xorg left holding a display.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDIN_FILENO);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    execlp("Xorg", "Xorg", "-displayfd", writeFd.c_str(), "-config", MODESWITCH_XORG_CONF,
           "-noreset", "-nolisten", "tcp", "-logfile", g_log.c_str(), "-novtswitch", "-sharevts",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  const bool started = g_xorg > 0 && ReadDisplayNumber(fds[0], &number);
  close(fds[0]);
  if (!started) {
    // It may be on its way out: give it a moment to tell how it ended.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 50 && g_xorg > 0 && !ended; ++i) {
      ended = waitpid(g_xorg, &status, WNOHANG) == g_xorg;
      if (!ended) usleep(20 * 1000);
    }
    if (ended) g_xorg = 0;
    StopProcess(&g_xorg);
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      *whyNot = "Xorg is not installed (xserver-xorg-core, xserver-xorg-video-dummy, which "
                "the install step installs)";
      return XorgStart::kFailed;
    }
    *whyNot = "Xorg did not start: " + LogErrors();
    return XorgStart::kFailed;
  }
  const std::string name = ":" + number;
  Display* display = XOpenDisplay(name.c_str());
  int eventBase = 0, errorBase = 0;
  const bool randr = display && XRRQueryExtension(display, &eventBase, &errorBase);
  if (display) XCloseDisplay(display);
  if (!randr) {
    StopXorgDummy();
    *whyNot = "Xorg started without XRandR";
    return XorgStart::kFailed;
  }
  setenv("DISPLAY", name.c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("WAYLAND_DISPLAY");
  return XorgStart::kStarted;
}

void StopXorgDummy() {
  StopOpenbox();
  StopProcess(&g_xorg);
  if (!g_log.empty()) {
    std::remove(g_log.c_str());
    std::remove((g_log + ".old").c_str());
  }
}

bool StartOpenbox() {
  g_openbox = fork();
  if (g_openbox == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    execlp("openbox", "openbox", static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 200; ++i) {
    if (WindowManagerAnnounced()) return true;
    usleep(50 * 1000);
  }
  return false;
}

void StopOpenbox() {
  if (g_openbox <= 0) return;
  StopProcess(&g_openbox);
  // Its check window goes with it, but the root keeps naming it: without this the
  // next window (and the next openbox's start) would see a manager that is gone.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XDeleteProperty(display, DefaultRootWindow(display),
                  XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
  XCloseDisplay(display);
}

ScreenMode CurrentScreenMode() {
  ScreenMode result;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return result;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  for (int o = 0; resources && o < resources->noutput && result.width == 0; ++o) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[o]);
    if (output && output->crtc) {
      XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
      for (int m = 0; crtc && m < resources->nmode; ++m) {
        const XRRModeInfo& mode = resources->modes[m];
        if (mode.id != crtc->mode) continue;
        result.width = static_cast<int>(mode.width);
        result.height = static_cast<int>(mode.height);
        const double frame = static_cast<double>(mode.hTotal) * mode.vTotal;
        result.refreshHz = frame > 0 ? static_cast<int>(std::lround(mode.dotClock / frame)) : 0;
      }
      if (crtc) XRRFreeCrtcInfo(crtc);
    }
    if (output) XRRFreeOutputInfo(output);
  }
  if (resources) XRRFreeScreenResources(resources);
  XCloseDisplay(display);
  return result;
}

bool WaitForScreenMode(int width, int height, int timeoutMs) {
  for (int waited = 0;; waited += 20) {
    const ScreenMode now = CurrentScreenMode();
    if (now.width == width && now.height == height) return true;
    if (waited >= timeoutMs) return false;
    d3d8test::PumpMessages(20);
  }
}

}  // namespace modeswitch

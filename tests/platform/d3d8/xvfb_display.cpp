#include "xvfb_display.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace d3d8test {
namespace {

pid_t g_xvfb = 0;

bool DisplayNumberFree(int n) {
  const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  return access(lock.c_str(), F_OK) != 0 && access(socket.c_str(), F_OK) != 0;
}

bool WaitForServer(const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(g_xvfb, &status, WNOHANG) == g_xvfb) return false;  // it died (display taken)
    if (Display* d = XOpenDisplay(name.c_str())) {
      XCloseDisplay(d);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

bool StartXvfb(const XvfbOptions& options) {
  // Spread the start over the range so that test programs running at once rarely meet.
  const int first = 100 + static_cast<int>(getpid() % 400);
  for (int attempt = 0; attempt < 40; ++attempt) {
    const int n = first + attempt * 7;
    if (!DisplayNumberFree(n)) continue;
    const std::string name = ":" + std::to_string(n);
    const std::string screen =
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    g_xvfb = fork();
    if (g_xvfb == 0) {
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-noreset", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (g_xvfb < 0) return false;
    if (WaitForServer(name)) {
      setenv("DISPLAY", name.c_str(), 1);
      unsetenv("SDL_VIDEODRIVER");
      unsetenv("WAYLAND_DISPLAY");
      return true;
    }
    StopXvfb();
  }
  return false;
}

void StopXvfb() {
  if (g_xvfb <= 0) return;
  kill(g_xvfb, SIGTERM);
  int status = 0;
  waitpid(g_xvfb, &status, 0);
  g_xvfb = 0;
}

}  // namespace d3d8test

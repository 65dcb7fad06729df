#include "tests/platform/user32/x_session.h"
#include "tests/support/x_resources.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

bool WaitForExit(pid_t pid, int timeoutMs, int* status) {
  return WaitUntil([&] { return waitpid(pid, status, WNOHANG) == pid; }, timeoutMs);
}

void StopProcess(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  if (!WaitForExit(pid, 5000, &status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = -1;
}

// Reads the display number Xvfb writes to -displayfd once it accepts clients.
std::string ReadDisplayNumber(int fd, int timeoutMs) {
  std::string number;
  pollfd poller{fd, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (poll(&poller, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return number;
    number += c;
  }
  return "";
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool XSession::Start() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  server_ = fork();
  if (server_ == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
           "1280x1024x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  const std::string number = ReadDisplayNumber(fds[0], 10000);
  close(fds[0]);
  if (number.empty()) {
    StopProcess(server_);
    return false;
  }
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  return true;
}

void XSession::Stop() {
  StopWindowManager();
  StopProcess(server_);
}

bool XSession::StartWindowManager() {
  windowManager_ = fork();
  if (windowManager_ == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    execlp("openbox", "openbox", static_cast<char*>(nullptr));
    _exit(127);
  }
  return WaitUntil([] { return RunTool("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'") == 0; },
                   10000);
}

void XSession::StopWindowManager() { StopProcess(windowManager_); }

int RunTool(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t length = 0;
  while ((length = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    if (output != nullptr) output->append(buffer, length);
  }
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ChildProcess::Start(const std::string& path, const std::string& argument1,
                         const std::string& argument2, const std::string& argument3,
                         const std::string& argument4) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    execl(path.c_str(), path.c_str(), argument1.c_str(), argument2.c_str(), argument3.c_str(),
          argument4.empty() ? static_cast<char*>(nullptr) : argument4.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  out_ = fds[0];
  return pid_ > 0;
}

int ChildProcess::Finish(int timeoutMs, std::string* output) {
  int status = 0;
  const bool ended = WaitForExit(pid_, timeoutMs, &status);
  if (!ended) return -1;
  pid_ = -1;
  char buffer[1024];
  ssize_t length = 0;
  fcntl(out_, F_SETFL, O_NONBLOCK);
  while ((length = read(out_, buffer, sizeof buffer)) > 0) output->append(buffer, length);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::Terminate() { StopProcess(pid_); }

ChildProcess::~ChildProcess() {
  Terminate();
  if (out_ >= 0) close(out_);
}

std::string FindWindowIdByName(const std::string& name) {
  std::string tree;
  RunTool("xwininfo -root -tree", &tree);
  std::istringstream lines(tree);
  std::string line;
  const std::string quoted = "\"" + name + "\"";
  while (std::getline(lines, line)) {
    const size_t at = line.find(quoted);
    if (at == std::string::npos) continue;
    std::istringstream words(line);
    std::string id;
    words >> id;
    return id;
  }
  return "";
}

std::map<std::string, long> XResourcesOfThisProcess() {
  std::map<std::string, long> counts;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return counts;
  testsupport::CountXResources(display, getpid(), &counts);
  XCloseDisplay(display);  // its own client is gone before anyone counts again
  return counts;
}

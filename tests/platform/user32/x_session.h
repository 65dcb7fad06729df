// A private X server (and window manager) for the display tests, started on a free
// display number and stopped by its process id, and the command-line tools the
// tests drive windows with.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>

class XSession {
 public:
  // Starts Xvfb (1280 x 1024, 24 bits, -noreset) and points DISPLAY at it.
  bool Start();
  void Stop();
  // openbox on the same server; true once it announces itself on the root window.
  bool StartWindowManager();
  void StopWindowManager();
  const std::string& display() const { return display_; }

 private:
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
};

// Runs a shell command on the session's display; its exit code (-1 when it could
// not run) and, when asked, its standard output.
int RunTool(const std::string& command, std::string* output = nullptr);

// Polls until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

// A child process with its standard output in a pipe, ended with SIGTERM.
class ChildProcess {
 public:
  bool Start(const std::string& path, const std::string& argument1, const std::string& argument2,
             const std::string& argument3 = "1", const std::string& argument4 = "");
  // Everything it printed until it ended (or the time is up); its exit code or -1.
  int Finish(int timeoutMs, std::string* output);
  void Terminate();
  pid_t pid() const { return pid_; }
  ~ChildProcess();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// The X windows whose name is exactly this, found with xwininfo (xdotool's search
// does not see SDL's dialogs); empty when there is none.
std::string FindWindowIdByName(const std::string& name);

// The X resources (windows, pixmaps, colormaps, ...) that the clients of this
// process hold on the session's server, by resource type.
std::map<std::string, long> XResourcesOfThisProcess();

// A private Xvfb for the stand-in's device tests: started before the first test on a
// free display number, stopped by its PID after the last.
#pragma once

namespace d3d8test {

struct XvfbOptions {
  int width = 1280;
  int height = 720;
  int depth = 24;
  bool sharedMemory = true;  // MIT-SHM; without it the screen is read through the socket
};

// Starts Xvfb and points DISPLAY at it (SDL then runs on x11); false on failure.
bool StartXvfb(const XvfbOptions& options);
void StopXvfb();

}  // namespace d3d8test

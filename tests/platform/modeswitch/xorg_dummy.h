// A private Xorg on the dummy video driver, where the display really changes mode
// (Xvfb has one), started on a free display number and stopped by its process id,
// and what the tests ask of it through XRandR.
#pragma once

#include <string>

namespace modeswitch {

// Starts Xorg with our configuration and points DISPLAY at it. Where it does not
// start, *whyNot says why, and the result tells a machine that cannot run it at
// all (not root) from a start that failed (Xorg not installed among them: the
// install step installs it).
enum class XorgStart { kStarted, kCannotRunHere, kFailed };
XorgStart StartXorgDummy(std::string* whyNot);
void StopXorgDummy();

// openbox on the same server; true once it announces itself on the root window.
bool StartOpenbox();
void StopOpenbox();

// The mode the display runs in now, as XRandR reports it for the first output
// that shows one; refreshHz rounded to the nearest whole number.
struct ScreenMode {
  int width = 0;
  int height = 0;
  int refreshHz = 0;
};
ScreenMode CurrentScreenMode();

// Polls, pumping, until the display runs at this size or the time is up.
bool WaitForScreenMode(int width, int height, int timeoutMs = 3000);

}  // namespace modeswitch

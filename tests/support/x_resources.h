// What the X server holds for one process: the leak checks of the stand-in's tests and
// the soak count it before and after many windows and devices.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

typedef struct _XDisplay Display;  // as Xlib declares it, without Xlib's macros

namespace testsupport {

// Adds the resources (windows, pixmaps, colormaps, ...) that the server holds for the
// clients of process `pid` to *byType, by resource type. The asking connection itself
// makes none. False where the server has no X-Resource extension or does not answer.
bool CountXResources(Display* display, pid_t pid, std::map<std::string, long>* byType);

}  // namespace testsupport

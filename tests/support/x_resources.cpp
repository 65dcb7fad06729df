#include "tests/support/x_resources.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace testsupport {

bool CountXResources(Display* display, pid_t pid, std::map<std::string, long>* byType) {
  int event = 0, error = 0;
  if (!display || !XResQueryExtension(display, &event, &error)) return false;
  XResClientIdSpec everyClientsPid = {0, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  if (XResQueryClientIds(display, 1, &everyClientsPid, &count, &values) != Success) return false;
  for (long i = 0; i < count; ++i) {
    if (XResGetClientPid(&values[i]) != pid) continue;
    const auto& [id, length, value] = values[i];
    int types = 0;
    XResType* kinds = nullptr;
    if (!XResQueryClientResources(display, id.client, &types, &kinds)) continue;
    for (int t = 0; t < types; ++t) {
      char* name = XGetAtomName(display, kinds[t].resource_type);
      (*byType)[name ? name : "?"] += kinds[t].count;
      if (name) XFree(name);
    }
    XFree(kinds);
  }
  XResClientIdsDestroy(count, values);
  return true;
}

}  // namespace testsupport

#!/bin/sh
# Which folder may include which. Reads every quoted #include under the source tree
# given (the repository root) and fails, naming each offending line, where:
#   - app/, scene/, screenshot/ reach the platform other than through the two funnels
#     gfx/d3d.h and platform/win32.h;
#   - gfx/ reaches the platform anywhere but in gfx/d3dx.h, which the funnel
#     gfx/d3d.h includes;
#   - platform/winapi/ includes anything but itself;
#   - platform/user32/ includes anything of platform/d3d8/ (calls go one way);
#   - platform/d3d8/ reaches user32/ other than through its seam standin_window.h;
#   - inside platform/user32/, whose core is the files directly in it:
#     - the core reaches dialog/ other than through the message box's header
#       dialog/user32_message_box_sdl.h, or x11/ other than through its header
#       x11/user32_x11_window.h; wayland/ has no header (the core calls x11/ and
#       wayland/ through what user32_internal_sdl.h declares, which they implement);
#     - dialog/, x11/ or wayland/ include anything but the core, themselves and
#       winapi/: no sub-folder includes another;
#     - a source file lies in a sub-folder these rules do not name.
set -eu
root=${1:-.}
cd "$root"

status=0
# Prints "file:line:included-path" for every quoted include in the folders given.
includes() {
  grep -rHn --include='*.h' --include='*.cpp' --include='*.c' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$@" |
    sed 's/^\([^:]*:[0-9]*\):.*"\([^"]*\)".*/\1:\2/'
}
# Reports each include of the folders whose path matches none of the allowed patterns.
allow_only() {
  rule=$1; pattern=$2; shift 2
  bad=$(includes "$@" | grep -Ev ":(${pattern})\$" || true)
  if [ -n "$bad" ]; then
    echo "$rule:"
    echo "$bad" | sed 's/^/  /'
    status=1
  fi
}

allow_only "the program reaches the platform through gfx/d3d.h and platform/win32.h only" \
  'app/[^/]+|scene/[^/]+|screenshot/[^/]+|gfx/d3d\.h|platform/win32\.h' app scene screenshot
allow_only "gfx/ reaches the platform through gfx/d3dx.h only" \
  'gfx/[^/]+' $(find gfx -name '*.h' -o -name '*.cpp' | grep -v '^gfx/d3dx\.h$')
allow_only "gfx/d3dx.h takes our declarations of Direct3D 8" 'platform/winapi/d3d8\.h' gfx/d3dx.h
allow_only "platform/winapi/ declares the subset on its own" 'platform/winapi/[^/]+' platform/winapi
allow_only "platform/user32/ knows nothing of platform/d3d8/" \
  'platform/winapi/[^/]+|platform/user32/([^/]+/)?[^/]+|res/icon101\.h' platform/user32
allow_only "platform/d3d8/ reaches user32/ through standin_window.h only" \
  'platform/winapi/[^/]+|platform/d3d8/[^/]+|platform/user32/standin_window\.h' platform/d3d8

user32_core=$(find platform/user32 -maxdepth 1 \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \))
# shellcheck disable=SC2086 # the file names, split on purpose
allow_only "the core of platform/user32/ reaches dialog/ and x11/ through their headers only" \
  'platform/winapi/[^/]+|platform/user32/[^/]+|platform/user32/dialog/user32_message_box_sdl\.h|platform/user32/x11/user32_x11_window\.h|res/icon101\.h' \
  $user32_core
for part in dialog x11 wayland; do
  allow_only "platform/user32/$part/ includes the core of user32/ and itself only" \
    "platform/winapi/[^/]+|platform/user32/[^/]+|platform/user32/$part/[^/]+" "platform/user32/$part"
done
unknown=$(find platform/user32 -mindepth 2 \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) |
  grep -Ev '^platform/user32/(dialog|x11|wayland)/[^/]+$' || true)
if [ -n "$unknown" ]; then
  echo "platform/user32/ has the sub-folders dialog/, x11/ and wayland/ only:"
  echo "$unknown" | sed 's/^/  /'
  status=1
fi

if [ "$status" -eq 0 ]; then echo "layering: every include is where it may be"; fi
exit "$status"

#!/bin/sh
# The Windows build and its tests under Wine, for CI. Where this machine cannot install
# Wine, says why and succeeds: the rest of the test suite does not depend on it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start=$(date +%s.%N)
if ! reason=$("$here/install-wine.sh" 2>&1 >/dev/null); then
  echo "windows: skipped: ${reason:-Wine could not be installed}"
  exit 0
fi
awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "Wine packages: %.1f s\n", b - a }'

"$here/build.sh"
win_timed "stand-in conformance build" "$here/build-conformance-linux.sh"
exec "$here/smoke-test.sh"

#!/bin/sh
# The Windows build and its tests under Wine, for CI. Where this machine cannot install
# Wine for a reason of tests/README.md's list (install-wine.sh exits 2), says which and
# exits 77, a skip that scripts/test.sh's table judges; any other failure of the
# install is a failure.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start=$(date +%s.%N)
status=0
reason=$("$here/install-wine.sh" 2>&1 >/dev/null) || status=$?
case $status in
  0) ;;
  2) echo "windows: skipped: $reason"; exit 77 ;;
  *) echo "windows: installing Wine FAILED (exit $status): $reason" >&2; exit 1 ;;
esac
awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "Wine packages: %.1f s\n", b - a }'

"$here/build.sh"
win_timed "stand-in conformance build" "$here/build-conformance-linux.sh"
exec "$here/smoke-test.sh"

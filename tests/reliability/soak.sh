#!/bin/sh
# The soak on a private Xvfb: tests/reliability/soak.sh BUILD_DIR [velmorin_soak options]
#   full soak:  tests/reliability/soak.sh build --rebuilds 200 --frames 100000 --check-x-resources
#   CI version: tests/reliability/soak.sh build --rebuilds 12 --frames 3000 --check
# Xvfb picks a free display itself (-displayfd) and is stopped by its PID.
set -eu
build=$1
shift
soak=$build/tests/velmorin_soak
[ -x "$soak" ] || { echo "no $soak: build the target velmorin_soak" >&2; exit 2; }

ready=$(mktemp)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$ready" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$ready"' EXIT INT TERM
# Xvfb writes its display number once it accepts clients.
tries=0
while [ ! -s "$ready" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start" >&2
    exit 2
  fi
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$ready")
export DISPLAY
"$soak" "$@"

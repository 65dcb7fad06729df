#!/bin/sh
# Installs what building and running needs (scripts/packages/run/), builds the program
# alone into build/, and runs it from the repository root. Without a display it runs
# on a private Xvfb instead, takes one screenshot (F12) after a second, ends the
# program with Esc and prints where the picture went.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run
# A build/ the test command made keeps its tests; a new one is the program's alone, so
# that configuring asks for no test or benchmark library.
if [ ! -e build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIN_TESTS=OFF -DVELMORIN_BENCH=OFF >/dev/null
fi
cmake --build build --target velmorin -j"$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/velmorin
fi

echo "No display found: running on a private Xvfb and saving one screenshot."

free_display() {
  n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  echo "$n"
}

number=$(free_display)
Xvfb ":$number" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill -TERM "$program_pid" 2>/dev/null || true; fi
  kill -TERM "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

export DISPLAY=":$number"
i=0
until xdpyinfo >/dev/null 2>&1; do
  i=$((i + 1)); [ "$i" -lt 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
xsetroot -solid black 2>/dev/null || true

before=$(ls screen[0-9][0-9][0-9].bmp 2>/dev/null || true)
./build/velmorin &
program_pid=$!

# Wait for the window (or for the program to give up), then let it settle.
i=0
until xdotool search --onlyvisible --name '^Velmorin$' >/dev/null 2>&1; do
  if ! kill -0 "$program_pid" 2>/dev/null; then break; fi
  i=$((i + 1)); [ "$i" -lt 300 ] || break
  sleep 0.1
done
sleep 1

press() {  # held long enough for the program's loop to see it
  xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"
}
if kill -0 "$program_pid" 2>/dev/null; then
  # Every frame with F12 down writes a file: let go as soon as the first one is there.
  xdotool keydown F12
  i=0
  while [ "$(ls screen[0-9][0-9][0-9].bmp 2>/dev/null || true)" = "$before" ] && [ "$i" -lt 250 ]; do
    i=$((i + 1)); sleep 0.02
  done
  xdotool keyup F12
  press Escape
fi

set +e
wait "$program_pid"
status=$?
set -e
program_pid=""

shot=""
for f in screen[0-9][0-9][0-9].bmp; do
  [ -e "$f" ] || continue
  case "
$before
" in *"
$f
"*) ;; *) shot="$f"; break ;; esac
done
if [ -n "$shot" ]; then
  echo "Screenshot: $(pwd)/$shot"
else
  echo "No screenshot was written."
fi
exit "$status"

#!/bin/sh
# Runs every benchmark (about twenty minutes) and prints the table (see bench/README.md).
# Installs what it needs, builds the program and the references (RelWithDebInfo, as
# shipped) and runs them side by side on a private Xvfb. Not part of CI: CTest runs
# only its smoke (bench/harness/smoke.py).
#
#   bench/run.sh [--pairs N] [--frames N] [--only frame,sizes,fullscreen,samples,wireframe,vkcube,vsync,startup,f4,f12,texture,desktops,callgrind]
#                [--desktops openbox,mutter-x11,mutter-wayland]
#
# VELMORIN_BENCH_BUILD picks the build directory (default build).
set -eu
cd "$(dirname "$0")/.."
build="${VELMORIN_BENCH_BUILD:-build}"

./scripts/install-deps.sh >&2
# Benchmark-only tools, kept out of the CI package lists.
bench_packages="vulkan-tools mesa-vulkan-drivers valgrind x11-xserver-utils python3-pil"
missing=""
for p in $bench_packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q >&2
  # shellcheck disable=SC2086
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing >&2
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIN_TESTS=ON -DVELMORIN_BENCH=ON >&2
# Build output goes to standard error: standard output carries only the table.
cmake --build "$build" -j"$(nproc)" >&2

export VELMORIN_BENCH_COMMAND="bench/run.sh $*"
exec /usr/bin/python3 bench/harness/bench.py --build "$build" --repo . "$@"

#!/bin/sh
# The conformance program on the Linux stand-in, into build-conformance/, so that its
# results can be compared with Wine's. Builds nothing (and says so) while the stand-in
# is not there yet.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
mkdir -p build-conformance
cmake -S . -B build-conformance -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIN_TESTS=OFF \
  -DVELMORIN_BENCH=OFF -DCMAKE_PROJECT_velmorin_INCLUDE="$root/tools/conformance/linux_hook.cmake" \
  >build-conformance/configure.log 2>&1 || { cat build-conformance/configure.log >&2; exit 1; }
if cmake --build build-conformance --target help | grep -q velmorin_conformance; then
  cmake --build build-conformance --target velmorin_conformance -j"$(nproc)"
else
  echo "no stand-in yet: the conformance program is built for Windows only"
fi

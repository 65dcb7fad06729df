#!/bin/sh
# The conformance program on the Linux stand-in, into build-conformance/, so that its
# results can be compared with Wine's.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
mkdir -p build-conformance
cmake -S . -B build-conformance -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIN_TESTS=OFF \
  -DVELMORIN_BENCH=OFF >build-conformance/configure.log 2>&1 ||
  { cat build-conformance/configure.log >&2; exit 1; }
cmake --build build-conformance --target velmorin_conformance -j"$(nproc)"

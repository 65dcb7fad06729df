#!/bin/sh
# Configures and builds the whole tree (program, tests, benchmarks) into build/; the
# program lands at build/velmorin. A build/ first made by the run command, program
# only, gets its tests and benchmarks here.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIN_TESTS=ON -DVELMORIN_BENCH=ON "$@" >/dev/null
cmake --build build -j"$(nproc)"

#!/bin/sh
# Reliability checks for CI, beside the ordinary build and tests:
#  1. the whole tree built with AddressSanitizer (leak checking on) and
#     UndefinedBehaviorSanitizer in build-sanitize/, running every CTest test but the
#     e2e label (the fault table, the hostile files and the short soak included);
#  2. the fuzz targets (clang, libFuzzer): the committed corpus replayed, then a
#     bounded search with a fixed seed, so an unrelated change never fails on a new find.
# Exits non-zero when anything fails. VELMORIN_FUZZ_RUNS sets the bounded run's length.
set -eu
cd "$(dirname "$0")/../.."
root=$(pwd)
jobs=$(nproc)
status=0

echo "== sanitizer build (build-sanitize)"
cmake -S . -B build-sanitize -DVELMORIN_SANITIZE=address,undefined -DVELMORIN_BENCH=OFF >/dev/null
# Keep going past a target that fails, so the tests of the rest still run and report.
if ! cmake --build build-sanitize -j"$jobs" -- -k >build-sanitize/build.log 2>&1; then
  grep -E 'error|Error' build-sanitize/build.log | head -n 40
  echo "sanitizer build FAILED (build-sanitize/build.log)"
  status=1
fi

cc -shared -fPIC -O2 -o build-sanitize/keep_libraries_loaded.so tests/sanitizers/keep_libraries_loaded.c

echo "== sanitizer suite (all but e2e)"
# The sanitizers' environment for the suite only, not for the fuzz build after it.
(
  . "$root/scripts/reliability/sanitizer_env.sh"
  # The JUnit file keeps each test's output, where scripts/test.sh's table reads the skips.
  ctest --test-dir build-sanitize -LE e2e --output-on-failure -j"$jobs" --timeout 900 \
    --output-junit "$root/build-sanitize/ctest-junit.xml" \
    --test-output-size-passed 4000000 --test-output-size-failed 4000000
) || status=1

echo "== fuzz smoke"
tests/fuzz/run.sh smoke "${VELMORIN_FUZZ_RUNS:-20000}" || status=1

[ "$status" -eq 0 ] && echo "== reliability: all passed" || echo "== reliability: FAILED"
exit "$status"

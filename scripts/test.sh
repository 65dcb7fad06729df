#!/bin/sh
# Installs what is missing, builds (with GCC, and a second time with Clang, build only),
# and runs every test: the unit and fake tests, the stand-in under its own Xvfb, the
# end-to-end suite, then the sanitizer and fuzz runs, the Debian package installed into a
# fresh chroot (scripts/package-test.sh) and the Windows build under Wine, then the same
# suite on Debian 13, once with its SDL 2 and once with sdl2-compat over SDL 3
# (scripts/debian13.sh).
# Inside one of those Debian 13 runs (VELMORIN_LEG set) the Windows stage and the
# Debian 13 legs are left to the outer run: the Windows build is a cross build that
# no distribution's SDL takes part in.
#
# A test or a stage skips only for a reason of tests/README.md's list that holds on
# this machine (not root, no i386 half, the archive out of reach). At the end, passed
# or not, one table shows every skip of the run and why; a skip whose reason does not
# hold here, or that names none, fails the run.
set -eu
cd "$(dirname "$0")/.."
mkdir -p build
skips=build/skips
rm -rf "$skips" build/ctest-junit.xml build-sanitize/ctest-junit.xml
mkdir -p "$skips"

finish() {
  status=$?
  trap - EXIT
  set -- --junit ctest=build/ctest-junit.xml --junit sanitizers=build-sanitize/ctest-junit.xml
  for ran in "$skips"/*.status; do
    [ -e "$ran" ] || continue
    name=$(basename "$ran" .status)
    set -- "$@" --stage "$name" "$(cat "$ran")" "$skips/$name.log"
  done
  python3 tests/support/skips.py table "$@" || { [ "$status" -ne 0 ] || status=1; }
  exit "$status"
}
trap finish EXIT

# A stage outside CTest, its output shown and kept for the table; its exit status is
# left in $stage_status (77: it skipped, saying why in its output).
stage() {
  name=$1; shift
  { "$@" 2>&1 && echo 0 >"$skips/$name.status" || echo $? >"$skips/$name.status"; } |
    tee "$skips/$name.log"
  stage_status=$(cat "$skips/$name.status")
}

sh scripts/install-deps.sh test
sh scripts/build.sh
sh scripts/build-clang.sh
# Every test the build registers must run: none found is an error, not an empty pass.
# The whole output of each test goes into the JUnit file, where the table reads the skips.
ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)" \
  --output-junit "$(pwd)/build/ctest-junit.xml" \
  --test-output-size-passed 4000000 --test-output-size-failed 4000000

# Each stage runs whatever its file mode says: a lost run bit must not drop it.
sh scripts/reliability/ci.sh
# The Debian package, made from build/ and installed into a fresh chroot of this release.
stage package sh scripts/package-test.sh
case $stage_status in 0 | 77) ;; *) exit "$stage_status" ;; esac
if [ -n "${VELMORIN_LEG:-}" ]; then
  echo "== $VELMORIN_LEG: passed (the Windows stage runs in the outer run)"
  exit 0
fi

stage windows sh scripts/windows/ci.sh
case $stage_status in 0 | 77) ;; *) exit "$stage_status" ;; esac

stage debian13 sh scripts/debian13.sh all
case $stage_status in 0 | 77) ;; *) exit "$stage_status" ;; esac

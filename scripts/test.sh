#!/bin/sh
# Installs what is missing, builds (with GCC, and a second time with Clang, build only),
# and runs every test: the unit and fake tests, the stand-in under its own Xvfb, the
# end-to-end suite, then the sanitizer and fuzz runs, the Debian package installed into a
# fresh chroot (scripts/package-test.sh), and the Windows build under Wine
# (skipped, with the reason, where Wine can't install), then the same suite on Debian
# 13, once with its SDL 2 and once with sdl2-compat over SDL 3 (scripts/debian13.sh;
# skipped, with the reason, where the chroot can't be made).
# Inside one of those Debian 13 runs (VELMORIN_LEG set) the Windows stage and the
# Debian 13 legs are left to the outer run: the Windows build is a cross build that
# no distribution's SDL takes part in.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh test
sh scripts/build.sh
sh scripts/build-clang.sh
# Every test the build registers must run: none found is an error, not an empty pass.
ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)"

# Each stage runs whatever its file mode says: a lost run bit must not drop it.
sh scripts/reliability/ci.sh
# The Debian package, made from build/ and installed into a fresh chroot of this release.
status=0
sh scripts/package-test.sh || status=$?
case $status in
  0) ;;
  77) echo "package: the install test did not run (the reason is above)" ;;
  *) exit "$status" ;;
esac
if [ -n "${VELMORIN_LEG:-}" ]; then
  echo "== $VELMORIN_LEG: passed (the Windows stage runs in the outer run)"
  exit 0
fi
sh scripts/windows/ci.sh

status=0
sh scripts/debian13.sh all || status=$?
case $status in
  0) ;;
  77) echo "debian13: the Debian 13 legs did not run (the reason is above)" ;;
  *) exit "$status" ;;
esac

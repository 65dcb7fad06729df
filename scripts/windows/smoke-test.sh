#!/bin/sh
# Installs Wine if needed and runs the Windows tests (tests/windows) on the last build:
# scripts/windows/build.sh makes velmorin.exe, build-conformance-linux.sh the stand-in's
# conformance program. Each run makes its own Xvfb and a fresh Wine prefix.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-wine.sh"
cd "$here/../../tests/windows"
exec /usr/bin/python3 run_tests.py "$@"

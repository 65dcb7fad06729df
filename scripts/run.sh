#!/bin/sh
# Installs what is missing, builds, and runs the program from the repository root.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
exec ./build/velmorin

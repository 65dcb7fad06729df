#!/bin/sh
# Installs Wine with its 32-bit half and 32-bit Mesa (without which Direct3DCreate8
# fails under Wine), for the smoke test and the conformance run.
# Exits 2 where this machine cannot install it, for a reason of tests/README.md's list
# (not root, no i386 half, the archive out of reach), with a line "[skip: REASON] why"
# on standard error; any other failure exits 1 with what failed: a failed apt-get
# update with the archive in reach, or an archive without Wine's packages, is not a
# machine that cannot install Wine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

WINE_PACKAGES="wine wine32 libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386"

installed() {
  for p in $WINE_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || return 1
  done
}

installed && exit 0

if [ "$(id -u)" != 0 ] && ! sudo -n true 2>/dev/null; then
  echo "[skip: not-root] cannot install Wine: not root and no password-less sudo" >&2; exit 2
fi
if ! command -v dpkg >/dev/null || ! command -v apt-get >/dev/null; then
  echo "installing Wine failed: no dpkg or apt-get (the install step needs Debian)" >&2; exit 1
fi
case "$(dpkg --print-architecture)" in
  amd64|i386) ;;
  *) echo "[skip: no-i386] cannot install Wine: $(dpkg --print-architecture) has no i386 half" >&2; exit 2 ;;
esac

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  win_sudo dpkg --add-architecture i386
fi
log=${TMPDIR:-/tmp}/velmorin-wine-apt.log
if ! win_apt_update >"$log" 2>&1; then
  # Out of reach, the archive is this machine's limit; in reach, a fault to fix.
  if reach=$(python3 "$here/../../tests/support/skips.py" check archive-unreachable); then
    echo "[skip: archive-unreachable] cannot install Wine: apt-get update failed ($reach)" >&2
    exit 2
  fi
  echo "installing Wine failed: apt-get update failed with the archive in reach ($reach):" >&2
  tail -n 5 "$log" >&2
  exit 1
fi
if ! apt-cache policy wine32:i386 | grep -q 'Candidate: [0-9]'; then
  echo "installing Wine failed: the archive apt uses offers no wine32:i386" >&2; exit 1
fi
# shellcheck disable=SC2086
if ! win_apt_install $WINE_PACKAGES; then
  echo "installing Wine failed: apt-get install of the archive's packages" >&2; exit 1
fi

#!/bin/sh
# Installs the Debian packages listed in scripts/packages/ (one list per area):
#   install-deps.sh run    what building and running the program needs (packages/run/)
#   install-deps.sh        that and what the tests need as well (packages/test/)
# Idempotent: packages already present are skipped.
set -eu
cd "$(dirname "$0")"

case ${1:-test} in
  run) lists="packages/run/*.txt" ;;
  test) lists="packages/run/*.txt packages/test/*.txt" ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
# Several lists may name the same package; each is asked for once.
# shellcheck disable=SC2086
packages=$(cat $lists | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
# VELMORIN_SDL=sdl2-compat builds against the SDL 2 API over SDL 3 (Debian 13 and
# later), which takes the place of libsdl2-dev; unset or sdl2, the distribution's SDL 2.
case ${VELMORIN_SDL:-sdl2} in
  sdl2) ;;
  sdl2-compat) packages=$(echo "$packages" | sed 's/^libsdl2-dev$/libsdl2-compat-dev/') ;;
  *) echo "VELMORIN_SDL must be sdl2 or sdl2-compat, not $VELMORIN_SDL" >&2; exit 2 ;;
esac
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  echo "installing:$missing"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
  # shellcheck disable=SC2086
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
  # xfonts' own triggers rewrite their font directories after fontconfig's has cached
  # them: with those caches stale, the first font lookup of every program (the window
  # managers' title fonts) scans the X11 fonts again, for seconds each when many start at
  # once. A desktop machine has them current; so does this one from here on.
  if command -v fc-cache >/dev/null 2>&1; then $SUDO fc-cache -s >/dev/null 2>&1 || true; fi
fi

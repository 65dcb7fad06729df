#!/bin/sh
# The test command on Debian 13, in a chroot of its own, run from Debian 12 (or any
# Debian with debootstrap):
#
#   scripts/debian13.sh [sdl2|sdl2-compat|all] [-- command...]
#
# sdl2         Debian 13's own SDL 2 (libsdl2-dev);
# sdl2-compat  the SDL 2 API over SDL 3 (libsdl2-compat-dev), as Fedora, Arch and newer
#              Ubuntu releases ship "SDL2"; the tree is built against its headers and
#              flags, as a user of such a distribution builds it;
# all          (the default) both, one after the other.
#
# Each leg has a chroot of its own under $VELMORIN_DEBIAN13_DIR (default
# /var/cache/velmorin/debian13), so that neither run swaps the other's SDL: the first is
# made with `debootstrap --variant=minbase trixie` from the archive this machine's apt
# already uses, the second as a copy of it; both are kept between runs (the test
# command's install step brings them up to date) and a fresh machine makes them
# again. Each run clones this checkout's HEAD into its chroot afresh and runs the
# README's test command there (VELMORIN_DEBIAN13_COMMAND, default ./scripts/test.sh),
# inside a private mount namespace that ends with the run: the chroot's root is
# bind-mounted onto itself, so that the namespaces the desktop table makes work
# inside it too.
#
# Where this machine cannot make the chroot for a reason of tests/README.md's list (not
# root, the archive out of reach) it says which in one line and exits 77, a skip that
# scripts/test.sh's table judges; any other failure to make it is a failure.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
root=${VELMORIN_DEBIAN13_DIR:-/var/cache/velmorin/debian13}
command=${VELMORIN_DEBIAN13_COMMAND:-./scripts/test.sh}

legs=${1:-all}
[ "$#" -gt 0 ] && shift
if [ "${1:-}" = "--" ]; then shift; command="$*"; fi
case $legs in
  all) legs="sdl2 sdl2-compat" ;;
  sdl2 | sdl2-compat) ;;
  *) echo "usage: $0 [sdl2|sdl2-compat|all] [-- command...]" >&2; exit 2 ;;
esac

stage_name=debian13
. "$here/chroot-lib.sh"

[ "$(id -u)" = 0 ] || skip not-root "a chroot needs root"
command -v unshare >/dev/null 2>&1 || fail "no unshare (util-linux, which the install step installs)"
command -v git >/dev/null 2>&1 || fail "no git (which the install step installs)"

# Makes the chroot of a leg: a copy of the other leg's where there is one.
make_chroot() {
  dir=$1
  for other in "$root"/sdl2 "$root"/sdl2-compat; do
    if [ "$other" != "$dir" ] && is_chroot "$other"; then
      echo "debian13: making $dir as a copy of $other (once)"
      rm -rf "$dir.tmp"
      cp -a --reflink=auto "$other" "$dir.tmp" && rm -rf "$dir.tmp"/root/velmorin-* && mv "$dir.tmp" "$dir"
      return
    fi
  done
  echo "debian13: making the chroot $dir from $(archive) (once)"
  bootstrap_or_skip trixie "$dir" "$root/debootstrap.log"
}

# One leg: a fresh clone of HEAD, built and tested inside the namespace.
run_leg() {
  leg=$1
  dir=$root/$leg
  is_chroot "$dir" || make_chroot "$dir"
  clone=/root/velmorin-$leg
  echo "== debian13 ($leg): $command"
  rm -rf "$dir$clone"
  # Only what HEAD holds runs: the working tree's uncommitted state is not the product.
  git clone -q --no-hardlinks "$repo" "$dir$clone"
  unshare --mount --propagation private -- sh -eu "$here/debian13-enter.sh" "$dir" "$clone" "$leg" "$command"
}

status=0
for leg in $legs; do
  run_leg "$leg" || { echo "debian13 ($leg): FAILED"; status=1; }
done
exit "$status"

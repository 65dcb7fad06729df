#!/bin/sh
# The test command's package stage: makes the Debian package from build/ (cpack -G DEB),
# checks it (lintian: no error; desktop-file-validate), and installs it into a fresh
# minimal chroot of this machine's release, where tests/packaging/install_test.py starts
# it as a user would and removes it again.
#
# The release's minbase chroot is made once with debootstrap under
# $VELMORIN_PACKAGE_DIR (default /var/cache/velmorin/package) and kept pristine; each
# run installs into a copy of it, removed afterwards, and keeps only the downloaded
# packages. Where no chroot can be had for a reason of tests/README.md's list (not root,
# the archive out of reach) it says which in one line and exits 77; anything else that
# keeps it from running fails it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${VELMORIN_BUILD:-$repo/build}
cache=${VELMORIN_PACKAGE_DIR:-/var/cache/velmorin/package}
stage_name=package
. "$here/chroot-lib.sh"

scratch=$(mktemp -d)
copy=""
cleanup() {
  rm -rf "$scratch"
  # VELMORIN_PACKAGE_KEEP=1 keeps the run's chroot, to look at what it left.
  if [ -n "$copy" ] && [ -z "${VELMORIN_PACKAGE_KEEP:-}" ]; then rm -rf "$copy"; fi
  if [ -n "$copy" ] && [ -n "${VELMORIN_PACKAGE_KEEP:-}" ]; then echo "package: kept $copy"; fi
}
trap cleanup EXIT INT TERM

echo "== package: cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/velmorin_*.deb)
dpkg-deb --info "$deb" | sed -n 's/^ \(Depends\|Recommends\|Installed-Size\):/  \1:/p'

# Errors fail the stage; what else lintian says is shown (packaging/README.md says
# which remain, and why).
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 || true
sed 's/^/  lintian: /' "$scratch/lintian.txt" | grep -v "running with root privileges" || true
if grep -q '^E: ' "$scratch/lintian.txt"; then fail "lintian reports errors"; fi
desktop-file-validate "$repo/packaging/velmorin.desktop"

[ "$(id -u)" = 0 ] || skip not-root "installing into a chroot needs root"
command -v unshare >/dev/null 2>&1 || fail "no unshare (util-linux, which the install step installs)"
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$release" ] || fail "this machine's release has no code name in /etc/os-release"
base=$cache/$release
if ! is_chroot "$base"; then
  echo "package: making a minimal $release chroot at $base from $(archive) (once)"
  bootstrap_or_skip "$release" "$base" "$cache/debootstrap-$release.log"
fi
copy=$cache/$release.run.$$
rm -rf "$copy"
cp -a --reflink=auto "$base" "$copy"
mkdir -p "$cache/$release.apt"
# The system's interpreter, which has the system's Pillow, before any other on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
echo "== package: installed into a fresh $release chroot"
VELMORIN_APT_CACHE=$cache/$release.apt "$python" "$repo/tests/packaging/install_test.py" "$copy" "$deb"

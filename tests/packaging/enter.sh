#!/bin/sh
# Runs a command inside the package test's chroot, as root or as its user, with what a
# desktop session gives a program: /proc, /dev, a /tmp of its own and the test's X
# server's socket. Run inside a private mount namespace (unshare --mount
# --propagation private), so that every mount here ends with the command.
#   enter.sh CHROOT USER HOME COMMAND     (USER root, or uid:gid)
set -eu
dir=$1 user=$2 home=$3 command=$4

mount -t proc proc "$dir/proc"
mount --rbind /dev "$dir/dev"
mount -t tmpfs -o mode=1777 tmpfs "$dir/tmp"
mkdir -p "$dir/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$dir/tmp/.X11-unix"
if [ -n "${VELMORIN_APT_CACHE:-}" ]; then
  # Downloaded packages kept between runs: each run's chroot is new, the archive is not.
  mkdir -p "$VELMORIN_APT_CACHE/partial"
  mount --bind "$VELMORIN_APT_CACHE" "$dir/var/cache/apt/archives"
fi
cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true

exec chroot --userspec="$user" "$dir" /usr/bin/env -i \
  HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin LANG=C.UTF-8 \
  DISPLAY="${DISPLAY:-}" DEBIAN_FRONTEND=noninteractive \
  /bin/sh -c "$command"

#!/bin/sh
# Inside the private mount namespace scripts/debian13.sh makes: mounts what the chroot
# needs (gone with the namespace when the run ends) and runs the command in the clone.
#   debian13-enter.sh CHROOT CLONE LEG COMMAND
set -eu
dir=$1 clone=$2 leg=$3 command=$4

# The root a mount point of its own: unshare --root and pivot_root need that, and the
# desktop table's private namespaces use them.
mount --bind "$dir" "$dir"
mount -t proc proc "$dir/proc"
mount --rbind /sys "$dir/sys"
mount --rbind /dev "$dir/dev"
mount -t tmpfs -o mode=1777 tmpfs "$dir/tmp"
mount -t tmpfs -o mode=755 tmpfs "$dir/run"
cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true

# A clean environment, as a fresh machine's root shell has; CI's flag passes through.
exec chroot "$dir" /usr/bin/env -i \
  HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" VELMORIN_SDL="$leg" VELMORIN_LEG="debian13-$leg" \
  /bin/sh -c "cd '$clone' && $command"

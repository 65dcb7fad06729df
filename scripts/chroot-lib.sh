# Shell functions for the scripts that make a Debian chroot with debootstrap
# (debian13.sh, package-test.sh); sourced, not run.

# The archive the machine's apt already uses: its first Debian URI, else Debian's own.
archive() {
  uri=$(grep -hsE '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list \
    /etc/apt/sources.list.d/*.list 2>/dev/null |
    grep -v security | sed -E 's/^URIs:[[:space:]]*//; s/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//' |
    awk '{ print $1; exit }')
  echo "${uri:-http://deb.debian.org/debian}"
}

is_chroot() { [ -x "$1/bin/sh" ] && [ -e "$1/etc/debian_version" ]; }

# bootstrap RELEASE DIR LOG: a minimal chroot of RELEASE at DIR, made beside it and moved
# into place only when whole. Fails, with the log's last line on standard output, where
# debootstrap cannot be had or cannot make it.
bootstrap() {
  release=$1 dir=$2 log=$3
  if ! command -v debootstrap >/dev/null 2>&1; then
    apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends debootstrap \
      >/dev/null 2>&1 || { echo "debootstrap is not installed and cannot be installed"; return 1; }
  fi
  [ -e "/usr/share/debootstrap/scripts/$release" ] ||
    { echo "this debootstrap does not know $release"; return 1; }
  mirror=$(archive)
  rm -rf "$dir.tmp"
  mkdir -p "$(dirname "$dir")"
  if ! debootstrap --variant=minbase "$release" "$dir.tmp" "$mirror" >"$log" 2>&1; then
    rm -rf "$dir.tmp"
    echo "debootstrap $release from $mirror failed: $(tail -n 1 "$log")"
    return 1
  fi
  mv "$dir.tmp" "$dir"
}

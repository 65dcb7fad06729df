# Shell functions for the scripts that make a Debian chroot with debootstrap
# (debian13.sh, package-test.sh); sourced, not run, after setting $repo (the checkout)
# and $stage_name (the word their messages start with).

# skip REASON WHY: a reason of tests/README.md's list, which the test command's table
# judges; fail WHY: anything else.
skip() { reason=$1; shift; echo "$stage_name: skipped: [skip: $reason] $*"; exit 77; }
fail() { echo "$stage_name: FAILED: $*" >&2; exit 1; }
# The archive out of reach skips; in reach, what failed is a fault.
skip_if_archive_unreachable() {
  if reach=$(python3 "$repo/tests/support/skips.py" check archive-unreachable); then
    skip archive-unreachable "$* ($reach)"
  fi
  fail "$* with the archive in reach ($reach)"
}

# The archive the machine's apt already uses: its first Debian URI, else Debian's own.
archive() {
  uri=$(grep -hsE '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list \
    /etc/apt/sources.list.d/*.list 2>/dev/null |
    grep -v security | sed -E 's/^URIs:[[:space:]]*//; s/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//' |
    awk '{ print $1; exit }')
  echo "${uri:-http://deb.debian.org/debian}"
}

is_chroot() { [ -x "$1/bin/sh" ] && [ -e "$1/etc/debian_version" ]; }

# bootstrap_or_skip RELEASE DIR LOG: a minimal chroot of RELEASE at DIR, made beside it
# and moved into place only when whole. Where debootstrap cannot be had or cannot make
# it, a skip if the archive is out of reach and a failure if not.
bootstrap_or_skip() {
  release=$1 dir=$2 log=$3
  if ! command -v debootstrap >/dev/null 2>&1; then
    apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends debootstrap \
      >/dev/null 2>&1 || skip_if_archive_unreachable "debootstrap is not installed and did not install"
  fi
  [ -e "/usr/share/debootstrap/scripts/$release" ] || fail "this debootstrap does not know $release"
  mirror=$(archive)
  rm -rf "$dir.tmp"
  mkdir -p "$(dirname "$dir")"
  if ! debootstrap --variant=minbase "$release" "$dir.tmp" "$mirror" >"$log" 2>&1; then
    rm -rf "$dir.tmp"
    skip_if_archive_unreachable "debootstrap $release from $mirror failed: $(tail -n 1 "$log")"
  fi
  mv "$dir.tmp" "$dir"
}

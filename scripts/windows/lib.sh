# Shared helpers of the Windows build scripts (sourced, not run).

# Debian packages go in with apt; root runs it directly, anyone else through sudo.
win_sudo() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the named packages that are not installed yet.
win_apt_install() {
  missing=""
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $p"
    fi
  done
  [ -z "$missing" ] && return 0
  echo "installing:$missing"
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive win_sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends $missing
}

win_apt_update() {
  DEBIAN_FRONTEND=noninteractive win_sudo apt-get -o DPkg::Lock::Timeout=600 update -q
}

# Prints the wall time of a step next to its name, for the setup measurements.
win_timed() {
  name=$1; shift
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v n="$name" -v a="$start" -v b="$end" 'BEGIN { printf "%s: %.1f s\n", n, b - a }'
}

#!/bin/sh
# Installs every Debian package the build, the program and the tests need.
# Idempotent: packages already present are skipped, so repeated runs are quick.
set -eu

PACKAGES="cmake g++ make pkg-config
  libsdl2-dev libepoxy-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev
  libx11-dev libxext-dev libxfixes-dev
  libgl1-mesa-dri libglx-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xfonts-base xdotool x11-utils x11-xserver-utils openbox wmctrl
  python3 python3-pil"

missing=""
for p in $PACKAGES; do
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
fi

#!/bin/sh
# Installs what the Windows cross build needs: MinGW-w64 for i686, Debian's zlib for
# MinGW, and the tools to unpack and build Debian source packages.
set -eu
. "$(dirname "$0")/lib.sh"

win_apt_install g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev \
  dpkg-dev cmake make ninja-build || { win_apt_update; win_apt_install g++-mingw-w64-i686 \
  binutils-mingw-w64-i686 libz-mingw-w64-dev dpkg-dev cmake make ninja-build; }

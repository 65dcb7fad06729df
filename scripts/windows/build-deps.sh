#!/bin/sh
# Builds libjpeg-turbo and libpng for 32-bit Windows, statically and without SIMD, from
# Debian's own source packages, into build-windows-deps/prefix (or $VELMORIN_WINDOWS_DEPS).
# Repeated runs reuse what is built; remove the folder to start over.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib.sh"

deps=${VELMORIN_WINDOWS_DEPS:-$root/build-windows-deps}
prefix=$deps/prefix
toolchain=$root/cmake/toolchain-mingw-i686.cmake
jobs=$(nproc)
mkdir -p "$deps/src" "$prefix"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix

# apt-get source needs deb-src entries; ours mirror the binary entries of Debian's own
# archive and live in a file of their own.
ensure_deb_src() {
  if apt-get source --print-uris libpng1.6 >/dev/null 2>&1; then return 0; fi
  list=/etc/apt/sources.list.d/velmorin-deb-src.sources
  : >"$list.new"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    grep -q 'debian' "$f" || continue
    # One deb822 stanza per paragraph: keep those of type deb, turned into deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /debian/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$list.new"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)$/\1/p' /etc/apt/sources.list | while read -r line; do
      case "$line" in
        \[*) opts=${line%%]*}; opts=${opts#[}; rest=${line#*] } ;;
        *) opts=""; rest=$line ;;
      esac
      # shellcheck disable=SC2086 # the fields of the line, split on purpose
      set -- $rest
      uri=$1; suite=$2; shift 2
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "$*"
      case "$opts" in *signed-by=*) printf 'Signed-By: %s\n' "${opts#*signed-by=}" ;; esac
      printf '\n'
    done >>"$list.new"
  fi
  win_sudo mv "$list.new" "$list"
  win_apt_update >/dev/null
}

# Unpacks the Debian source package $1 (patches applied) into src/ and prints its folder.
# The newest version comes first; an older one serves when a mirror lacks its files.
fetch_source() {
  for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
    if (cd "$deps/src" && rm -rf "$1"-* "$1"_* && apt-get source -q "$1=$version" >&2); then
      for d in "$deps/src/$1"-*; do [ -d "$d" ] && echo "$d" && return 0; done
    fi
  done
  echo "no source package $1 could be fetched" >&2; return 1
}

cross_cmake() {
  src=$1; build=$2; shift 2
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DVELMORIN_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$build.log" 2>&1 \
    && cmake --build "$build" -j"$jobs" >>"$build.log" 2>&1 \
    && cmake --install "$build" >>"$build.log" 2>&1 \
    || { tail -40 "$build.log" >&2; return 1; }
}

build_jpeg() {
  [ -f "$prefix/lib/libjpeg.a" ] && return 0
  src=$(fetch_source libjpeg-turbo)
  cross_cmake "$src" "$deps/build-jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
}

build_png() {
  [ -f "$prefix/lib/libpng16.a" ] && return 0
  src=$(fetch_source libpng1.6)
  cross_cmake "$src" "$deps/build-png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
    -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include
}

if [ ! -f "$prefix/lib/libjpeg.a" ] || [ ! -f "$prefix/lib/libpng16.a" ]; then
  ensure_deb_src
fi
win_timed "libjpeg-turbo for Windows" build_jpeg
win_timed "libpng for Windows" build_png

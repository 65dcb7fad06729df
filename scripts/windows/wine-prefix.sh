#!/bin/sh
# Creates a fresh 32-bit Wine prefix for the smoke test: usage wine-prefix.sh DIR.
# Needs DISPLAY. Wine's X11 driver gets Managed=N: a managed window costs about two
# seconds at every close, and the program closes and opens its window at every F4.
set -eu
[ $# = 1 ] || { echo "usage: $0 PREFIX_DIR" >&2; exit 2; }
export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko download prompts: nothing here needs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver -w

#!/bin/sh
# lsan.supp hides fontconfig's own one-off leak and no leak of ours through fontconfig:
# font_leak_probe opens the message box's font, in which fontconfig's initialisation
# loses its 288 bytes, and must end clean; with the stand-in's FcPatternDestroy calls
# dropped it must end with LeakSanitizer's report of the patterns our font code lost.
#   suppressions_test.sh build-sanitize/tests/font_leak_probe   (from the source root)
set -u
probe=$1
. scripts/reliability/sanitizer_env.sh
out=$(mktemp)
trap 'rm -f "$out"' EXIT

if ! "$probe" >"$out" 2>&1; then
  cat "$out"
  echo "FAILED: the font lookup with its FcPatternDestroy calls did not end clean:" \
    "a leak of ours, one of fontconfig's that lsan.supp does not name, or no face found"
  exit 1
fi
if "$probe" --drop-pattern-destroy >"$out" 2>&1; then
  cat "$out"
  echo "FAILED: the patterns our font code no longer destroys were not reported:" \
    "a suppression hides leaks of ours through fontconfig"
  exit 1
fi
if ! grep -q "LeakSanitizer: detected memory leaks" "$out" ||
   ! grep -q "user32_dialog_font.cpp" "$out"; then
  cat "$out"
  echo "FAILED: the run failed, but not with a leak report through user32_dialog_font.cpp"
  exit 1
fi
echo "ok: fontconfig's one-off suppressed; our lost patterns reported:" \
  "$(grep SUMMARY "$out")"

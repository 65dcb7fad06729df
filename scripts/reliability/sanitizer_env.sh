# Sourced: the environment of the sanitizer suite (ASan with leak checking, UBSan), for
# CI and for running one test of build-sanitize/ by hand.
velmorin_root=$(git rev-parse --show-toplevel 2>/dev/null || pwd)
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:verify_asan_link_order=0"
velmorin_lsan_supp=$velmorin_root/tests/sanitizers/lsan.supp
# Built on sdl2-compat (its SDL 2 versions count from 2.x.50): SDL 3's own leaks too.
case $(pkg-config --modversion sdl2 2>/dev/null) in
  2.*.[5-9][0-9])
    velmorin_lsan_supp=${TMPDIR:-/tmp}/velmorin-lsan-sdl3-$$.supp
    cat "$velmorin_root/tests/sanitizers/lsan.supp" "$velmorin_root/tests/sanitizers/lsan-sdl3.supp" \
      >"$velmorin_lsan_supp" ;;
esac
export LSAN_OPTIONS="suppressions=$velmorin_lsan_supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$velmorin_root/tests/sanitizers/ubsan.supp"
# Libraries stay mapped when closed, so leaks inside them keep their module's name.
if [ -f "$velmorin_root/build-sanitize/keep_libraries_loaded.so" ]; then
  export LD_PRELOAD="$velmorin_root/build-sanitize/keep_libraries_loaded.so${LD_PRELOAD:+:$LD_PRELOAD}"
fi

# Sourced: the environment of the sanitizer suite (ASan with leak checking, UBSan), for
# CI and for running one test of build-sanitize/ by hand.
velmorin_root=$(git rev-parse --show-toplevel 2>/dev/null || pwd)
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:verify_asan_link_order=0"
# GCC 12's runtime (Debian 12) takes a dynamic TLS block (a library loaded with dlopen,
# as Mesa's driver loads LLVM) that starts 16 bytes into a page for one that glibc 2.19
# put a header in front of, and records the allocator's own chunk header there as the
# block's address and length. At exit LeakSanitizer's tracer scans that range and dies
# ("Tracer caught signal 11") before it reports anything. Which block lands there
# depends on every allocation before it (the number of processors, through llvmpipe's
# threads, moves it), so a test fails in one checkout and passes in the next. Such a
# runtime, known by the message it logs for the guess, is told to record no blocks:
# every other block it records with no length (glibc allocates them with plain malloc),
# so the leak check loses no range it would have scanned. GCC 14's runtime looks the
# block up in its allocator and keeps its default.
velmorin_cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$velmorin_root/build-sanitize/CMakeCache.txt" 2>/dev/null || true)
velmorin_asan_runtime=$(${velmorin_cxx:-c++} -print-file-name=libasan.so 2>/dev/null || true)
if [ -f "$velmorin_asan_runtime" ] &&
   grep -q -a -F "glibc >=2.19 suspected" "$velmorin_asan_runtime"; then
  ASAN_OPTIONS="$ASAN_OPTIONS:intercept_tls_get_addr=0"
fi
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

#!/bin/sh
# The suite's environment keeps LeakSanitizer's tracer alive past a dynamic TLS block
# that starts 16 bytes into a page (sanitizer_env.sh says why): dtls_probe, which ends
# holding one, must end clean. Where sanitizer_env.sh found the runtime that guesses,
# the probe without that setting must end in the tracer's crash, or it no longer
# shows the fault.
#   dtls_test.sh build-sanitize/tests/dtls_probe build-sanitize/tests/dtls_probe_module.so
#   (from the source root)
set -u
probe=$1
module=$2
. scripts/reliability/sanitizer_env.sh
out=$(mktemp)
trap 'rm -f "$out"' EXIT

if ! "$probe" "$module" >"$out" 2>&1; then
  cat "$out"
  echo "FAILED: with a thread's TLS block 16 bytes into a page the run did not end clean"
  exit 1
fi
held=$(grep "dtls_probe:" "$out")
case $ASAN_OPTIONS in
  *:intercept_tls_get_addr=0*)
    if ASAN_OPTIONS=$(echo "$ASAN_OPTIONS" | sed 's/:intercept_tls_get_addr=0//') \
        "$probe" "$module" >"$out" 2>&1 || ! grep -q "Tracer caught signal 11" "$out"; then
      cat "$out"
      echo "FAILED: without intercept_tls_get_addr=0 the tracer did not crash:" \
        "the probe no longer places a block where the runtime guesses"
      exit 1
    fi
    echo "ok: $held; ends clean, and without intercept_tls_get_addr=0 the tracer crashes" ;;
  *) echo "ok: $held; ends clean (this runtime needs no setting for it)" ;;
esac

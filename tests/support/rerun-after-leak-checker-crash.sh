#!/usr/bin/env bash
# Runs one test program. Under heavy load, LeakSanitizer's own tracer now and then crashes while it
# stops the world at the exit of a program whose tests all passed ("Tracer caught signal 11", then
# "LeakSanitizer has encountered a fatal error"). That is a fault of the checker, not a leak and
# not a failed test, so such a run is made once more; every other outcome stands as it is.
#   rerun-after-leak-checker-crash.sh PROGRAM [ARGUMENTS...]
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" >"$log" 2>&1
status=$?
cat "$log"
if [ "$status" -ne 0 ] && grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
    ! grep -q 'ERROR: LeakSanitizer: detected memory leaks' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then
    echo "note: the leak checker crashed at exit; running the program once more" >&2
    "$@"
    exit $?
fi
exit "$status"

#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test; then, in the
# ordinary build, the out-of-memory tests the sanitizers make skip (scripts/test-out-of-memory.sh).
# Extra arguments go to ctest (for instance: -L rules), and then only the sanitizer build's
# tests run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builddir="$root/build-asan"
"$root/scripts/build.sh" --sanitize --build-dir "$builddir"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$builddir"
# A fresh build has no record of how long each test takes: seed it from the list kept in the
# tree, so the long tests start first instead of stretching the end of the run.
mkdir -p Testing/Temporary
costs=Testing/Temporary/CTestCostData.txt
if [[ ! -f $costs ]]; then
    awk '!/^#/ && NF == 2 {print $2, 1, $1}' "$root/scripts/test-costs.txt" > "$costs"
fi
# Computing tests each take one of the `cpu` slots, one a core; tests that wait on programs in
# real time (WAITING in cmake/ZvModules.cmake) take none and run beside them in the extra jobs.
cores="$(nproc)"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpu": [{"id": "0", "slots": %d}]}]}\n' \
    "$cores" > Testing/cpu-slots.json
ctest --output-on-failure -j "$((cores + ${ZV_TEST_WAITING_JOBS:-4}))" \
    --resource-spec-file Testing/cpu-slots.json "$@"
if (($# == 0)); then "$root/scripts/test-out-of-memory.sh"; fi

#!/usr/bin/env bash
# The out-of-memory tests that the sanitizer build skips (its allocator ends a process that runs
# out of memory itself, and its shadow memory cannot live under an address-space limit): the
# `OutOfMemoryExit.*` and `OutOfMemoryRun.*` tests, in the ordinary build (build/, as
# scripts/build.sh makes it), which builds for them only their test binaries and the programs
# they start. Fails when one of them fails, is skipped, or none runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builddir="$root/build"
binaries=(zv_core_tests zv_audio_tests zv_ui_sdl_tests zv_zvsim_tests)
args=()
for binary in "${binaries[@]}"; do args+=(--target "$binary"); done
"$root/scripts/build.sh" --build-dir "$builddir" "${args[@]}"
cd "$builddir"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
ctest --output-on-failure --no-tests=error -j "$(nproc)" -R '^OutOfMemory(Exit|Run)\.' 2>&1 | tee "$log" ||
    status=$?
if grep -q '\*\*\*Skipped' "$log"; then
    echo "scripts/test-out-of-memory.sh: tests were skipped; the build has the sanitizers?" >&2
    exit 1
fi
exit "$status"

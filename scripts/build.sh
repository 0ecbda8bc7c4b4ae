#!/usr/bin/env bash
# Configures and builds everything into build/ (programs and data land in build/game/).
# Usage: scripts/build.sh [--sanitize] [--release] [--build-dir DIR] [--target NAME]...
# --target builds only the named targets (and what they need) instead of everything.
# --release builds with full optimisation and without assertions into build-release/ (unless
# --build-dir says otherwise): the build to measure speed with (build-release/game/zvbench).
# ZV_WERROR=ON in the environment makes every compiler warning an error (on by default where CI
# is set); otherwise warnings are only shown.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builddir="$root/build"
sanitize=OFF
buildtype=RelWithDebInfo
dirgiven=0
targets=()
while (($#)); do
    case "$1" in
        --sanitize) sanitize=ON ;;
        --release) buildtype=Release ;;
        --build-dir) builddir="$2"; dirgiven=1; shift ;;
        --target) targets+=(--target "$2"); shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
if [[ $buildtype == Release && $sanitize == ON ]]; then
    echo "--release and --sanitize do not go together" >&2
    exit 2
fi
if [[ $buildtype == Release && $dirgiven == 0 ]]; then builddir="$root/build-release"; fi
"$root/scripts/install-deps.sh"
launcher=()
# A compiler cache, where the machine has one, makes rebuilds in several checkouts cheap.
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$root"
    # Sources compiled with a precompiled header (ZV_PCH) are cached only with these; the
    # project uses no __DATE__ or __TIME__.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Every build uses clang where the machine has it (scripts/packages.txt installs it), so that
# what CI compiles and checks is what a player builds; it also compiles the sanitizer build in
# about half the time gcc takes. CC and CXX in the environment choose another compiler.
# With clang the sanitizer build also builds the fuzzers (their CTest label is `fuzz`), so that CI
# compiles the code once for the tests and the fuzzers.
compilers=()
if [[ -z ${CXX:-} && -z ${CC:-} ]] && command -v clang++-14 >/dev/null 2>&1; then
    compilers=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
               -DZV_BUILD_FUZZERS="$sanitize")
fi
werror="${ZV_WERROR:-$([[ -n ${CI:-} ]] && echo ON || echo OFF)}"
configure=(cmake -S "$root" -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE="$buildtype"
           -DZV_SANITIZE="$sanitize" -DZV_WERROR="$werror" "${compilers[@]}" "${launcher[@]}")
"${configure[@]}"
# A build directory configured with another compiler (an older checkout's gcc build, say) has its
# cache thrown away by CMake when the compiler changes, and with it every other setting of the
# command line: the build would come out unoptimised, or without the sanitizers. The second
# configure, with the compiler now the same, sets them again.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$builddir/CMakeCache.txt"; }
settled() {
    [[ $(cached CMAKE_BUILD_TYPE) == "$buildtype" && $(cached ZV_SANITIZE) == "$sanitize" &&
       $(cached ZV_WERROR) == "$werror" ]] &&
        { ((${#compilers[@]} == 0)) || [[ $(cached ZV_BUILD_FUZZERS) == "$sanitize" ]]; }
}
if ! settled; then
    "${configure[@]}"
    if ! settled; then
        echo "scripts/build.sh: $builddir keeps other settings than build type $buildtype," \
             "sanitize=$sanitize, werror=$werror; remove the folder and build again" >&2
        exit 1
    fi
fi
cmake --build "$builddir" -j "${ZV_BUILD_JOBS:-$(nproc)}" "${targets[@]}"

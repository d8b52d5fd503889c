#!/usr/bin/env bash
# The sanitizer run: a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-san/ (or $VX_SAN_BUILD_DIR), its base
# and network tests, then every fuzz target for a short while. Any finding
# fails the run.
#   scripts/sanitize.sh [fuzz seconds]      (default 10)
#   scripts/sanitize.sh configure           only configure the build folder
#   scripts/sanitize.sh build               only configure and build
# VX_SAN_LOAD=N starts no new compile while the load average is above N (for a
# build beside other work).
# On fewer than 4 processors only the base unit tests run (the network tests
# are the slow part under the sanitizers); VX_SAN_TESTS=all or =unit decides.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_SAN_BUILD_DIR:-$root/build-san}
jobs=${VX_JOBS:-$(nproc)}
. "$root/scripts/stage.sh"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ stage san-configure cmake -S "$root" -B "$build" -G Ninja \
    -DVX_SANITIZE=address,undefined -DVX_BUILD_BENCH=OFF
fi
[ "${1:-}" = configure ] && exit 0

tests=${VX_SAN_TESTS:-$([ "$(nproc)" -ge 4 ] && echo all || echo unit)}
# Only what the run uses: the base test programs it runs and the fuzz targets
# (the widget layer is never built here).
target=base_tests
[ "$tests" = unit ] && target=base_unit_tests
load=()
[ -n "${VX_SAN_LOAD:-}" ] && load=(-- -l "$VX_SAN_LOAD")
stage san-build cmake --build "$build" --parallel "$jobs" --target "$target" "${load[@]}"
[ "${1:-}" = build ] && exit 0

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:handle_abort=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
filter=(-L base)
[ "$tests" = unit ] && filter+=(-LE net)
stage san-tests bash -c 'cd "$1" && shift && ctest --output-on-failure "$@"' _ "$build" \
  --parallel "$jobs" --timeout 900 "${filter[@]}"

VX_SAN_BUILD_DIR=$build stage fuzz "$root/tests/fuzz/run.sh" "${1:-10}"

#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite. Installs the packages it needs first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"

build="${JB_TEST_BUILD_DIR:-$root/build/test}"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJB_SANITIZE=ON -DJB_BUILD_BENCH=ON
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

# The race tests, once more under ThreadSanitizer in a build of their own.
tsan="${JB_TSAN_BUILD_DIR:-$root/build/tsan}"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJB_TSAN=ON -DJB_BUILD_BENCH=OFF
cmake --build "$tsan" -j "$jobs" --target jb_tsan_tests
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" ctest --test-dir "$tsan" -L tsan --output-on-failure -j "$jobs" --timeout 600

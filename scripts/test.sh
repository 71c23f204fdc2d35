#!/usr/bin/env bash
# Builds everything, the bench programs and the decoders' fuzz targets
# included, with AddressSanitizer and UndefinedBehaviorSanitizer (clang) and
# runs the whole test suite, then the race tests under ThreadSanitizer, then
# each bench program once at small size in the sanitizer build (so the
# benches keep building and running, and run under the sanitizers; real bench
# figures come from a Release build of their own, see docs/building.md), then the
# fuzz targets (libFuzzer) over their corpora and a short run each. Installs
# the packages it needs first, and prints each phase's wall time at the end.
# Between the tests and the race tests, the hostile-values sweep (docs/testing.md).
#
# Environment:
#   CI=true        run each test program once, whole, with results as XML in
#                  <build>/test-results (CI sets it; locally each test case
#                  is its own CTest test)
#   JB_JOBS        parallel jobs (default: the cores this process may use)
#   JB_FUZZ_RUNS   executions of each fuzz target after its corpus (default 3000)
#   JB_TEST_BUILD_DIR, JB_TSAN_BUILD_DIR   build folders
#   JB_TEST_TIMEOUT  seconds one test program may run before CTest stops it
#                  (default 3000): only a guard against a hang, far past what
#                  any program takes on a busy machine
#   JB_TEST_LOAD=N run N busy processes beside the whole run, to check that
#                  nothing in the build or the tests needs a quiet machine
#                  (docs/testing.md); JB_TEST_LOAD_CPUS=LIST pins them
#                  (taskset's list; default: the cores the run may use)
#
# The whole output is kept in <build>/test.log, each phase's in
# <build>/logs/. When a phase fails, the run ends with why: a build's
# failed step, its command and first errors; each failing test's name, the
# assertion or crash line and the last lines of its output
# (scripts/test-failures.py).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

jobs="${JB_JOBS:-$(nproc)}"
build="${JB_TEST_BUILD_DIR:-$root/build/test}"
tsan="${JB_TSAN_BUILD_DIR:-$root/build/tsan}"
logs="$build/logs"
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/why-*.txt
exec > >(tee "$build/test.log") 2>&1
tee_pid=$!

limit="${JB_TEST_TIMEOUT:-3000}"
# The fuzz targets' time for one input: libFuzzer measures it on the wall
# clock, so it is set where only a hang reaches it on a busy machine (the
# HLSL target's compiles have a processor-time limit of a minute besides).
fuzz_input="${JB_FUZZ_INPUT_SECONDS:-120}"

case "${CI:-}" in
  "" | false | 0) per_program=OFF ;;
  *) per_program=ON ;;
esac

# --- load mode: busy processes beside the run, ended with it --------------
load_pids=()
load_note=""
stop_load() {
  local p
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${load_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  load_pids=()
}
if [ "${JB_TEST_LOAD:-0}" -gt 0 ]; then
  load_cpus="${JB_TEST_LOAD_CPUS:-$(taskset -pc $$ | sed 's/.*: //')}"
  for _ in $(seq "$JB_TEST_LOAD"); do
    taskset -c "$load_cpus" bash -c 'while :; do :; done' </dev/null >/dev/null 2>&1 &
    load_pids+=($!)
  done
  load_note=", ${#load_pids[@]} busy processes beside the run on cores $load_cpus"
  echo "== load:${load_note#,}"
fi

# --- phase timing --------------------------------------------------------
phases=()
failed=()
run_start=$(date +%s.%N)
report() {
  local total
  total=$(awk -v a="$run_start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  echo
  echo "== wall time per phase (s), $jobs jobs$load_note"
  for p in "${phases[@]}"; do echo "$p"; done
  printf '  %-24s %7s\n' "total" "$total"
}

# The end of every run, a stopped one too: the phase times, the closing
# count, why each failed phase failed, and the failed phases' names last.
finish() {
  stop_load
  report
  if [ "$per_program" = ON ] && [ -d "$build/test-results" ]; then summarise_results "$build" "$tsan" || true; fi
  # Why, in 22 lines in all (with the phase times and the closing lines,
  # the last 40 lines of the run), shared by the failed phases; each
  # phase's whole account stays in $logs/why-<n>-<phase>.txt.
  local why n=0 room
  for why in "$logs"/why-*.txt; do [ -s "$why" ] && n=$((n + 1)); done
  if [ $n -gt 0 ]; then
    room=$((22 / n))
    echo
    for why in "$logs"/why-*.txt; do
      [ -s "$why" ] || continue
      head -n "$room" "$why"
      if [ "$(wc -l <"$why")" -gt "$room" ]; then echo "  (more in $why)"; fi
    done
  fi
  if [ ${#failed[@]} -ne 0 ]; then echo "failed: ${failed[*]} (the whole log: $build/test.log)"; fi
  # Lets the log's writer finish before the run ends: it does once every
  # writer has closed the pipe; a stray process left holding it (none
  # should) only leaves the writer behind after half a minute, it does not
  # hold the run.
  exec >&- 2>&-
  for _ in $(seq 300); do kill -0 "$tee_pid" 2>/dev/null || break; sleep 0.1; done
}
trap 'rc=$?; finish; exit $rc' EXIT
trap 'exit 130' INT TERM

# phase NAME stop|go [--tests BUILD] COMMAND...: runs the command and
# records its wall time, its output in $logs too. A failing "stop" phase
# (configure, build) ends the run; a failing "go" phase (tests) is recorded
# and the later phases still run, so one run shows every failure. Why a
# phase failed goes to $logs/why-*.txt, for the end of the run: --tests names
# the build folder of a CTest phase, whose failing tests it tells.
phase() {
  local name="$1" kind="$2"
  shift 2
  local tests=()
  if [ "$1" = --tests ]; then
    tests=("$2")
    shift 2
  fi
  local t0 rc=0 log
  log="$logs/$(printf '%s' "$name" | tr -c 'a-z0-9' '-').log"
  t0=$(date +%s.%N)
  echo "== $name"
  set +e
  "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  local secs
  secs=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  phases+=("$(printf '  %-24s %7s%s' "$name" "$secs" "$([ $rc -eq 0 ] || echo "   FAILED ($rc)")")")
  echo "== $name: $secs s$([ $rc -eq 0 ] || echo ", FAILED ($rc)")"
  if [ $rc -ne 0 ]; then
    failed+=("$name")
    local base="${log##*/}"
    /usr/bin/python3 "$root/scripts/test-failures.py" "$name" "$log" "${tests[@]}" \
      >"$logs/why-$(printf '%02d' ${#failed[@]})-${base%.log}.txt" || true
    if [ "$kind" = stop ]; then exit $rc; fi
  fi
  return 0
}

# Keeps the list of the test programs that failed (CTest's own list is
# rewritten by the next CTest run in the same build, the bench smoke run).
keep_failed_list() {
  local log="$1/Testing/Temporary/LastTestsFailed.log"
  mkdir -p "$1/test-results"
  if [ -f "$log" ]; then cp "$log" "$1/test-results/failed-programs.log"; fi
}

# Sums the test programs' XML results (in BUILD/test-results) into one
# closing line. A program that failed without a failing case in its XML
# (a crash, a sanitizer report at exit, no XML at all) counts as one failure.
summarise_results() {
  /usr/bin/python3 - "$@" <<'EOF'
import glob, os, sys
import xml.etree.ElementTree as ET
tests = failed = skipped = 0
for build in sys.argv[1:]:
    failing = set()
    for f in sorted(glob.glob(build + "/test-results/*.xml")):
        bad = 0
        for case in ET.parse(f).getroot().iter("testcase"):
            tests += 1
            if case.find("failure") is not None or case.find("error") is not None:
                bad += 1
            elif case.get("result") == "skipped" or case.get("status") == "notrun":
                skipped += 1
        failed += bad
        if bad:
            failing.add(os.path.basename(f)[:-4])
    log = build + "/test-results/failed-programs.log"
    if os.path.exists(log):
        for line in open(log):
            name = line.strip().split(":", 1)[-1]
            if name and name not in failing:
                tests += 1
                failed += 1
print("tests: %d passed, %d failed, %d skipped" % (tests - failed - skipped, failed, skipped))
EOF
}

phase "dependencies" stop "$root/scripts/deps.sh"

# lld links the sanitizer programs in about two thirds of the default
# linker's time. (Debian 12's mold is a little quicker still, but lays out some
# programs with thread-locals so that the loader refuses to start them.)
linker=(-DJB_LINKER=lld)
# The sanitizer builds use clang: with the sanitizers on it compiles the
# libraries in about 0.7 and the test files in about 0.55 of the time the
# default compiler takes, and it is the compiler libFuzzer needs, so one
# build holds the tests and the fuzz targets.
clang=(env CC=clang-14 CXX=clang++-14)

# --- sanitizer build and tests -------------------------------------------
# Libraries and test files at -O0 -g1, in unity batches: -O1 (the Check build
# type's) compiles the libraries in nearly twice the time, and the tests spend
# most of their time outside our code (the software renderer, the Lua virtual
# machine, Python oracles), so it buys back less than it costs. The libraries
# a fuzz target explores keep -O1 (jb_fuzz_guided): a fuzz run is a fixed
# number of executions. So do the path and grid libraries
# (JB_LIB_KEEP_OPTIMISED): their tests spend their time in those libraries'
# searches and floods, which run a third quicker at -O1, more than the two
# libraries' extra compile time. The bench programs are built here too, for their smoke run
# (their files at -O0 as well, since that run only shows they work):
# compiling the libraries once more, optimised, only to run each bench a
# moment would cost more than all the tests. The bench files are compiled
# without the sanitizers too (the libraries they link keep them): their
# instrumented code would only slow the smoke run's build. The test files
# (tests/*.cpp, the test cases themselves, not the libraries) are compiled
# without UndefinedBehaviorSanitizer: its checks there cost about a quarter
# of their compile time (no one check dominates: the largest, alignment,
# makes a seventh of the code they add), and what it finds (overflows, bad shifts, misaligned or
# null accesses, wrong dynamic types) is the libraries' business, where it
# stays on. AddressSanitizer stays on in the test files, so what they read
# and write of the libraries' memory is still checked. The test files carry
# no debug information either (-g0; a fifth of their remaining compile time):
# a report names a test file's frames by function, and a failed assertion
# names its file and line by itself; the libraries keep their line tables.
# The decoders' libraries carry libFuzzer's coverage instrumentation for the
# fuzz targets (JB_FUZZ).
rm -rf "$build/test-results" "$build/Testing/Temporary/LastTestsFailed.log"
phase "configure" stop "${clang[@]}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Check \
  -DJB_SANITIZE=ON -DJB_FUZZ=ON -DJB_FUZZ_RUNS="${JB_FUZZ_RUNS:-3000}" -DJB_FUZZ_INPUT_SECONDS="$fuzz_input" \
  -DJB_BUILD_BENCH=ON -DJB_BENCH_SMOKE=ON -DJB_UNITY_TESTS=ON \
  -DJB_TEST_COMPILE_OPTIONS="-O0;-g0;-fno-sanitize=undefined" -DJB_LIB_COMPILE_OPTIONS=-O0 \
  -DJB_LIB_KEEP_OPTIMISED="rudo-path;rudo-grid" -DJB_BENCH_COMPILE_OPTIONS="-O0;-fno-sanitize=all" \
  -DJB_TEST_PER_PROGRAM="$per_program" -DJB_TEST_TIMEOUT="$limit" "${linker[@]}"
phase "build" stop cmake --build "$build" -j "$jobs" --target all jb_fuzz_targets

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
phase "tests" go --tests "$build" ctest --test-dir "$build" -LE "bench|fuzz|sweep" --output-on-failure -j "$jobs" --timeout "$limit"
keep_failed_list "$build"

# --- the hostile-values sweep: every method and class function of every
# published class called with hostile arguments, in worker processes of
# the sanitizer build; any finding fails it. It runs "$jobs" workers itself,
# so it has the machine to itself rather than a place in the tests' pool.
rm -f "$build/Testing/Temporary/LastTestsFailed.log"
phase "sweep" go --tests "$build" env JB_JOBS="$jobs" ctest --test-dir "$build" -L sweep --output-on-failure --timeout "$limit"
if [ -f "$build/Testing/Temporary/LastTestsFailed.log" ]; then
  cat "$build/Testing/Temporary/LastTestsFailed.log" >>"$build/test-results/failed-programs.log"
fi

# --- race tests, once more under ThreadSanitizer in a build of their own ----
# Compiled at -O0 as the sanitizer build is (ThreadSanitizer watches every
# memory access the code makes at any level), but for the particles and the
# render manager: their hand-overs test a captured flag before a live
# field, and only optimised code loads that field early, as a release
# build's does.
rm -rf "$tsan/test-results" "$tsan/Testing/Temporary/LastTestsFailed.log"
phase "race tests: configure" stop "${clang[@]}" cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Check \
  -DJB_TSAN=ON -DJB_BUILD_BENCH=OFF -DJB_TEST_COMPILE_OPTIONS=-O0 -DJB_LIB_COMPILE_OPTIONS=-O0 \
  "-DJB_LIB_KEEP_OPTIMISED=rudo-particles;rudo-render" \
  -DJB_TEST_PER_PROGRAM="$per_program" -DJB_TEST_TIMEOUT="$limit" "${linker[@]}"
phase "race tests: build" stop cmake --build "$tsan" -j "$jobs" --target jb_tsan_tests
phase "race tests" go --tests "$tsan" env TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" \
  ctest --test-dir "$tsan" -L tsan --output-on-failure -j "$jobs" --timeout "$limit"
keep_failed_list "$tsan"

# --- benches: each bench program of the sanitizer build run once at small size
phase "bench smoke" go --tests "$build" ctest --test-dir "$build" -L bench --output-on-failure -j "$jobs" --timeout "$limit"

# --- fuzz targets of the sanitizer build: each runs over its seed corpus
# (regression inputs included), then a few thousand executions from a fixed
# seed, with the memory limits every decoder must keep and a time limit per
# input (JB_FUZZ_INPUT_SECONDS: a hung input fails); at most two run at once.
fuzz_jobs=$(( jobs < 2 ? jobs : 2 ))
phase "fuzz" go --tests "$build" ctest --test-dir "$build" -L fuzz --output-on-failure -j "$fuzz_jobs" --timeout "$limit"

if [ ${#failed[@]} -ne 0 ]; then exit 1; fi

#!/usr/bin/env bash
# Long runs of the fuzz targets, outside CI:
#
#   scripts/fuzz-long.sh BUILD OUT [TARGET...]
#
# BUILD is a clang build configured with -DJB_FUZZ=ON whose targets are built
# (an optimised one runs several times faster than the test command's, whose
# libraries are at -O0: see docs/building.md). Each target runs over
# its seed corpus and then on until JB_FUZZ_LONG_SECONDS (default 3600) or
# JB_FUZZ_LONG_RUNS executions (default 10 million), whichever comes first,
# with the memory limits of CI and -timeout=JB_FUZZ_INPUT_SECONDS (default
# 10). The freed memory AddressSanitizer holds back to catch late uses (its
# quarantine, 256 MB by default) counts in the resident size, and over an
# hour the allocator's free lists grow beside it, so a run of a decoder that
# holds nothing between inputs still met -rss_limit_mb=512 with an empty
# input: a long run keeps 64 MB of it (ASAN_OPTIONS replaces the default).
# At most JB_FUZZ_LONG_JOBS targets (default 3) run at once, each under
# nice; without TARGETs every target of BUILD, the cheapest ones of
# cmake/test-costs.txt first so that the slow ones run last. With
# JB_FUZZ_LONG_UNTIL (seconds since the epoch) a run is cut to end by then and
# one that would get less than a minute is not started (listed as left).
#
# Each target's log, new inputs (OUT/NAME/new) and findings (OUT/NAME/crash-*,
# timeout-*, oom-*, leak-*) stay in OUT/NAME; OUT/summary.tsv gets a line per
# target: executions, exec/s, cov, ft, wall seconds, findings. The new inputs
# are not copied anywhere: merge the ones that raise coverage into the corpus
# with the program's -merge=1 (docs/building.md shows how).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
out="$2"
shift 2
seconds="${JB_FUZZ_LONG_SECONDS:-3600}"
runs="${JB_FUZZ_LONG_RUNS:-10000000}"
input_seconds="${JB_FUZZ_INPUT_SECONDS:-10}"
jobs="${JB_FUZZ_LONG_JOBS:-3}"
until="${JB_FUZZ_LONG_UNTIL:-0}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Targets the cost file does not know cost 0: they run first.
  mapfile -t targets < <(
    find "$build" -type f -perm -u+x -name '*_fuzz_*' -printf '%f\n' | sort -u |
      while read -r t; do
        echo "$(awk -v t="$t" '$1 == t { print $2 }' "$root/cmake/test-costs.txt" | head -1) $t"
      done | awk '{ if (NF == 1) print 0, $1; else print }' | sort -n -s -k1,1 | cut -d' ' -f2)
fi

run_one() {
  local t="$1" program rel name corpus work dict=() limit start wall
  program=$(find "$build" -type f -perm -u+x -name "$t" | head -1)
  [ -n "$program" ] || { echo "fuzz-long: $t is not built in $build" >&2; return 2; }
  # The program's folder in the build is its area's folder in the tree.
  rel=$(dirname "${program#"$build"/}")
  name=${t#*_fuzz_}
  corpus="$root/$rel/fuzz/corpus/$name"
  [ -f "$root/$rel/fuzz/$name.dict" ] && dict=(-dict="$root/$rel/fuzz/$name.dict")
  work="$out/$name"
  limit="$seconds"
  if [ "$until" -gt 0 ]; then
    limit=$((until - $(date +%s)))
    [ "$limit" -gt "$seconds" ] && limit="$seconds"
    if [ "$limit" -lt 60 ]; then
      printf '%s\tleft\n' "$t" >>"$out/summary.tsv"
      return 0
    fi
  fi
  rm -rf "$work"
  mkdir -p "$work/new"
  start=$(date +%s)
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=64}" nice -n 19 "$program" "$work/new" "$corpus" \
    -rss_limit_mb=512 -malloc_limit_mb=256 -timeout="$input_seconds" -runs="$runs" \
    -max_total_time="$limit" -print_final_stats=1 -artifact_prefix="$work/" "${dict[@]}" \
    >"$work/log" 2>&1 || true
  wall=$(($(date +%s) - start))
  # The last progress line holds the coverage; the final stats the counts.
  local execs rate cov ft findings
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
  findings=$(find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
    -o -name 'leak-*' -o -name 'slow-unit-*' \) -printf '%f ' | sed 's/ $//')
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$wall" \
    "${findings:-none}" >>"$out/summary.tsv"
}

[ -f "$out/summary.tsv" ] || printf 'target\texecutions\texec/s\tcov\tft\twall s\tfindings\n' >"$out/summary.tsv"
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
wait
column -t -s $'\t' "$out/summary.tsv"

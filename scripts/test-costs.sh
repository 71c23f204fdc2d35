#!/usr/bin/env bash
# Rewrites cmake/test-costs.txt, the start order of the test command's CTest
# runs on a clean clone (costliest first), from the CTest records of a run of
# the test command (CI=true): the seconds each test program, race test, bench
# and fuzz target took. Run it after such a run when the list has gone stale
# (a long test missing from it starts last) and commit the result.
#
#   scripts/test-costs.sh [BUILD_DIR...]   (default: build/test build/tsan)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dirs=("$@")
if [ ${#dirs[@]} -eq 0 ]; then dirs=("$root/build/test" "$root/build/tsan"); fi
out="$root/cmake/test-costs.txt"
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
for d in "${dirs[@]}"; do
  data="$d/Testing/Temporary/CTestCostData.txt"
  if [ ! -f "$data" ]; then
    echo "no CTest records in $d (run the test command first)" >&2
    exit 1
  fi
  # Rows "name runs average-seconds" up to the list of failed tests; only
  # the tests the build names (programs, benches, fuzz targets: no dot), not
  # the cases found in a program after the build, whose order their
  # CMakeLists gives.
  awk '/^---/ { exit } NF == 3 && $1 !~ /\./ { printf "%s %.1f\n", $1, $3 }' "$data" >>"$rows"
done
{
  echo "# Seconds each test took in a run of the test command (scripts/test.sh, CI=true),"
  echo "# the start order of its CTest runs: costliest first. Written by scripts/test-costs.sh."
  sort -k2,2nr -k1,1 "$rows"
} >"$out"
echo "wrote $out ($(wc -l <"$rows") tests)"

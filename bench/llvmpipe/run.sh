#!/bin/bash
# Builds quads_probe and runs it on a virtual display of its own, pinned to
# the given cores, as the peer suite runs its games (llvmpipe, one
# rasterising thread per core, vertical sync off). Each line of the
# settings file (stdin) is one setting: the probe's options; each runs
# three times and the median is printed with the three figures.
#
#   bench/llvmpipe/run.sh 4,5 < settings.txt
#   echo "-depth 0 -split 1" | bench/llvmpipe/run.sh 4,5
set -euo pipefail
cores="${1:?the cores to pin to, e.g. 4,5}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/quads-probe.XXXXXX")"
display_file="$work/display"
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

taskset -c "$cores" g++ -O2 -std=c++17 -o "$work/quads_probe" "$here/quads_probe.cpp" \
  $(sdl2-config --cflags --libs) -lGL
taskset -c "$cores" Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3> "$display_file" > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
threads=$(echo "$cores" | tr ',' '\n' | wc -l)
export DISPLAY=":$(cat "$display_file")" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
  LP_NUM_THREADS="$threads" vblank_mode=0

while IFS= read -r setting; do
  figures=""
  for _ in 1 2 3; do
    # shellcheck disable=SC2086
    figures="$figures $(taskset -c "$cores" "$work/quads_probe" $setting 2> /dev/null | cut -d' ' -f1)"
  done
  median=$(echo $figures | tr ' ' '\n' | sort -n | sed -n 2p)
  echo "$median ms |$figures | ${setting:-(defaults)}"
done

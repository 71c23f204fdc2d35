#!/usr/bin/env bash
# Regenerates the script API reference, docs/script-api.md, from the engine
# itself (the rudo_apiref tool; a test fails while the checked-in file is not
# current). Builds the tool in the test build when there is one, else in
# build/release.
#
# Environment: JB_APIREF_BUILD_DIR   the build folder to use
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="${JB_APIREF_BUILD_DIR:-}"
if [ -z "$build" ]; then
  if [ -f "$root/build/test/CMakeCache.txt" ]; then
    build="$root/build/test"
  else
    build="$root/build/release"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJB_BUILD_TESTS=OFF -DJB_BUILD_BENCH=OFF
  fi
fi
cmake --build "$build" -j "${JB_JOBS:-$(nproc)}" --target rudo_apiref
"$build/host/rudo_apiref" "$root/docs/script-api.md" > /dev/null
echo "wrote docs/script-api.md"

#!/usr/bin/env bash
# Builds the host (optimised, no sanitizers) and starts the bundled demo
# content. Installs the packages it needs first. Extra arguments go to the host.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"

build="${JB_RUN_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJB_BUILD_TESTS=OFF -DJB_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target rudo_host
# The host starts from content/game and its system package there.
cp "$build/content/_system.g" "$root/content/game/_system.g"
cd "$root"
# Without a display the window opens on a virtual one (Xvfb), so the demo
# still runs; close it with Ctrl-C.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$build/host/rudo_host" "$@"
fi
exec "$build/host/rudo_host" "$@"

#!/usr/bin/env bash
# Builds the host (optimised, no sanitizers) and runs a game: the bundled
# demo content, or the game folder given as the first argument.
#
#   scripts/run.sh [GAME_FOLDER] [HOST OPTIONS...]
#
# A game folder holds the game's main.lua and whatever else it loads. The
# host starts the game in content/game below the folder it is started from:
# the bundled demo is started from the checkout; another game folder from a
# scratch folder whose content/game links to it (the host then runs in the
# game folder itself). The system package _system.g is copied into the game
# folder, and for the bundled demo its assets game.g. Installs the packages it needs first and builds the bank
# compiler beside the host (scripts/make-bank.sh runs it). The remaining
# arguments go to the host; its exit code is this command's.
#
# Without a display the game runs on a virtual one (Xvfb) that this command
# starts and stops. The display runs in a session of its own, so Ctrl-C in
# the terminal reaches the host alone, which then shuts down cleanly.
#
# Environment:
#   JB_RUN_BUILD_DIR       build folder (default build/release); one configured
#                          already is built as it is configured
#   JB_RUN_HOST, JB_RUN_SYSTEM_PACKAGE
#                          a host program and system package already built:
#                          nothing is installed or built then
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

game="$root/content/game"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  if [ ! -d "$1" ]; then
    echo "error: no game folder $1" >&2
    exit 1
  fi
  game="$(cd "$1" && pwd)"
  shift
fi

if [ -n "${JB_RUN_HOST:-}" ]; then
  host="$JB_RUN_HOST"
  package="${JB_RUN_SYSTEM_PACKAGE:?JB_RUN_SYSTEM_PACKAGE names the system package that goes with JB_RUN_HOST}"
else
  "$root/scripts/deps.sh"
  build="${JB_RUN_BUILD_DIR:-$root/build/release}"
  # A folder configured already (the test command's, say) is built as it is:
  # configured again for a release build, it would lose its own build.
  if [ -z "${JB_RUN_BUILD_DIR:-}" ] || [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJB_BUILD_TESTS=OFF -DJB_BUILD_BENCH=OFF
  fi
  # The bank compiler too: scripts/make-bank.sh uses the same build.
  cmake --build "$build" -j "$(nproc)" --target rudo_host studiobank
  host="$build/host/rudo_host"
  package="$build/content/_system.g"
fi
cp "$package" "$game/_system.g"
# The bundled demo's assets, packed at build time beside the system package.
assets="$(dirname "$package")/game.g"
if [ "$game" = "$root/content/game" ] && [ -f "$assets" ]; then
  cp "$assets" "$game/game.g"
fi

start="$root"
scratch=""
if [ "$game" != "$root/content/game" ]; then
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/rudo-run.XXXXXX")"
  mkdir "$scratch/content"
  ln -s "$game" "$scratch/content/game"
  start="$scratch"
fi

display_file=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
  display_file="$(mktemp "${TMPDIR:-/tmp}/rudo-display.XXXXXX")"
fi

if [ -n "$scratch" ] || [ -n "$display_file" ]; then
  # The keeper, in a session of its own (no terminal signals reach it):
  # starts the virtual display, waits until the host (this process, after
  # the exec below) has ended, then stops the display and removes the
  # scratch folder.
  setsid bash -c '
    host=$1 scratch=$2 display_file=$3 xvfb=""
    if [ -n "$display_file" ]; then
      Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3> "$display_file" > /dev/null 2>&1 &
      xvfb=$!
    fi
    # (tail watches the host in-process: a loop of sleep commands would
    # start a process five times a second for the whole game.)
    tail --pid="$host" -s 0.2 -f /dev/null
    if [ -n "$xvfb" ]; then kill "$xvfb" 2> /dev/null || true; fi
    if [ -n "$scratch" ]; then rm -rf "$scratch"; fi
    if [ -n "$display_file" ]; then rm -f "$display_file"; fi
  ' keeper "$$" "$scratch" "$display_file" < /dev/null > /dev/null 2>&1 &
fi

if [ -n "$display_file" ]; then
  # Until the display names itself: five minutes, which only a display that
  # will never start reaches, however busy the machine.
  number=""
  for _ in $(seq 3000); do
    number="$(tr -dc 0-9 < "$display_file" 2> /dev/null || true)"
    if [ -n "$number" ] && [ "$(tail -c 1 "$display_file" | od -An -c | tr -d ' ')" = '\n' ]; then break; fi
    number=""
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "error: the virtual display (Xvfb) did not name its display within five minutes" >&2
    exit 1
  fi
  export DISPLAY=":$number"
fi

cd "$start"
exec "$host" "$@"

#!/usr/bin/env bash
# Makes a sound bank for a game: from a folder of WAV or Ogg Vorbis files
# (one one-shot event per file, named by its path without the extension:
# sounds/ui/click.wav plays as "event:/ui/click"), or from a bank
# description (JSON; the sound guide, docs/guide/sound.md, gives its keys).
#
#   scripts/make-bank.sh SOUNDS_FOLDER_OR_DESCRIPTION OUT.bank
#
# Builds the bank compiler first, with the same set-up and build folder as
# scripts/run.sh (installing the packages it needs); its exit code is the
# compiler's: 0 written, 1 a bad description or an unreadable sound, 2
# usage.
#
# Environment:
#   JB_RUN_BUILD_DIR       build folder (default build/release)
#   JB_STUDIOBANK          a bank compiler already built: nothing is
#                          installed or built then
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ $# -ne 2 ]; then
  echo "usage: scripts/make-bank.sh SOUNDS_FOLDER_OR_DESCRIPTION OUT.bank" >&2
  exit 2
fi

if [ -n "${JB_STUDIOBANK:-}" ]; then
  tool="$JB_STUDIOBANK"
else
  "$root/scripts/deps.sh"
  build="${JB_RUN_BUILD_DIR:-$root/build/release}"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJB_BUILD_TESTS=OFF -DJB_BUILD_BENCH=OFF > /dev/null
  cmake --build "$build" -j "$(nproc)" --target studiobank > /dev/null
  tool="$build/host/studiobank"
fi
exec "$tool" "$1" "$2"

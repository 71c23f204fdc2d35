#!/usr/bin/env bash
# Runs one fuzz target over its seed corpus and then on for the executions
# its arguments give:
#
#   scripts/fuzz-run.sh WORK PROGRAM [libFuzzer flags...] SEED_DIR...
#
# WORK is emptied first; the inputs the run finds go to WORK/new (the seed
# folders are only read) and a crashing input to WORK/ (the artifact prefix
# the flags name). Exits non-zero on a crash, a leak, a sanitizer report, a
# timeout or an input over the memory limits.
set -euo pipefail
work="$1"
program="$2"
shift 2
rm -rf "$work"
mkdir -p "$work/new"
exec "$program" "$work/new" "$@"

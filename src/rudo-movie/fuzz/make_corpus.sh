#!/usr/bin/env bash
# Writes the movie fuzz target's seeds with the kit's movie maker:
#   make_corpus.sh PATH/TO/vkmoviemaker
set -euo pipefail
maker="$1"
dir="$(dirname "$0")/corpus/movie"
mkdir -p "$dir"
"$maker" "$dir/tiny.ogv" 16 16 10 3 --keyint 2 --quality 10
"$maker" "$dir/tiny_sound.ogv" 16 16 10 2 --audio --quality 10
"$maker" "$dir/odd.ogv" 17 9 10 3 --keyint 2 --quality 10
# A movie damaged in the middle (300 bytes zeroed three quarters in): it
# stops after 11 of its 20 frames. The movie tests read the same file.
"$maker" "$dir/whole.ogv.part" 32 32 30 20 --keyint 4
python3 - "$dir/whole.ogv.part" "$dir/damaged_middle.ogv" <<'PY'
import sys
b = open(sys.argv[1], "rb").read()
h = int(len(b) * 0.75)
open(sys.argv[2], "wb").write(b[:h] + b"\0" * 300 + b[h + 300:])
PY
rm "$dir/whole.ogv.part"
cp "$dir/damaged_middle.ogv" "$(dirname "$0")/../tests/data/damaged_middle.ogv"

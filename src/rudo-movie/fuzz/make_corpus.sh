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

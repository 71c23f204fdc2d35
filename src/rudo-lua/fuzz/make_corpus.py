#!/usr/bin/python3
"""Writes the seed corpus of the save reader's fuzz target into corpus/save/
beside this script: saves of a few value graphs (scalars of every kind,
shared and cyclic tables with a metatable, deep nesting; with and without
base64 strings), written by the engine's serializer through the fuzz program
itself:

  make_corpus.py PATH/TO/rudo-lua_fuzz_save

Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "save")
os.makedirs(out, exist_ok=True)
subprocess.run([sys.argv[1]], env=dict(os.environ, JB_FUZZ_WRITE_SEEDS=out), check=True)

#!/usr/bin/python3
"""Writes the seed corpus of the save reader's fuzz target into corpus/save/
beside this script: saves of a few value graphs (scalars of every kind,
shared and cyclic tables with a metatable, deep nesting, engine objects and
a singleton; with and without base64 strings), written by the engine's
serializer through the fuzz program itself:

  make_corpus.py PATH/TO/rudo-lua_fuzz_save

Beside them, the save of objects with one statement changed, each to a form
the reader refuses or passes over: a class that is no engine class, a
singleton of no class, nil for the object to initialise, and a table where
an object must stand.

Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import os
import re
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "save")
os.makedirs(out, exist_ok=True)
subprocess.run([sys.argv[1]], env=dict(os.environ, JB_FUZZ_WRITE_SEEDS=out), check=True)

with open(os.path.join(out, "objects.lua")) as f:
    objects = f.read()
# The ids follow the table walk's order, which may differ between builds.
table_id = re.search(r"\[ (0x[0-9A-F]+) \] = \{\},", objects).group(1)
edits = {
    "refused-class.lua": (r"createObject \( 'RUDODeserializer' \)", "createObject ( 'coroutine' )"),
    "unknown-singleton.lua": (r"initObject \( RUDOLogMgr,", "initObject ( RUDONoSuchMgr,"),
    "init-nil.lua": (r"initObject \( RUDOLogMgr,", "initObject ( nil,"),
    "table-as-object.lua": (r"initObject \( objects \[ 0x[0-9A-F]+ \],", "initObject ( objects [ %s ]," % table_id),
}
for name, (before, after) in edits.items():
    edited, n = re.subn(before, after, objects, count=1)
    if n != 1:
        sys.exit("make_corpus.py: the save of objects has no " + before)
    with open(os.path.join(out, name), "w") as f:
        f.write(edited)

#!/usr/bin/python3
"""Message catalogues for the bundle tests, and Python's answers for them.

Writes a PO file into the given directory, compiles it with GNU msgfmt in
little-endian, big-endian and hash-less forms (and a 700-string catalogue
whose hash table has collisions), and prints, for every catalogue and every
probe string, one line:

    <file> <hex of the probe> <hex of gettext's answer> <1 when translated>

The probe strings and answers go as hex so that any bytes survive.
Python's gettext.GNUTranslations is the reader the bundle is checked
against; a plural entry is looked up by its singular, as the bundle does.
"""
import gettext
import os
import subprocess
import sys

out = sys.argv[1]

ENTRIES = [
    ("Hello", "Hallo"),
    ("world", "Welt"),
    ("Goodbye", "Auf Wiedersehen"),
    ("caf\u00e9", "Kaffeehaus \u2615"),
    ("A long line with spaces and: punctuation!", "Eine lange Zeile"),
    ("<c:f00>tagged</>", "<c:0f0>markiert</>"),
]


def po_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_po(path, entries, plural=True):
    with open(path, "w", encoding="utf-8") as f:
        f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
                '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n\n')
        for k, v in entries:
            f.write("msgid %s\nmsgstr %s\n\n" % (po_string(k), po_string(v)))
        if plural:
            f.write('msgid "apple"\nmsgid_plural "apples"\nmsgstr[0] "Apfel"\nmsgstr[1] "\xc3\x84pfel"\n')


def compile_po(po, mo, *flags):
    subprocess.run(["msgfmt", *flags, "-o", mo, po], check=True)


def answers(mo, probes):
    with open(mo, "rb") as f:
        t = gettext.GNUTranslations(f)
    for p in probes:
        if p == "":
            # gettext answers "" itself; the catalogue's own entry for the
            # empty string is its header, which the bundle returns.
            got = t._catalog.get("", "")
        elif p == "apple":
            got = t._catalog.get(("apple", 0), p)
        else:
            got = t.gettext(p)
        found = p == "apple" or (p in t._catalog)
        if p == "":
            found = "" in t._catalog
        print(os.path.basename(mo), p.encode().hex() or "-", got.encode().hex() or "-", 1 if found else 0)


po = os.path.join(out, "small.po")
write_po(po, ENTRIES)
probes = [k for k, _ in ENTRIES] + ["apple", "", "missing", "Hell", "Hello ", "hello"]
for name, flags in (("little.mo", ["--endianness=little"]), ("big.mo", ["--endianness=big"]),
                    ("nohash.mo", ["--no-hash"]), ("nohash-big.mo", ["--no-hash", "--endianness=big"])):
    compile_po(po, os.path.join(out, name), *flags)
    answers(os.path.join(out, name), probes)

many = [("key %d" % i, "Wert %d" % (i * 7)) for i in range(700)]
po = os.path.join(out, "many.po")
write_po(po, many, plural=False)
compile_po(po, os.path.join(out, "many.mo"))
answers(os.path.join(out, "many.mo"), [k for k, _ in many[::7]] + ["key 700", "key -1"])

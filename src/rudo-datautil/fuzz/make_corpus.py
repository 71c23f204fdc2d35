#!/usr/bin/python3
"""Writes the seed corpora of the data-utility fuzz targets beside this
script:

corpus/json_parser/  JSON texts written by Python's json module
corpus/xml/          small XML documents (attributes, text, nesting, CDATA,
                     entities, comments, a declaration), written by Python's
                     xml.etree
corpus/grammar/      compiled grammar tables of the tests' grammars, made by
                     tests/make_grammar_tables.py from Lark's analysis

Regression inputs found by fuzzing (crash-*, timeout-*) are kept in the same
folders."""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    d = os.path.join(here, "corpus", folder)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


for name, v in {
    "object": {"a": 1, "b": [1, 2.5, -3e300, None, True, False], "c": {"d": "text\u00e9\n"}},
    "array": [[], {}, [[[1]]], "x" * 40, 1 << 62, -0.0],
    "string": "esc \" \\ \u0001 \ud83d\ude00",
}.items():
    write("json_parser", name + ".json", json.dumps(v).encode())

root = ET.Element("scene", {"name": "level 1", "w": "640"})
for i in range(3):
    c = ET.SubElement(root, "node", {"id": str(i), "kind": "sprite"})
    c.text = "text %d & <more>" % i
    ET.SubElement(c, "child").tail = "tail"
write("xml", "tree.xml", ET.tostring(root, xml_declaration=True, encoding="utf-8"))
write("xml", "features.xml", b'<?xml version="1.0"?>\n<!-- c --><a x="1" y=\'2\'><![CDATA[raw <b>]]>'
      b'&amp;&lt;&#65;&#x42;<b/><b></b></a>\n')
write("xml", "utf16.xml", '<?xml version="1.0" encoding="UTF-16"?><r>\u00e9</r>'.encode("utf-16"))
# An internal DTD subset, with an entity the parser keeps as written.
write("xml", "subset.xml", b'<?xml version="1.0"?>\n<!DOCTYPE r SYSTEM "r.dtd" [\n<!ELEMENT r ANY>\n'
      b'<!ATTLIST r v CDATA "]>">\n<!-- ]> -->\n<!ENTITY e "text">\n<!ENTITY % p "x">\n]>\n'
      b'<r v="&e;"><s>&e; &amp; &lt;</s></r>\n')
# A start tag of 40000 attributes: the parser's search per attribute made it
# take 16 s before tags beyond the attribute limit were refused.
write("xml", "timeout-attributes", b"<a" + b"".join(b" k%d='v'" % i for i in range(40000)) + b"/>")

maker = os.path.join(here, "..", "tests", "make_grammar_tables.py")
for g in ("sums", "lists", "comments"):
    path = os.path.join(here, "corpus", "grammar", g + ".cgt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run([sys.executable, maker, g, path], check=True)

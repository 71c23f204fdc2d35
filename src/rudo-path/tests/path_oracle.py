"""Shortest path lengths by networkx: the independent oracle of the path tests.

Reads one JSON document from standard input:
  {"kind": "grid", "w": W, "h": H, "cells": [tile values row by row], "diag": bool,
   "cw": cell width, "ch": cell height, "queries": [[start, target], ...]}
    cells with value 0 or bit 31 set are walls; a node is column + row * W;
    straight steps cost cw or ch, diagonal steps sqrt(cw^2 + ch^2).
  {"kind": "vec", "nodes": [[x, y, z], ...], "edges": [[a, b], ...], "queries": [...]}
    edges are symmetric and cost the 3D distance between their nodes.
Prints one line per query: the length, or -1 when there is no path.
"""
import json
import math
import sys

import networkx as nx

doc = json.load(sys.stdin)
G = nx.Graph()
if doc["kind"] == "grid":
    w, h, cells = doc["w"], doc["h"], doc["cells"]
    cw, ch = doc.get("cw", 1.0), doc.get("ch", 1.0)

    def open_cell(x, y):
        return 0 <= x < w and 0 <= y < h and cells[x + y * w] != 0 and not cells[x + y * w] & 0x80000000

    steps = [(1, 0, cw), (0, 1, ch)]
    if doc["diag"]:
        steps += [(1, 1, math.hypot(cw, ch)), (1, -1, math.hypot(cw, ch))]
    G.add_nodes_from(range(w * h))
    for y in range(h):
        for x in range(w):
            if not open_cell(x, y):
                continue
            for dx, dy, cost in steps:
                if open_cell(x + dx, y + dy):
                    G.add_edge(x + y * w, x + dx + (y + dy) * w, weight=cost)
else:
    nodes = doc["nodes"]
    G.add_nodes_from(range(len(nodes)))
    for a, b in doc["edges"]:
        G.add_edge(a, b, weight=math.dist(nodes[a], nodes[b]))
for s, t in doc["queries"]:
    try:
        print(repr(nx.dijkstra_path_length(G, s, t)))
    except nx.NetworkXNoPath:
        print(-1)

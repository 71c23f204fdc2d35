"""What examples/pathfinding must find and show, worked out with networkx:
the maze's open cells joined to their four neighbours, the shortest way
from S to G (the maze has only one). The printed path must be that way, cell
by cell as "column,row" with row 1 at the bottom; the picture is the maze
with walls in the background colour, floor cells light and the path blue,
cells 24 pixels square, the 9 x 7 grid centred in the 320 x 240 window."""
import networkx as nx
import numpy as np

W, H, SIZE = 320, 240, 24
MAZE = [
    "#########",
    "#S..#...#",
    "##.##.#.#",
    "#..#..#.#",
    "#.##.##.#",
    "#....#.G#",
    "#########",
]
ROWS, COLS = len(MAZE), len(MAZE[0])


def cells():
    """(column, row) -> character, row 1 at the bottom."""
    return {(c + 1, ROWS - l): ch for l, line in enumerate(MAZE) for c, ch in enumerate(line)}


def way():
    maze = cells()
    graph = nx.Graph()
    for (col, row), ch in maze.items():
        if ch == "#":
            continue
        graph.add_node((col, row))
        for n in ((col + 1, row), (col, row + 1)):
            if maze.get(n, "#") != "#":
                graph.add_edge((col, row), n)
    start = next(k for k, v in maze.items() if v == "S")
    goal = next(k for k, v in maze.items() if v == "G")
    ways = list(nx.all_shortest_paths(graph, start, goal))
    assert len(ways) == 1, "the maze has %d shortest ways; the picture needs one" % len(ways)
    return ways[0]


def check_log(lines):
    said = [line[len("path: "):] for line in lines if line.startswith("path: ")]
    assert said, "no path printed"
    want = " ".join("%d,%d" % cell for cell in way())
    assert said[0] == want, "the path is %r, the shortest way %r" % (said[0], want)


def expect():
    frame = np.zeros((H, W, 3))
    frame[:] = (0.15, 0.1, 0.1)
    left, top = W // 2 - COLS * SIZE // 2, H // 2 - ROWS * SIZE // 2
    path = set(way())
    for (col, row), ch in cells().items():
        if ch == "#":
            continue
        x = left + (col - 1) * SIZE
        y = top + (ROWS - row) * SIZE          # row 1 is the bottom
        frame[y:y + SIZE, x:x + SIZE] = (0.2, 0.5, 0.9) if (col, row) in path else (0.8, 0.8, 0.75)
    return frame

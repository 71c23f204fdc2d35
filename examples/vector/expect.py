"""What examples/vector shows and prints, worked out with shapely: the
green triangle (-120, -80), (-20, -80), (-70, 60) and the red rectangle
from (20, -60) to (120, 40), in world units with (0, 0) at the window's
centre and y up; a pixel is lit when its centre lies inside a shape. The
region's answers for the four points are shapely's for the same triangle.
Tesselated, the two shapes are three triangles: nine indices."""
import numpy as np
from shapely.geometry import Point, Polygon, box

W, H = 320, 240
TRIANGLE = Polygon([(-120, -80), (-20, -80), (-70, 60)])
RECT = box(20, -60, 120, 40)
POINTS = [(-70, -40), (-30, 40), (0, 0), (-100, -70)]


def check_log(lines):
    assert "vector: 9 indices" in lines, "the index count is not 9"
    for x, y in POINTS:
        want = "vector: (%d, %d) inside %s" % (x, y, "true" if TRIANGLE.contains(Point(x, y)) else "false")
        assert want in lines, "missing %r" % want


def expect():
    frame = np.zeros((H, W, 3))
    frame[:] = (0.05, 0.05, 0.1)
    for row in range(H):
        for col in range(W):
            p = Point(col + 0.5 - W / 2, H / 2 - (row + 0.5))
            if TRIANGLE.contains(p):
                frame[row, col] = (0.2, 0.8, 0.4)
            elif RECT.contains(p):
                frame[row, col] = (0.9, 0.3, 0.3)
    return frame

# Euclidean distance from every pixel to the nearest shape pixel, computed by
# scipy. Input: raw uint8 mask (non-zero = inside), width, height; output: raw
# float64 distances, row-major.
import sys
import numpy as np
from scipy import ndimage

src, w, h, dst = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
mask = np.fromfile(src, dtype=np.uint8).reshape(h, w)
d = ndimage.distance_transform_edt(mask == 0)
d.astype(np.float64).tofile(dst)

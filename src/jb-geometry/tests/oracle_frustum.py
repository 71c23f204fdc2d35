# Independent frustum reference with numpy/scipy.
# argv: fovy_deg aspect near far eye(x,y,z) target(x,y,z) boxes_file
# boxes_file: lines "xmin ymin zmin xmax ymax zmax".
# Prints: the 16 elements of inverse(P*V) column by column; the 8 corners;
# the hull volume; then one code per box: 1 separated by one clip plane
# (all corners outside it), 0 some corner strictly inside, 2 neither.
import sys
import numpy as np
from scipy.spatial import ConvexHull

fovy, aspect, near, far = map(float, sys.argv[1:5])
eye = np.array(list(map(float, sys.argv[5:8])))
target = np.array(list(map(float, sys.argv[8:11])))
boxes = np.loadtxt(sys.argv[11], ndmin=2)

f = 1.0 / np.tan(np.radians(fovy) / 2)
P = np.array([[f / aspect, 0, 0, 0],
              [0, f, 0, 0],
              [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)],
              [0, 0, -1, 0]])
fw = target - eye
fw /= np.linalg.norm(fw)
up = np.array([0.0, 0.0, 1.0]) if abs(fw[2]) < 0.9 else np.array([0.0, 1.0, 0.0])
s = np.cross(fw, up); s /= np.linalg.norm(s)
u = np.cross(s, fw)
V = np.eye(4)
V[0, :3], V[1, :3], V[2, :3] = s, u, -fw
V[:3, 3] = -V[:3, :3] @ eye
M = P @ V
inv = np.linalg.inv(M)
out = [" ".join("%.9g" % v for v in inv.T.reshape(-1))]
clip = [(-1, 1, -1), (1, 1, -1), (1, -1, -1), (-1, -1, -1), (-1, 1, 1), (1, 1, 1), (1, -1, 1), (-1, -1, 1)]
corners = []
for c in clip:
    p = inv @ np.array([*c, 1.0])
    corners.append(p[:3] / p[3])
out.append(" ".join("%.9g" % v for c in corners for v in c))
out.append("%.9g" % ConvexHull(np.array(corners)).volume)
codes = []
for b in boxes:
    pts = np.array([[x, y, z, 1.0] for x in (b[0], b[3]) for y in (b[1], b[4]) for z in (b[2], b[5])])
    c = pts @ M.T
    x, y, z, w = c[:, 0], c[:, 1], c[:, 2], c[:, 3]
    m = 1e-3 * (np.abs(w) + 1)
    outside = [x - w > m, -x - w > m, y - w > m, -y - w > m, z - w > m, -z - w > m]
    if any(o.all() for o in outside):
        codes.append("1")
    elif ((w > 0) & (np.abs(x) < w * 0.999) & (np.abs(y) < w * 0.999) & (np.abs(z) < w * 0.999)).any():
        codes.append("0")
    else:
        codes.append("2")
out.append(" ".join(codes))
print("\n".join(out))

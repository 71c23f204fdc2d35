"""What examples/physics shows once the box has landed (it falls 144 units
at 400 units per second per second, under a second, and comes to rest flat
on the ground): the background, the grey ground from world y -120 to -100
(window rows 220..239), and the orange 32 x 32 box resting on it, its
centre at world (0, -84), so window columns 144..175 and rows 188..219.
World (0, 0) is the window's centre and y runs up."""
import numpy as np

W, H = 320, 240


def expect():
    frame = np.zeros((H, W, 3))
    frame[:] = (0.05, 0.05, 0.1)
    frame[220:240, :] = (0.4, 0.4, 0.45)
    frame[188:220, 144:176] = (0.9, 0.5, 0.1)
    return frame

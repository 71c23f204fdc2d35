"""What examples/http prints while drive.py asks it three things: the port
it listens on, then each request as method, path and query ("-" for none),
in the order they were asked; the window is the plain background."""
import numpy as np

W, H = 320, 240


def check_log(lines):
    said = [line for line in lines if line.startswith("http: ")]
    assert len(said) == 4 and said[0].startswith("http: listening on 127.0.0.1:"), said
    assert said[1:] == ["http: GET /hello name=Ada", "http: GET /score -", "http: GET /nothing -"], said


def expect():
    frame = np.zeros((H, W, 3))
    frame[:] = (0.1, 0.1, 0.2)
    return frame

#!/usr/bin/env python3
"""Writes a recording of random play for the demo, in the format its test
harness plays back (content/game/playtest.lua): chunks of u32 step, u32
byte count (little-endian), then the input manager's records of that step.

    random_input.py OUT_FILE STEPS SEED

Each record starts with u8 device (0), u8 sensor and the event's time as a
little-endian double (0: the harness hands each chunk over at its step).
Sensor 0, the keyboard: u32 0 (a key event), the scan code as a u32, u8 1
pressed or 0 released. Sensor 2, the pointer: two little-endian floats,
window pixels. Sensor 3, the left mouse button: u8 1 down or 0 up.

The player holds arrow keys (or their letter twins) for a few steps at a
time, moves the pointer and clicks now and then (a crate dropped, or a
menu entry hit), shows and hides the physics debug lines with Tab, and
opens and closes the pause menu with Escape; every key pressed is let go
again by the end. A click never lands on the lower half of the pause menu,
where its Quit button is: the play would end early. The same seed gives the
same recording.
"""
import random
import struct
import sys

MOVES = [79, 80, 81, 82, 7, 4, 22, 26]  # arrows, then D A S W
TAB, ESCAPE = 43, 41
WIDTH, HEIGHT = 960, 720
# The pause menu is 480 x 236 window pixels in the middle of a 960 x 720
# window; Quit is its last row.
QUIT_AREA = (230, 355, 730, 490)  # left, top, right, bottom


def clear_of_quit(x, y):
    left, top, right, bottom = QUIT_AREA
    return not (left <= x <= right and top <= y <= bottom)


def key(code, pressed):
    return struct.pack("<BBdIIB", 0, 0, 0.0, 0, code, 1 if pressed else 0)


def pointer(x, y):
    return struct.pack("<BBdff", 0, 2, 0.0, x, y)


def button(down):
    return struct.pack("<BBdB", 0, 3, 0.0, 1 if down else 0)


def recording(steps, seed):
    rng = random.Random(seed)
    chunks = {}

    def add(step, record):
        chunks[step] = chunks.get(step, b"") + record

    held = {}  # code -> the step it is let go
    at = (WIDTH / 2, HEIGHT / 4)  # where the pointer is
    for step in range(1, steps + 1):
        for code in [c for c, up in held.items() if up == step]:
            add(step, key(code, False))
            del held[code]
        roll = rng.random()
        if roll < 0.12:
            code = rng.choice(MOVES)
            if code not in held:
                add(step, key(code, True))
                held[code] = min(step + rng.randint(2, 40), steps)
        elif roll < 0.16:
            add(step, key(TAB, True))
            add(step, key(TAB, False))
        elif roll < 0.175:
            add(step, key(ESCAPE, True))
            add(step, key(ESCAPE, False))
        elif roll < 0.30:
            at = (rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT))
            add(step, pointer(*at))
        elif roll < 0.34 and clear_of_quit(*at):
            add(step, button(True))
            add(step, button(False))
    for code in held:
        add(steps, key(code, False))
    return chunks


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: random_input.py OUT_FILE STEPS SEED")
    chunks = recording(int(sys.argv[2]), int(sys.argv[3]))
    with open(sys.argv[1], "wb") as f:
        for step in sorted(chunks):
            f.write(struct.pack("<II", step, len(chunks[step])) + chunks[step])


if __name__ == "__main__":
    main()

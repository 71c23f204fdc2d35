#!/usr/bin/env python3
"""Writes the demo playthrough's input recording: what the player does, step
by step, in the recording format the demo's test harness plays back
(content/game/playtest.lua).

    demo_recording.py OUT_FILE

A recording is a list of chunks, one per step that had input: u32 step, u32
byte count (little-endian), then the input manager's records of that step.
A key record is 19 bytes: a 10-byte header (u8 device 0 and u8 sensor 0,
the keyboard of device 0, then the event's time as a little-endian double,
0 here: the harness hands each chunk over at its step), then u32 0 (a key
event), the key's scan code as a u32, and u8 1 for a press or 0 for a
release.

The playthrough, at 60 steps a second (the player starts at the middle of
the level, a coin up and to the right, a slime below them behind a wall):
  steps   5-16   up, into the open row above the start
  steps  18-135  right, along that row to the coin at its end (taken on the
                 way in, about step 129: a burst of sparks, the HUD counts it)
  then stands still until a slime finds its way round the wall and reaches
  them (a knock: the HUD counts it, the player flashes red)
  step 420       Escape: the pause menu opens; 470 Escape: it closes
  step 490       Tab: the physics debug lines; 520 Tab: off again
  steps 530-560  left
"""
import struct
import sys

RIGHT, LEFT, DOWN, UP, ESCAPE, TAB = 79, 80, 81, 82, 41, 43

# (step, key, pressed)
EVENTS = [
    (5, UP, True), (16, UP, False),
    (18, RIGHT, True), (135, RIGHT, False),
    (420, ESCAPE, True), (421, ESCAPE, False),
    (470, ESCAPE, True), (471, ESCAPE, False),
    (490, TAB, True), (491, TAB, False),
    (520, TAB, True), (521, TAB, False),
    (530, LEFT, True), (560, LEFT, False),
]


def key_record(key, pressed):
    return struct.pack("<BBdIIB", 0, 0, 0.0, 0, key, 1 if pressed else 0)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: demo_recording.py OUT_FILE")
    chunks = {}
    for step, key, pressed in EVENTS:
        chunks[step] = chunks.get(step, b"") + key_record(key, pressed)
    with open(sys.argv[1], "wb") as f:
        for step in sorted(chunks):
            f.write(struct.pack("<II", step, len(chunks[step])) + chunks[step])


if __name__ == "__main__":
    main()

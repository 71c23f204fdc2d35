#!/usr/bin/python3
"""Writes the seed corpus of the playback fuzz target into corpus/playback/
beside this script: recordings in the record layout (u8 device, u8 sensor,
f64 time, then the payload of the sensor class in that slot), written with
struct: keys, characters and an edit on the keyboard, pointer moves, buttons,
the wheel and touches on device 0, and the sensor device's compass,
location, motion and stick records (tests/sensor_stream.py's layout).

Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "playback")
os.makedirs(out, exist_ok=True)


def h(dev, sensor, t):
    return struct.pack("<BBd", dev, sensor, t)


keyboard = (h(0, 0, 0.1) + struct.pack("<IIB", 0, 4, 1) + h(0, 0, 0.2) + struct.pack("<II", 1, 0x41) +
            h(0, 0, 0.3) + struct.pack("<IIII", 2, 1, 2, 3) + b"abc" + h(0, 0, 0.4) + struct.pack("<IIB", 0, 4, 0))
mouse = (h(0, 2, 0.1) + struct.pack("<ff", 10.5, 20) + h(0, 1, 0.15) + struct.pack("<ff", -1, 2) +
         h(0, 3, 0.2) + b"\x01" + h(0, 3, 0.3) + b"\x00" + h(0, 6, 0.4) + struct.pack("<f", -1))
touch = (h(0, 8, 0.1) + struct.pack("<IIfff", 0, 7, 1, 2, 0.1) + h(0, 8, 0.2) + struct.pack("<IIfff", 1, 7, 3, 4, 0.2) +
         h(0, 8, 0.3) + struct.pack("<IIfff", 2, 7, 3, 4, 0.3))
sensors = (h(1, 0, 0.5) + struct.pack("<f", 90.5) + h(1, 1, 1.0) + struct.pack("<dddfff", 1.5, 2.5, 3.5, 4, 5, 6) +
           h(1, 2, 1.5) + struct.pack("<fff", 0.25, -0.5, 1) + h(1, 3, 2.0) + struct.pack("<ff", 0.75, -1))
for name, data in (("keyboard", keyboard), ("mouse", mouse), ("touch", touch), ("sensors", sensors)):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)

# Writes a recording (hex on standard output) for the sensors no desktop
# writer feeds, from the record layout alone: u8 device, u8 sensor, f64
# time, then the payload of the class in that slot of device 1: 0 compass
# (f32), 1 location (3 x f64, 3 x f32), 2 motion (3 x f32), 3 stick (2 x f32).
import struct


def h(sensor, t):
    return struct.pack('<BBd', 1, sensor, t)


data = (h(0, 0.5) + struct.pack('<f', 90.5) +
        h(1, 1.0) + struct.pack('<dddfff', 1.5, 2.5, 3.5, 4, 5, 6) +
        h(2, 1.5) + struct.pack('<fff', 0.25, -0.5, 1) +
        h(3, 2.0) + struct.pack('<ff', 0.75, -1) +
        # cut short: only x of the motion level is there
        h(2, 3.0) + struct.pack('<f', 2))
print(data.hex())

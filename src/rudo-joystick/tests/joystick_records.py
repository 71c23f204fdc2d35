# Decodes joystick input records (hex in argv[1]) with struct, from the
# record layout and the joystick device's sensor layout alone: sensor 0 the
# buttons (keyboard records), 1 .. H the hats (keyboard records), H+1 .. H+A
# the axes (wheel records); argv[2] and argv[3] are H and A.
import struct
import sys

data = bytes.fromhex(sys.argv[1])
hats, axes = int(sys.argv[2]), int(sys.argv[3])
i = 0
while i < len(data):
    dev, sen, t = struct.unpack_from('<BBd', data, i)
    i += 10
    if sen <= hats:
        kind, key, down = struct.unpack_from('<IIB', data, i)
        i += 9
        assert kind == 0, kind
        name = 'buttons' if sen == 0 else 'h%d' % (sen - 1)
        print(dev, name, 'key', key, down)
    elif sen <= hats + axes:
        v, = struct.unpack_from('<f', data, i)
        i += 4
        print(dev, 'a%d' % (sen - hats - 1), 'axis', repr(v))
    else:
        raise SystemExit('record for sensor %d' % sen)

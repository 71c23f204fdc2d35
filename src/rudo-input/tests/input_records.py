# Decodes input event records (hex on the command line) with struct, written
# from the record layout alone: u8 device, u8 sensor, f64 time, then the
# payload of the sensor class in that slot of the desktop device.
import struct
import sys

KINDS = {0: 'keyboard', 1: 'pointer', 2: 'pointer', 3: 'button', 4: 'button', 5: 'button', 6: 'wheel', 8: 'touch'}


def decode(data):
    i = 0
    out = []
    while i < len(data):
        dev, sen, t = struct.unpack_from('<BBd', data, i)
        i += 10
        kind = KINDS[sen] if dev == 0 else 'unknown'
        if kind == 'keyboard':
            sub, = struct.unpack_from('<I', data, i)
            if sub == 0:
                _, key, down = struct.unpack_from('<IIB', data, i)
                i += 9
                fields = 'key %d %d' % (key, down)
            elif sub == 1:
                _, cp = struct.unpack_from('<II', data, i)
                i += 8
                fields = 'char %d' % cp
            else:
                _, start, length, n = struct.unpack_from('<IIII', data, i)
                i += 16
                fields = 'edit %d %d %s' % (start, length, data[i:i + n].hex())
                i += n
        elif kind == 'button':
            fields = 'button %d' % data[i]
            i += 1
        elif kind == 'wheel':
            v, = struct.unpack_from('<f', data, i)
            i += 4
            fields = 'wheel %r' % v
        elif kind == 'pointer':
            x, y = struct.unpack_from('<ff', data, i)
            i += 8
            fields = 'pointer %r %r' % (x, y)
        elif kind == 'touch':
            k, tid, x, y, clock = struct.unpack_from('<IIfff', data, i)
            i += 20
            fields = 'touch %d %d %r %r' % (k, tid, x, y)
        else:
            raise SystemExit('record for an unknown slot at %d' % (i - 10))
        out.append('%d %d %r %s' % (dev, sen, t, fields))
    return out


if __name__ == '__main__':
    print('\n'.join(decode(bytes.fromhex(sys.argv[1]))))

#!/usr/bin/python3
"""Decodes a recorded graphics command stream into one line per command.

Written from the stream's format description alone: a u32 command code,
then the arguments, little-endian and unpadded. Resources print as R<n> and
data buffers as D<n> (n counts distinct addresses in order of appearance;
address 0 prints as null), texts in quotes, floats with %g.

usage: decode_recording.py FILE
"""
import struct
import sys

# Argument kinds: u u32, i i32, f f32, b bool (1 byte), q u64, r resource,
# d data buffer, t text, x result-record index.
LAYOUT = {
    1: ("ActiveTexture", "u"),
    2: ("Allocate", "r"),
    3: ("AttachShader", "rr"),
    4: ("AttachShaders", "rrrrrr"),
    5: ("BindAttribLocation", "rutu"),
    6: ("BindBuffer", "ur"),
    7: ("BindBufferRange", "uurqq"),
    8: ("BindFramebuffer", "ur"),
    9: ("BindRenderbuffer", "r"),
    10: ("BindTexture", "r"),
    11: ("BindVertexArray", "r"),
    12: ("BlendFunc", "uu"),
    13: ("BlendMode", "u"),
    14: ("BufferData", "rqdqu"),
    15: ("BufferSubData", "rqqdq"),
    17: ("CheckFramebufferStatus", "r"),
    18: ("Clear", "u"),
    19: ("ClearColor", "ffff"),
    20: ("Color", "ffff"),
    21: ("ColorMask", "bbbb"),
    22: ("Comment", "t"),
    23: ("CompileShader", "rb"),
    24: ("CompressedTexImage2D", "iuiiid"),
    25: ("CullFace", "u"),
    26: ("Delete", "r"),
    27: ("DepthFunc", "u"),
    28: ("DepthMask", "u"),
    29: ("Disable", "u"),
    30: ("DisableClientState", "u"),
    31: ("DisableVertexAttribArray", "u"),
    32: ("DrawArrays", "uii"),
    33: ("DrawBuffers", None),
    34: ("DrawElements", "uiudq"),
    35: ("Enable", "u"),
    36: ("EnableClientState", "u"),
    37: ("EnableVertexAttribArray", "u"),
    38: ("Event", "ux"),
    39: ("Flush", "b"),
    40: ("FramebufferRenderbuffer", "rur"),
    41: ("FramebufferTexture2D", "ruri"),
    42: ("GetCurrentFramebufferTo", "r"),
    43: ("GetUniformBlockIndex", "rtx"),
    44: ("GetUniformLocation", "rtx"),
    45: ("DebugLabel", "t"),
    46: ("LineWidth", "f"),
    47: ("LinkProgram", "rb"),
    50: ("AllocateTexture", "rduu"),
    51: ("ReadPixels", "iiiiuuux"),
    52: ("RenderbufferStorage", "uii"),
    53: ("ResetState", ""),
    54: ("Scissor", "iiii"),
    55: ("ShaderSource", "rt"),
    56: ("StencilMask", "u"),
    57: ("StencilFunc", "uiu"),
    58: ("StencilOp", "uuu"),
    59: ("TexEnvi", "ui"),
    60: ("TexImage2D", "iuiiuud"),
    61: ("TexParameteri", "uu"),
    62: ("TexSubImage2D", "iiiiiuud"),
    63: ("UniformBlockBinding", "ruu"),
    64: ("UniformFloat", None),
    65: ("UniformInt", None),
    66: ("UseProgram", "r"),
    67: ("VertexAttribPointer", "uiubidq"),
    68: ("Viewport", "iiii"),
}


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.names = {"r": {}, "d": {}}

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise ValueError("stream ends inside a command at byte %d" % self.pos)
        (value,) = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return value

    def address(self, kind):
        value = self.take("<Q")
        if value == 0:
            return "null"
        table = self.names[kind]
        if value not in table:
            table[value] = len(table)
        return ("R%d" if kind == "r" else "D%d") % table[value]

    def arg(self, kind):
        if kind == "u":
            return "0x%X" % self.take("<I") if self.peek_u32() >= 0x70000000 else str(self.take("<I"))
        if kind == "i":
            return str(self.take("<i"))
        if kind == "f":
            return "%g" % self.take("<f")
        if kind == "b":
            return str(self.take("<B"))
        if kind == "q":
            return str(self.take("<Q"))
        if kind in "rd":
            return self.address(kind)
        if kind == "t":
            length = self.take("<Q")
            text = self.data[self.pos:self.pos + length]
            if len(text) != length:
                raise ValueError("text runs past the end")
            self.pos += length
            return '"%s"' % text.decode("latin-1")
        if kind == "x":
            return "#%d" % self.take("<I")
        raise ValueError(kind)

    def peek_u32(self):
        if self.pos + 4 > len(self.data):
            return 0
        return struct.unpack_from("<I", self.data, self.pos)[0]


def decode(data):
    r = Reader(data)
    lines = []
    while r.pos < len(data):
        code = r.take("<I")
        if code not in LAYOUT:
            raise ValueError("unknown command code %d at byte %d" % (code, r.pos - 4))
        name, kinds = LAYOUT[code]
        args = []
        if code == 33:
            args.append(r.arg("r"))
            count = r.take("<I")
            args.append(str(count))
            args += [r.arg("u") for _ in range(count)]
        elif code in (64, 65):
            location, index, width, count = (r.take("<i"), r.take("<i"), r.take("<I"), r.take("<i"))
            args += [str(location), str(index), str(width), str(count)]
            kind = "f" if code == 64 else "i"
            args += [r.arg(kind) for _ in range(width * max(count, 0))]
        else:
            args += [r.arg(k) for k in kinds]
        lines.append(" ".join([name] + args))
    return lines


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        for line in decode(f.read()):
            print(line)

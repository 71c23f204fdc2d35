#!/usr/bin/python3
"""Writes the seed corpus of the HLSL fuzz target into corpus/hlsl/ beside
this script: the first byte picks the stage (bit 0: pixel, else vertex),
the rest is the source. The seeds are the Direct3D 10 device's own
built-in programs (read from src/jb-gfx/JBGfxDX10ShaderSources.cpp), and a
few sources of this script's own for what those leave out: constant
buffers in registers and without, textures and samplers, several outputs.

Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import ast
import os
import re

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "..", "..")
out = os.path.join(here, "corpus", "hlsl")
os.makedirs(out, exist_ok=True)


def write(name, stage, text):
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([stage]) + text.encode())


# Each built-in: const char* const kVertexN / kPixelN = "..." "...";
source = open(os.path.join(root, "src", "jb-gfx", "JBGfxDX10ShaderSources.cpp")).read()
for name, body in re.findall(r"const char\* const (k(?:Vertex|Pixel)\d+) =((?:\s*\"(?:[^\"\\]|\\.)*\")+);", source):
    text = "".join(ast.literal_eval(s) for s in re.findall(r"\"(?:[^\"\\]|\\.)*\"", body))
    write(name, 1 if name.startswith("kPixel") else 0, text)

write("own-cbuffers", 0, """
cbuffer Plain { float4 tint; };
cbuffer Placed : register(b3) { row_major float4x4 world; float2 scroll; };
struct VSIn { float4 p : POSITION; float3 n : NORMAL; float2 uv : TEXCOORD0; };
struct VSOut { float4 c : TEXCOORD0; float2 uv : TEXCOORD1; float4 pos : SV_Position; };
VSOut main(VSIn i) { VSOut o; o.pos = mul(i.p, world); o.uv = i.uv + scroll; o.c = tint * float4(i.n, 1); return o; }
""")
write("own-textures", 1, """
Texture2D base : register(t0); Texture2D mask : register(t1); SamplerState s : register(s0);
cbuffer Fade : register(b2) { float amount; };
struct PSIn { float4 c : TEXCOORD0; float2 uv : TEXCOORD1; };
float4 main(PSIn i) : SV_Target { float4 a = base.Sample(s, i.uv); return lerp(a, i.c, mask.Sample(s, i.uv).r * amount); }
""")
write("own-error", 0, "float4 main() : SV_Position { return undeclared; }")

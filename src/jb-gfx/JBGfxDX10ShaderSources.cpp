// The built-in programs of the Direct3D 10 device, in HLSL (entry point
// "main"; vertex inputs POSITION, TEXCOORD0 and COLOR0 unless a program has
// fewer; varyings as TEXCOORD semantics, the position as SV_Position).
// Nothing but these texts here: the build's compile-ahead tool is built
// from this file alone.
#include "jb-gfx/JBGfxDX10ShaderSources.h"

#include <cstring>

namespace {

// Used by kinds 0 and 3. The position goes through untransformed, so vertices must already be in
// clip space. The colour travels as TEXCOORD0 and the coordinates as TEXCOORD1, and the pixel
// programs paired with it must declare the same semantics.
const char* const kVertex0 =
    "struct VSInput { float4 position:POSITION; float2 uv:TEXCOORD0; float4 color:COLOR0; }; struct PSInput { "
    "float4 colorVarying:TEXCOORD0; float2 uvVarying:TEXCOORD1; float4 gl_Position:SV_Position; }; PSInput main ( "
    "VSInput input ) { PSInput output; output.gl_Position = input.position; output.uvVarying = input.uv; "
    "output.colorVarying = input.color; return output; }";
// As kVertex0, with x and y rounded to the nearest multiple of 1/xSnap and 1/ySnap. With xSnap
// 100, x = 0.126 gives floor(12.6 + 0.5) = 13, so 0.13. Both factors must be non-zero, since they
// also divide. They are read from constant buffer register 1, so the caller binds them at index 1.
const char* const kVertex1 =
    "struct VSInput { float4 position:POSITION; float2 uv:TEXCOORD0; float4 color:COLOR0; }; cbuffer Snap : "
    "register(b1) { float xSnap; float ySnap; }; struct PSInput { float4 colorVarying:TEXCOORD0; float2 "
    "uvVarying:TEXCOORD1; float4 gl_Position:SV_Position; }; PSInput main ( VSInput input ) { PSInput output; "
    "output.gl_Position.x = floor ( input.position.x * xSnap + 0.5 ) / xSnap; output.gl_Position.y = floor ( "
    "input.position.y * ySnap + 0.5 ) / ySnap; output.gl_Position.z = input.position.z; output.gl_Position.w = "
    "input.position.w; output.uvVarying = input.uv; output.colorVarying = input.color; return output; }";
// Has no colour input or output, so it pairs with kPixel2, which reads TEXCOORD1 alone. A pixel
// program reading TEXCOORD0 would find nothing written there.
const char* const kVertex2 =
    "struct VSInput { float4 position:POSITION; float2 uv:TEXCOORD0; }; struct PSInput { float2 "
    "uvVarying:TEXCOORD1; float4 gl_Position:SV_Position; }; PSInput main ( VSInput input ) { PSInput output; "
    "output.gl_Position = input.position; output.uvVarying = input.uv; return output; }";
// The untextured counterpart of kVertex0: it writes no TEXCOORD1, so its pixel program may read
// the colour alone.
const char* const kVertex5 =
    "struct VSInput { float4 position:POSITION; float4 color:COLOR0; }; struct PSInput { float4 "
    "colorVarying:TEXCOORD0; float4 gl_Position:SV_Position; }; PSInput main ( VSInput input ) { PSInput output; "
    "output.gl_Position = input.position; output.colorVarying = input.color; return output; }";
// The position is multiplied as a row vector, so a translation sits in the matrix's fourth row. In
// the buffer at register 1 the matrix takes bytes 0 to 63 and ucolor bytes 64 to 79; whoever fills
// the buffer must keep that layout.
const char* const kVertex6 =
    "struct VSInput { float4 position:POSITION; float4 color:COLOR0; }; cbuffer Main:register(b1) { row_major "
    "float4x4 transform; float4 ucolor; }; struct PSInput { float4 colorVarying:TEXCOORD0; float4 "
    "gl_Position:SV_Position; }; PSInput main ( VSInput input ) { PSInput output; output.gl_Position = mul( "
    "input.position, transform ); output.colorVarying = input.color * ucolor; return output; }";
// The mesh program: as kind 6, with the texture coordinates passed on for
// the sample the pixel shader multiplies in (as on the OpenGL backends).
const char* const kVertex7 =
    "struct VSInput { float4 position:POSITION; float2 uv:TEXCOORD0; float4 color:COLOR0; }; cbuffer "
    "Main:register(b1) { row_major float4x4 transform; float4 ucolor; }; struct PSInput { float4 "
    "colorVarying:TEXCOORD0; float2 uvVarying:TEXCOORD1; float4 gl_Position:SV_Position; }; PSInput main ( VSInput "
    "input ) { PSInput output; output.gl_Position = mul( input.position, transform ); output.uvVarying = input.uv; "
    "output.colorVarying = input.color * ucolor; return output; }";
// Shared by kinds 0, 1 and 7, whose vertex programs write both varyings. The texel is multiplied
// by the colour, so white vertices show the texture unchanged.
const char* const kPixel0 =
    "Texture2D<float4> tex : register(t0); SamplerState ss : register(s0); struct PSInput { float4 "
    "colorVarying:TEXCOORD0; float2 uvVarying:TEXCOORD1; }; float4 main ( PSInput input ) : SV_Target { return "
    "tex.Sample ( ss, input.uvVarying ) * input.colorVarying; }";
// Declares TEXCOORD1 alone, to match the one varying that kVertex2 writes beside the position.
const char* const kPixel2 =
    "Texture2D<float4> tex : register(t0); SamplerState ss : register(s0); struct PSInput { float2 "
    "uvVarying:TEXCOORD1; }; float4 main ( PSInput input ) : SV_Target { return tex.Sample ( ss, input.uvVarying "
    "); }";
// Glyph pages keep coverage in alpha, as the OpenGL backends read it.
const char* const kPixel3 =
    "Texture2D<float4> tex : register(t0); SamplerState ss : register(s0); struct PSInput { float4 "
    "colorVarying:TEXCOORD0; float2 uvVarying:TEXCOORD1; }; float4 main ( PSInput input ) : SV_Target { return "
    "tex.Sample ( ss, input.uvVarying ).w * input.colorVarying; }";
// Shared by kinds 5 and 6. It uses no texture or sampler, so whatever is bound to unit 0 has no
// effect on it.
const char* const kPixel5 =
    "struct PSInput { float4 colorVarying:TEXCOORD0; }; float4 main ( PSInput input ) : SV_Target { return "
    "input.colorVarying; }";

// The rectangle clear's program: a full-target triangle in the box's
// scissor, coloured per vertex.
const char* const kRectClearVertex =
    "struct VSInput { float4 position:POSITION; float4 color:COLOR0; }; struct PSInput { float4 "
    "colorVarying:TEXCOORD0; float4 position:SV_Position; }; PSInput main ( VSInput input ) { PSInput output; "
    "output.position = input.position; output.colorVarying = input.color; return output; }";
// The same text as kPixel5, character for character, so JBGfxDX10AllBuiltinSources lists it once.
const char* const kRectClearPixel =
    "struct PSInput { float4 colorVarying:TEXCOORD0; }; float4 main ( PSInput input ) : SV_Target { return "
    "input.colorVarying; }";

}  // namespace

// Kinds 1 and 4 are kinds 0 and 3 with the snapping vertex program. Both outputs are set for any
// kind, and they point at static texts, so the caller neither frees nor copies them to keep them.
void JBGfxDX10BuiltinSources(uint32_t kind, const char*& vertex, const char*& pixel) {
    const char* v = "";
    const char* f = "";
    switch (kind) {
        case 0: v = kVertex0, f = kPixel0; break;
        case 1: v = kVertex1, f = kPixel0; break;
        case 2: v = kVertex2, f = kPixel2; break;
        case 3: v = kVertex0, f = kPixel3; break;
        case 4: v = kVertex1, f = kPixel3; break;
        case 5: v = kVertex5, f = kPixel5; break;
        case 6: v = kVertex6, f = kPixel5; break;
        case 7: v = kVertex7, f = kPixel0; break;
        default: break;
    }
    vertex = v;
    pixel = f;
}

const char* JBGfxDX10RectClearSource(bool vertex) { return vertex ? kRectClearVertex : kRectClearPixel; }

// Walks the kinds in order, then the rectangle clear. The 18 texts come down to 11 rows: seven
// vertex sources, as kinds 3 and 4 reuse those of 0 and 1, and four pixel sources.
std::vector<JBGfxDX10ShaderSource> JBGfxDX10AllBuiltinSources() {
    std::vector<JBGfxDX10ShaderSource> all;
    // Texts are compared by content, not by address, and within one stage. The same text used for
    // both stages would stay as two rows, since it compiles to different code for each.
    auto add = [&all](const char* text, bool vertex) {
        if (!*text) return;
        for (const JBGfxDX10ShaderSource& s : all)
            if (s.vertex == vertex && std::strcmp(s.hlsl, text) == 0) return;
        // The row keeps the pointer alone, which holds for as long as the texts are static.
        all.push_back({text, vertex});
    };
    for (uint32_t kind = 0; kind < JBGFX_DX10_BUILTIN_KINDS; ++kind) {
        const char* v = "";
        const char* f = "";
        JBGfxDX10BuiltinSources(kind, v, f);
        add(v, true);
        add(f, false);
    }
    add(kRectClearVertex, true);
    add(kRectClearPixel, false);
    return all;
}

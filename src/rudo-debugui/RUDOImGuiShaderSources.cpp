// The debug interface's shader texts: plain texts with no other
// dependency, so that the build's compile-ahead tool
// (tools/ui_dx10_ahead.cpp) is built from them alone.
#include "rudo-debugui/RUDOImGuiShaderSources.h"

// The shaders: positions in display pixels through the model-to-world and
// world-to-clip matrices; the atlas sampled and multiplied by the colour.
const char* const kUiGL3Vertex =
    "uniform Main { mat4 mtxModelToWorld; mat4 mtxWorldToClip; }; in vec2 position; in vec2 uv; in vec4 color; "
    "out MEDP vec2 uvVarying; out LOWP vec4 colorVarying; void main () { uvVarying = uv; colorVarying = color; "
    "gl_Position = (mtxWorldToClip * mtxModelToWorld) * vec4(position, 0.0, 1.0); }";
// The varyings are matched to the vertex text by name. MEDP and LOWP are not GLSL words, so they
// have to be defined ahead of this text before it compiles.
const char* const kUiGL3Fragment =
    "in MEDP vec2 uvVarying; in LOWP vec4 colorVarying; uniform sampler2D sampler; out vec4 FragColor; "
    "void main () { FragColor = texture(sampler, uvVarying) * colorVarying; }";
// Each matrix takes four registers, so the second starts at c4. Vectors stand on the left here and
// the matrices are row_major, the mirror of the GL texts, so the same 16 floats in memory give the
// same transform in both.
const char* const kUiDX10Vertex =
    "cbuffer Main : register(b1) { row_major float4x4 mtxModelToWorld : packoffset(c0); row_major float4x4 "
    "mtxWorldToClip : packoffset(c4); }; struct VSInput { float4 position:POSITION; float2 uv:TEXCOORD0; float4 "
    "color:COLOR0; }; struct PSInput { float4 colorVarying:TEXCOORD0; float2 uvVarying:TEXCOORD1; float4 "
    "gl_Position:SV_Position; }; PSInput main ( VSInput input ) { PSInput output; output.gl_Position = mul( "
    "float4(input.position.xy, 0.0, 1.0), mul(mtxModelToWorld, mtxWorldToClip) ); output.uvVarying = input.uv; "
    "output.colorVarying = input.color; return output; }";
// The inputs keep the semantics and the order of the vertex output, colour then uv. SV_Position
// comes last there, so it can be left out here without shifting the others.
const char* const kUiDX10Pixel =
    "Texture2D<float4> tex : register(t0); SamplerState ss : register(s0); struct PSInput { float4 "
    "colorVarying:TEXCOORD0; float2 uvVarying:TEXCOORD1; }; float4 main ( PSInput input ) : SV_Target { return "
    "tex.Sample ( ss, input.uvVarying ) * input.colorVarying; }";
// The older GLSL form, with attributes, varyings and two loose uniforms where the GL3 text has a
// block; the arithmetic is the same.
const char* const kUiPlainVertex =
    "uniform mat4 mtxModelToWorld; uniform mat4 mtxWorldToClip; attribute vec2 position; attribute vec2 uv; "
    "attribute vec4 color; varying MEDP vec2 uvVarying; varying LOWP vec4 colorVarying; void main () { uvVarying = "
    "uv; colorVarying = color; gl_Position = (mtxWorldToClip * mtxModelToWorld) * vec4(position, 0.0, 1.0); }";
// Without a declared output, the result goes to the built-in gl_FragColor.
const char* const kUiPlainFragment =
    "varying MEDP vec2 uvVarying; varying LOWP vec4 colorVarying; uniform sampler2D sampler; void main () { "
    "gl_FragColor = texture2D(sampler, uvVarying) * colorVarying; }";

// The flag is true for the vertex text and false for the pixel text.
std::vector<JBGfxDX10ShaderSource> RUDOImGuiDX10Sources() { return {{kUiDX10Vertex, true}, {kUiDX10Pixel, false}}; }

// The HLSL of the Direct3D 10 device's built-in programs: the program kinds
// the renderer asks for (GetBuiltinShaderSource) and the rectangle clear's.
// Plain texts with no other dependency, so that the build's compile-ahead
// tool (tools/dx10_compile_ahead.cpp) is built from them alone.
#pragma once

#include <cstdint>
#include <vector>

// The program kinds 0..7.
constexpr uint32_t JBGFX_DX10_BUILTIN_KINDS = 8;

// The vertex and pixel source of a program kind; empty texts for a kind
// past the last.
void JBGfxDX10BuiltinSources(uint32_t kind, const char*& vertex, const char*& pixel);

// The rectangle clear's vertex or pixel source.
const char* JBGfxDX10RectClearSource(bool vertex);

struct JBGfxDX10ShaderSource {
    const char* hlsl;
    bool vertex;
};

// Every distinct built-in source once per stage: the kinds' and the
// rectangle clear's.
std::vector<JBGfxDX10ShaderSource> JBGfxDX10AllBuiltinSources();

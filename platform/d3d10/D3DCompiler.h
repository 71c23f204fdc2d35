// The HLSL compiler entry point of our Direct3D 10 layer.
//
// D3DCompile compiles Shader Model 4 HLSL ("vs_4_0" or "ps_4_0") to
// SPIR-V with glslang's HLSL front end and the SPIR-V to GLSL 3.30 with
// SPIRV-Cross. The compiled code is that GLSL text, followed by binding
// lines the OpenGL device applies after linking (GLSL 3.30 cannot state
// bindings itself):
//   //@block <name> <binding>     constant buffer in register b<binding>
//   //@sampler <name> <unit>      texture in register t<unit>
//   //@input <name> <semantic>    vertex input and its semantic
// Varyings are named by location (vary<N>) so a vertex and a pixel shader
// compiled apart still meet at link time.
//
// On failure the result is E_FAIL, no code, and the error blob holds the
// compiler's messages.
#pragma once

#include "d3d10/D3D10.h"

struct D3D_SHADER_MACRO {
    LPCSTR Name;
    LPCSTR Definition;
};
class ID3DInclude;

HRESULT D3DCompile(const void* source, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                   ID3DInclude* include, LPCSTR entryPoint, LPCSTR target, UINT flags1, UINT flags2, ID3DBlob** code,
                   ID3DBlob** errors);

// A blob over a copy of the bytes (count 1 for the caller).
ID3DBlob* D3D10MakeBlob(const void* data, SIZE_T size);

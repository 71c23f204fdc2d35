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
//   //@output <name> <semantic>   vertex output (a varying) and its semantic
//   //@varying <name> <semantic>  pixel input (a varying) and its semantic
// Varyings are named by semantic (vary_<SEMANTIC>) so a vertex and a pixel
// shader compiled apart meet by semantic at link time, as on Direct3D. A
// vertex shader scales clip-space y by the uniform D3D10_GL_FLIP_UNIFORM
// (1 unless the device sets it), which the device uses to keep Direct3D's
// row order in render targets.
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

// Starts the compiler's set-up at once, in a process of its own that later
// compiles run through (D3DCompileServer.h): called early in a start-up,
// before the window, so that the set-up runs beside the rest of it. The
// sources named (null-ended lists, either may be null), which the game is
// known to compile soon, are compiled there at once and their answers kept
// for when it does. When every source named already has a known answer
// (D3DCompilerKnowAnswer), nothing is started: the set-up waits for the
// first compile that needs the compiler, which most games never make.
void D3DCompilerPrepare(const char* const* vertexSources = nullptr, const char* const* pixelSources = nullptr);

// The code of a source compiled ahead (when the program was built): every
// later compile of that source for that stage answers with this code at
// once, without the compiler. The code must be what D3DCompile gives for the
// source (the GLSL and its binding lines). Kept to the end of the process.
void D3DCompilerKnowAnswer(const char* source, bool vertex, const char* code);

// Whether the source has a code known ahead for the stage.
bool D3DCompilerKnowsAnswer(const char* source, bool vertex);

// The vertex stage's clip-space y factor.
#define D3D10_GL_FLIP_UNIFORM "d3d_target_flip_y"

// Shader reflection: the input and output signatures of compiled code
// (system values, SV_*, are not in them) and the constant buffers it reads,
// each with the register it reads it from. Of the bound resources only the
// constant buffers are listed.
struct D3D10_SHADER_DESC {
    UINT InputParameters = 0;
    UINT OutputParameters = 0;
    UINT ConstantBuffers = 0;
    UINT BoundResources = 0;
};

enum D3D10_SHADER_INPUT_TYPE {
    D3D10_SIT_CBUFFER = 0,
    D3D10_SIT_TBUFFER = 1,
    D3D10_SIT_TEXTURE = 2,
    D3D10_SIT_SAMPLER = 3,
};

struct D3D10_SHADER_INPUT_BIND_DESC {
    LPCSTR Name = nullptr;
    D3D10_SHADER_INPUT_TYPE Type = D3D10_SIT_CBUFFER;
    UINT BindPoint = 0;  // the register: b<BindPoint> for a constant buffer
    UINT BindCount = 0;
};

struct D3D10_SIGNATURE_PARAMETER_DESC {
    LPCSTR SemanticName = nullptr;
    UINT SemanticIndex = 0;
    UINT Register = 0;
};

class ID3D10ShaderReflection : public IUnknown {
public:
    virtual HRESULT GetDesc(D3D10_SHADER_DESC* desc) = 0;
    virtual HRESULT GetInputParameterDesc(UINT index, D3D10_SIGNATURE_PARAMETER_DESC* desc) = 0;
    virtual HRESULT GetOutputParameterDesc(UINT index, D3D10_SIGNATURE_PARAMETER_DESC* desc) = 0;
    virtual HRESULT GetResourceBindingDesc(UINT index, D3D10_SHADER_INPUT_BIND_DESC* desc) = 0;
};

HRESULT D3D10ReflectShader(const void* code, SIZE_T length, ID3D10ShaderReflection** reflector);

// A blob over a copy of the bytes (count 1 for the caller).
ID3DBlob* D3D10MakeBlob(const void* data, SIZE_T size);

// Shader sources of any text through the Direct3D 10 layer's HLSL path, as
// the backend compiles a game's shader at link time: the first byte picks
// the stage (vertex or pixel), the rest is the source, compiled with
// D3DCompile ("main", Shader Model 4), and the compiled code's signatures
// and constant buffers read back through the layer's reflection.
#include <cstdint>
#include <string>

#include "d3d10/D3DCompiler.h"

namespace {

void Release(IUnknown* p) {
    if (p) p->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char* profile = (data[0] & 1) ? "ps_4_0" : "vs_4_0";
    const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    D3DCompile(source.data(), source.size(), nullptr, nullptr, nullptr, "main", profile, 0, 0, &code, &errors);
    if (errors) (void)std::string(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    if (code) {
        ID3D10ShaderReflection* reflection = nullptr;
        if (SUCCEEDED(D3D10ReflectShader(code->GetBufferPointer(), code->GetBufferSize(), &reflection))) {
            D3D10_SHADER_DESC desc;
            reflection->GetDesc(&desc);
            for (UINT i = 0; i <= desc.InputParameters; ++i) {
                D3D10_SIGNATURE_PARAMETER_DESC p;
                reflection->GetInputParameterDesc(i, &p);
            }
            for (UINT i = 0; i <= desc.OutputParameters; ++i) {
                D3D10_SIGNATURE_PARAMETER_DESC p;
                reflection->GetOutputParameterDesc(i, &p);
            }
            for (UINT i = 0; i <= desc.BoundResources; ++i) {
                D3D10_SHADER_INPUT_BIND_DESC b;
                reflection->GetResourceBindingDesc(i, &b);
            }
        }
        Release(reflection);
    }
    Release(code);
    Release(errors);
    return 0;
}

// Shader reflection over the compiler's code: the signatures and the
// constant buffers' registers are read from the lines the compiler writes
// after the GLSL text (D3DCompiler.h).
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "d3d10/D3DCompiler.h"

namespace {

struct SignatureEntry {
    std::string name;  // upper case, without the index
    UINT index = 0;
};

struct ConstantBufferEntry {
    std::string name;
    UINT reg = 0;
};

class Reflection : public ID3D10ShaderReflection {
public:
    HRESULT GetDesc(D3D10_SHADER_DESC* desc) override {
        if (!desc) return E_INVALIDARG;
        desc->InputParameters = static_cast<UINT>(inputs.size());
        desc->OutputParameters = static_cast<UINT>(outputs.size());
        desc->ConstantBuffers = static_cast<UINT>(constantBuffers.size());
        desc->BoundResources = desc->ConstantBuffers;
        return S_OK;
    }
    HRESULT GetInputParameterDesc(UINT index, D3D10_SIGNATURE_PARAMETER_DESC* desc) override {
        return Describe(inputs, index, desc);
    }
    HRESULT GetOutputParameterDesc(UINT index, D3D10_SIGNATURE_PARAMETER_DESC* desc) override {
        return Describe(outputs, index, desc);
    }
    HRESULT GetResourceBindingDesc(UINT index, D3D10_SHADER_INPUT_BIND_DESC* desc) override {
        if (!desc || index >= constantBuffers.size()) return E_INVALIDARG;
        desc->Name = constantBuffers[index].name.c_str();
        desc->Type = D3D10_SIT_CBUFFER;
        desc->BindPoint = constantBuffers[index].reg;
        desc->BindCount = 1;
        return S_OK;
    }

    std::vector<SignatureEntry> inputs, outputs;
    std::vector<ConstantBufferEntry> constantBuffers;

private:
    static HRESULT Describe(const std::vector<SignatureEntry>& list, UINT index, D3D10_SIGNATURE_PARAMETER_DESC* desc) {
        if (!desc || index >= list.size()) return E_INVALIDARG;
        desc->SemanticName = list[index].name.c_str();
        desc->SemanticIndex = list[index].index;
        desc->Register = index;
        return S_OK;
    }
};

// "TEXCOORD1" → TEXCOORD, 1 (upper case).
SignatureEntry Split(const std::string& semantic) {
    size_t end = semantic.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(semantic[end - 1]))) --end;
    SignatureEntry e;
    for (size_t i = 0; i < end; ++i) e.name += static_cast<char>(std::toupper(static_cast<unsigned char>(semantic[i])));
    if (end < semantic.size()) e.index = static_cast<UINT>(std::stoul(semantic.substr(end)));
    return e;
}

}  // namespace

HRESULT D3D10ReflectShader(const void* code, SIZE_T length, ID3D10ShaderReflection** reflector) {
    if (!code || !reflector) return E_INVALIDARG;
    *reflector = nullptr;
    auto* r = new Reflection();
    std::istringstream lines(std::string(static_cast<const char*>(code), strnlen(static_cast<const char*>(code), length)));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag, name, semantic;
        words >> tag >> name >> semantic;
        if (tag == "//@block" && !semantic.empty() && std::isdigit(static_cast<unsigned char>(semantic[0]))) {
            r->constantBuffers.push_back({name, static_cast<UINT>(std::stoul(semantic))});
            continue;
        }
        if (semantic.empty() || semantic == "NONE") continue;
        if (tag == "//@input" || tag == "//@varying") r->inputs.push_back(Split(semantic));
        if (tag == "//@output") r->outputs.push_back(Split(semantic));
    }
    *reflector = r;
    return S_OK;
}

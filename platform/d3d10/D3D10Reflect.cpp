// Shader reflection over the compiler's code: the signatures and the
// constant buffers' registers are read from the lines the compiler writes
// after the GLSL text (D3DCompiler.h).
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "d3d10/D3DCodeNumbers.h"
#include "d3d10/D3DCompiler.h"

namespace {

// Turns the tagged lines of a compiled shader into an object that answers reflection queries.
// D3D10ReflectShader walks the code line by line and fills three lists, and the getters then only
// index into them, so nothing is parsed after creation. List order is the order of the trailer's
// lines, and the getters' index counts in it.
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
        // Constant buffers are the only bindings listed: "//@sampler" lines are not read, so
        // textures and samplers don't count here.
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
        // The name points into this object's own string, so it holds only while the reflection
        // lives and its lists stay unchanged.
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
        // The register is the entry's place in its list, not a number read from the code.
        desc->Register = index;
        return S_OK;
    }
};

// "TEXCOORD1" → TEXCOORD, 1 (upper case); false when the index does not fit.
bool Split(const std::string& semantic, SignatureEntry& e) {
    size_t end = semantic.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(semantic[end - 1]))) --end;
    // Appends to the name, so the entry passed in must be fresh.
    for (size_t i = 0; i < end; ++i) e.name += static_cast<char>(std::toupper(static_cast<unsigned char>(semantic[i])));
    // Without trailing digits ("COLOR") the index keeps its 0; the number reader isn't asked, as
    // it refuses an empty string.
    return end == semantic.size() || D3DReadCodeNumber(semantic.substr(end), e.index);
}

}  // namespace

HRESULT D3D10ReflectShader(const void* code, SIZE_T length, ID3D10ShaderReflection** reflector) {
    if (!code || !reflector) return E_INVALIDARG;
    *reflector = nullptr;
    auto* r = new Reflection();
    // D3DCompile's blob counts its closing zero in the length; strnlen drops it, and stops at
    // length when there is none.
    std::istringstream lines(
        std::string(static_cast<const char*>(code), strnlen(static_cast<const char*>(code), length)));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag, name, semantic;
        words >> tag >> name >> semantic;
        bool read = true;
        // A block's third word is its binding: "//@block Globals 2" gives Globals, register 2.
        // 4294967296 passes the digit test but not the 32-bit read, and refuses the whole code.
        if (tag == "//@block" && !semantic.empty() && std::isdigit(static_cast<unsigned char>(semantic[0]))) {
            ConstantBufferEntry block{name, 0};
            read = D3DReadCodeNumber(semantic, block.reg);
            if (read) r->constantBuffers.push_back(block);
        } else if (!semantic.empty() && semantic != "NONE" &&
                   (tag == "//@input" || tag == "//@varying" || tag == "//@output")) {
            SignatureEntry entry;
            read = Split(semantic, entry);
            // Vertex inputs ("//@input") and pixel inputs ("//@varying") share one list, since a
            // compile writes only one of the two kinds.
            if (read) (tag == "//@output" ? r->outputs : r->inputs).push_back(entry);
        }
        // A number the layer cannot hold: the code is not one it can reflect.
        if (!read) {
            // The partly filled object is dropped, and the caller's pointer stays null.
            r->Release();
            return E_INVALIDARG;
        }
    }
    *reflector = r;
    return S_OK;
}

// The Direct3D 10 device over OpenGL 3.3.
//
// Sections: objects; the translation tables; the device (creation, data,
// pipeline, draws); the swap chain; creation (the layer's own and the
// platform's entry point).
#include "d3d10/D3D10GLDevice.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "d3d10/D3DCodeNumbers.h"

namespace {

// ---------------------------------------------------------------------------
// Objects

class GLTexture;

// The device keeps plain pointers to what is bound, and derives frame
// buffers and linked programs keyed by the addresses of textures and
// shaders: each object tells the device when it goes, so that nothing
// bound or derived outlives it (and a new object at the same address finds
// nothing stale).
class GLDerivedCache {
public:
    // Called from the texture's destructor before its OpenGL name is deleted: the name is still
    // needed to find the units that held it.
    virtual void ForgetTexture(GLTexture* texture) = 0;
    virtual void ForgetShader(const void* shader) = 0;
    // For buffers, samplers and input layouts. The pointer is compared as an address and not
    // followed, so one method serves all three types.
    virtual void ForgetBound(const void* object) = 0;

protected:
    // Protected and not virtual: a device is deleted by its Release, not through this interface.
    ~GLDerivedCache() = default;
};

class GLBuffer : public ID3D10Buffer {
public:
    // A dynamic constant buffer keeps a copy of its bytes, handed out by Map
    // and sent whole at Unmap (a discard there keeps what was not written,
    // which partial uniform writes rely on). A dynamic vertex or index
    // buffer is mapped in the driver: a discard gives it new storage while
    // earlier draws still read the old, a write without overwrite goes in
    // place unsynchronised, the caller promising not to touch what a
    // queued draw reads. Either way no rewrite of a static buffer, which
    // the driver validates and warns about at every write.
    GLBuffer(const D3D10_BUFFER_DESC& d, GLDerivedCache* owner)
        : desc(d),
          mappedInDriver(d.Usage == D3D10_USAGE_DYNAMIC &&
                         (d.BindFlags & (D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_INDEX_BUFFER)) != 0),
          shadow(d.Usage == D3D10_USAGE_DYNAMIC && !mappedInDriver ? d.ByteWidth : 0),
          cache(owner) {
        glGenBuffers(1, &name);
        // The class works through GL_COPY_WRITE_BUFFER because no draw reads that binding point.
        // Binding to GL_ELEMENT_ARRAY_BUFFER instead would change the index buffer recorded in the
        // bound vertex array without mSent knowing.
        glBindBuffer(GL_COPY_WRITE_BUFFER, name);
        // Storage of the full size has to exist before glMapBufferRange or glBufferSubData can
        // address a range of it.
        glBufferData(GL_COPY_WRITE_BUFFER, d.ByteWidth, nullptr,
                     d.Usage == D3D10_USAGE_DYNAMIC ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    ~GLBuffer() override {
        cache->ForgetBound(this);
        glDeleteBuffers(1, &name);
    }
    HRESULT Map(D3D10_MAP type, UINT, void** data) override {
        if (desc.Usage != D3D10_USAGE_DYNAMIC || !data) return E_FAIL;
        // The copy was sized in the constructor and is not resized afterwards, so this pointer
        // stays the same for the buffer's life. What the last Map wrote is still there.
        if (!mappedInDriver) {
            *data = shadow.data();
            return S_OK;
        }
        if (type != D3D10_MAP_WRITE_DISCARD && type != D3D10_MAP_WRITE_NO_OVERWRITE) return E_FAIL;
        glBindBuffer(GL_COPY_WRITE_BUFFER, name);
        // Discard lets the driver drop the old contents and return fresh storage without waiting.
        // The unsynchronised flag skips the wait too but keeps the contents, so bytes written for
        // earlier draws survive.
        GLbitfield access = GL_MAP_WRITE_BIT | (type == D3D10_MAP_WRITE_DISCARD ? GL_MAP_INVALIDATE_BUFFER_BIT
                                                                                : GL_MAP_UNSYNCHRONIZED_BIT);
        *data = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, desc.ByteWidth, access);
        // Remembered so that Unmap after a failed Map does not unmap a buffer that is not mapped,
        // which OpenGL reports as an error.
        mapped = *data != nullptr;
        return mapped ? S_OK : E_FAIL;
    }
    void Unmap() override {
        glBindBuffer(GL_COPY_WRITE_BUFFER, name);
        if (!mappedInDriver) {
            // Respecifying the whole store, and not updating it in place, lets draws already
            // queued keep the old bytes while later ones see the new.
            glBufferData(GL_COPY_WRITE_BUFFER, shadow.size(), shadow.data(), GL_DYNAMIC_DRAW);
        } else if (mapped) {
            glUnmapBuffer(GL_COPY_WRITE_BUFFER);
            mapped = false;
        }
    }
    void GetDesc(D3D10_BUFFER_DESC* d) override { *d = desc; }
    D3D10_BUFFER_DESC desc;
    // Decided once from the usage and bind flags. A dynamic buffer with a vertex or index bit is
    // mapped in the driver even if it has the constant bit as well, and its shadow stays empty.
    bool mappedInDriver;
    bool mapped = false;
    std::vector<uint8_t> shadow;  // what Map hands out (constant buffers)
    GLDerivedCache* cache;
    GLuint name = 0;
};

// One class for three kinds of texture: the back buffer has neither a name nor bytes, a staging
// texture has bytes in cpu and no name, and the others have an OpenGL name. Methods tell them
// apart by isBackBuffer, an empty cpu or a zero name.
class GLTexture : public ID3D10Texture2D {
public:
    // backBuffer: stands for the window's default frame buffer.
    GLTexture(const D3D10_TEXTURE2D_DESC& d, bool backBuffer, GLDerivedCache* owner)
        : desc(d), isBackBuffer(backBuffer), cache(owner) {
        if (backBuffer) return;
        if (d.Usage == D3D10_USAGE_STAGING) {
            // Four bytes per texel with no padding between rows: 64 by 64 takes 16384 bytes.
            // CopySubresourceRegion and Map compute their offsets from the same layout.
            cpu.resize(static_cast<size_t>(d.Width) * d.Height * 4);
            return;
        }
        // The default, RGBA8, also serves the formats the switch does not name. No data is passed
        // to glTexImage2D below, but format and type must still be a legal match for the internal
        // format.
        GLenum internal = GL_RGBA8, format = GL_RGBA, type = GL_UNSIGNED_BYTE;
        switch (d.Format) {
            case DXGI_FORMAT_R16G16B16A16_FLOAT: internal = GL_RGBA16F, type = GL_HALF_FLOAT; break;
            case DXGI_FORMAT_R32G32B32A32_FLOAT: internal = GL_RGBA32F, type = GL_FLOAT; break;
            case DXGI_FORMAT_D24_UNORM_S8_UINT:
                internal = GL_DEPTH24_STENCIL8, format = GL_DEPTH_STENCIL, type = GL_UNSIGNED_INT_24_8;
                break;
            case DXGI_FORMAT_R8_UNORM: internal = GL_R8, format = GL_RED; break;
            // An integer texture needs the GL_RED_INTEGER transfer format; OpenGL refuses plain
            // GL_RED for it even when no data is given.
            case DXGI_FORMAT_R8_UINT: internal = GL_R8UI, format = GL_RED_INTEGER; break;
            default: break;
        }
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        levels = d.MipLevels ? d.MipLevels : 1;
        // GLSampler always chooses a minifying filter that uses mip levels, and OpenGL then treats
        // a texture as incomplete unless every level up to this maximum exists. The default
        // maximum is far above what is allocated here, so a one-level texture needs it set to 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        for (UINT level = 0; level < levels; ++level) {
            // Shifting can reach 0 on the shorter side before the last level, so 1 is used below:
            // 64 by 16 at level 5 gives 2 and 0, stored as 2 by 1.
            UINT w = d.Width >> level, h = d.Height >> level;
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(internal),
                         static_cast<GLsizei>(w ? w : 1), static_cast<GLsizei>(h ? h : 1), 0, format, type, nullptr);
        }
    }
    ~GLTexture() override {
        // This must come before the delete: ForgetTexture compares the name with those recorded
        // per unit and drops the frame buffers the texture is attached to.
        if (cache) cache->ForgetTexture(this);
        if (name) glDeleteTextures(1, &name);
    }
    // Staging textures are the ones with bytes here, so every other texture fails. The pointer
    // leads straight into cpu, which is why Unmap has nothing to send.
    HRESULT Map(UINT, D3D10_MAP, UINT, D3D10_MAPPED_TEXTURE2D* m) override {
        if (cpu.empty()) return E_FAIL;
        m->pData = cpu.data();
        m->RowPitch = desc.Width * 4;
        return S_OK;
    }
    void Unmap(UINT) override {}
    void GetDesc(D3D10_TEXTURE2D_DESC* d) override { *d = desc; }
    D3D10_TEXTURE2D_DESC desc;
    bool isBackBuffer;
    GLDerivedCache* cache;
    GLuint name = 0;
    UINT levels = 1;
    std::vector<uint8_t> cpu;  // staging textures only
};

// A view is a counted reference to its texture under one of the three view types. The device binds
// the texture and not the view, so releasing a view leaves its texture bound as long as something
// else holds that texture.
template <class Base>
class GLView : public Base {
public:
    explicit GLView(GLTexture* t) : texture(t) { t->AddRef(); }
    ~GLView() override { texture->Release(); }
    void GetResource(ID3D10Resource** out) override {
        texture->AddRef();
        *out = texture;
    }
    GLTexture* texture;
};

// Holds a descriptor and nothing in the driver. The device copies the descriptor when the state is
// set, so a state may be released while it is in use, and this class needs no call into
// GLDerivedCache.
template <class Base, class Desc>
class GLState : public Base {
public:
    explicit GLState(const Desc& d) : desc(d) {}
    void GetDesc(Desc* out) override { *out = desc; }
    Desc desc;
};

class GLSampler : public ID3D10SamplerState {
public:
    GLSampler(const D3D10_SAMPLER_DESC& d, GLDerivedCache* owner) : desc(d), cache(owner) {
        glGenSamplers(1, &name);
        // Taken straight from the bits of the filter value: 0x15 has all three set, 0x14 leaves
        // mipLinear false and so becomes GL_LINEAR_MIPMAP_NEAREST with a linear magnifying filter.
        bool minLinear = d.Filter & 0x10, magLinear = d.Filter & 0x04, mipLinear = d.Filter & 0x01;
        GLenum min = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                               : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
        glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        auto wrap = [](D3D10_TEXTURE_ADDRESS_MODE m) {
            return m == D3D10_TEXTURE_ADDRESS_WRAP ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        };
        glSamplerParameteri(name, GL_TEXTURE_WRAP_S, wrap(d.AddressU));
        glSamplerParameteri(name, GL_TEXTURE_WRAP_T, wrap(d.AddressV));
        glSamplerParameteri(name, GL_TEXTURE_WRAP_R, wrap(d.AddressW));
        glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, d.MinLOD);
        glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, d.MaxLOD);
        glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, d.MipLODBias);
    }
    ~GLSampler() override {
        // This also marks every recorded sampler unknown, which the loop below needs: it unbinds
        // all units, and the next Prepare must bind the remaining samplers again.
        cache->ForgetBound(this);
        // A sampler still bound to a unit outlives its deletion in the driver.
        for (GLuint unit = 0; unit < 16; ++unit) glBindSampler(unit, 0);
        glDeleteSamplers(1, &name);
    }
    void GetDesc(D3D10_SAMPLER_DESC* out) override { *out = desc; }
    D3D10_SAMPLER_DESC desc;
    GLDerivedCache* cache;
    GLuint name = 0;
};

// What the device needs to know about a compiled shader: the text handed to OpenGL, the binding
// number of each uniform block and sampler, and the vertex inputs used to match an input layout.
struct GLSLInfo {
    std::string text;
    std::vector<std::pair<std::string, int>> blocks, samplers;
    // The name has the form attrN, where N is the attribute location; CreateInputLayout reads N
    // back out of it.
    std::vector<std::pair<std::string, std::string>> inputs;  // name, semantic
};

// The compiled code's GLSL text and the lines after it; false when a number
// in them is not one the layer can hold (a game's shader may name a semantic
// index of any length), which the shader and layout makers refuse.
bool Parse(const void* code, SIZE_T length, GLSLInfo& info) {
    // The text ends at the first zero byte or at length, whichever comes first, so code with or
    // without a terminator is read within its bounds.
    info.text.assign(static_cast<const char*>(code), strnlen(static_cast<const char*>(code), length));
    std::istringstream lines(info.text);
    std::string line;
    while (std::getline(lines, line)) {
        // A tagged line holds three words, such as "//@block Name 3". A line without a known tag
        // is skipped, and missing words come out as empty strings.
        std::istringstream words(line);
        std::string tag, name, value;
        words >> tag >> name >> value;
        uint32_t number = 0;
        if (tag == "//@block" || tag == "//@sampler") {
            // The limit is INT32_MAX because the number is stored as an int; a larger one would
            // change its value in the cast below.
            if (!D3DReadCodeNumber(value, number, INT32_MAX)) return false;
            (tag == "//@block" ? info.blocks : info.samplers).emplace_back(name, static_cast<int>(number));
        }
        if (tag == "//@input") {
            // "attrN" and a semantic whose index, if any, fits.
            if (name.compare(0, 4, "attr") != 0 || !D3DReadCodeNumber(name.substr(4), number, INT32_MAX)) return false;
            // Walks back over the trailing digits: for TEXCOORD12 end stops at 8 and "12" is
            // checked. A semantic without digits leaves end at the full size and has nothing to
            // check.
            size_t end = value.size();
            while (end > 0 && isdigit(static_cast<unsigned char>(value[end - 1]))) --end;
            if (end < value.size() && !D3DReadCodeNumber(value.substr(end), number)) return false;
            info.inputs.emplace_back(name, value);
        }
    }
    return true;
}

// The destructor reports to the device so that the programs linked from this shader go with it;
// they are keyed by its address, which a new shader may receive.
class GLVertexShader : public ID3D10VertexShader {
public:
    explicit GLVertexShader(GLDerivedCache* owner) : cache(owner) {}
    ~GLVertexShader() override { cache->ForgetShader(this); }
    GLSLInfo info;
    GLDerivedCache* cache;
};
class GLPixelShader : public ID3D10PixelShader {
public:
    explicit GLPixelShader(GLDerivedCache* owner) : cache(owner) {}
    ~GLPixelShader() override { cache->ForgetShader(this); }
    GLSLInfo info;
    GLDerivedCache* cache;
};

class GLInputLayout : public ID3D10InputLayout {
public:
    explicit GLInputLayout(GLDerivedCache* owner) : cache(owner) {}
    ~GLInputLayout() override { cache->ForgetBound(this); }
    GLDerivedCache* cache;
    // One attribute of the vertex: where the shader reads it, how it is stored, and its byte
    // offset within the vertex.
    struct Element {
        // -1 when no input of the shader matches the element; Prepare skips such an element.
        GLint location;
        DXGI_FORMAT format;
        UINT offset;
    };
    std::vector<Element> elements;
};

// "TEXCOORD0" → TEXCOORD, 0; upper case.
std::pair<std::string, UINT> SplitSemantic(const std::string& s) {
    size_t end = s.size();
    while (end > 0 && isdigit(static_cast<unsigned char>(s[end - 1]))) --end;
    std::string base = s.substr(0, end);
    // The conversion to unsigned char is required: toupper is undefined for the negative values a
    // plain char can hold.
    for (char& c : base) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // An index past the range matches no element (the code's own are
    // checked when it is read).
    UINT index = 0;
    if (end < s.size() && !D3DReadCodeNumber(s.substr(end), index)) index = UINT32_MAX;
    return {base, index};
}

// ---------------------------------------------------------------------------
// The translation tables

GLenum Blend(D3D10_BLEND b) {
    switch (b) {
        case D3D10_BLEND_ZERO: return GL_ZERO;
        case D3D10_BLEND_ONE: return GL_ONE;
        case D3D10_BLEND_SRC_COLOR: return GL_SRC_COLOR;
        case D3D10_BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3D10_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
        case D3D10_BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3D10_BLEND_DEST_ALPHA: return GL_DST_ALPHA;
        case D3D10_BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3D10_BLEND_DEST_COLOR: return GL_DST_COLOR;
        case D3D10_BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3D10_BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
    }
    // Reached for a value that is none of the names above, such as 0 from a zero-filled
    // descriptor.
    return GL_ONE;
}

GLenum BlendEquation(D3D10_BLEND_OP op) {
    switch (op) {
        case D3D10_BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3D10_BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3D10_BLEND_OP_MIN: return GL_MIN;
        case D3D10_BLEND_OP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

// The comparison's value is the index: LESS_EQUAL is 4 and finds GL_LEQUAL. Entry 0 is padding
// because the values start at 1, and a value above 8 is kept from reading past the table.
GLenum Compare(D3D10_COMPARISON_FUNC f) {
    static const GLenum table[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f <= 8 ? table[f] : GL_NEVER;
}

// Indexed in the same way. The names cross over here: Direct3D's INCR_SAT, 4, is OpenGL's GL_INCR,
// which clamps, while INCR, 7, is GL_INCR_WRAP.
GLenum StencilOp(D3D10_STENCIL_OP op) {
    static const GLenum table[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op <= 8 ? table[op] : GL_KEEP;
}

GLenum Mode(D3D10_PRIMITIVE_TOPOLOGY t) {
    switch (t) {
        case D3D10_PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
        case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST: return GL_TRIANGLES;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        default: return GL_POINTS;
    }
}

// ---------------------------------------------------------------------------
// The device

class GLDevice : public ID3D10Device, public GLDerivedCache {
    // Bounds the per-target arrays in SentState and the draw-buffer list in FramebufferOf;
    // OMSetRenderTargets ignores targets beyond it.
    static constexpr UINT kMaxTargets = 8;

public:
    // An OpenGL context must already be current. A core profile context draws nothing without a
    // vertex array object, and this one serves every layout: Prepare rewrites its attributes when
    // they change.
    GLDevice() {
        glGenVertexArrays(1, &mVao);
        for (auto& b : mCBs) b = nullptr;
        // Everything starts as unknown, so the first Prepare sends the complete state and assumes
        // nothing about the context.
        ForgetSentState();
    }
    // Buffers, textures, samplers, shaders and layouts call back into the device when they are
    // destroyed and hold no reference to it, so they have to be released before the device is.
    ~GLDevice() override {
        for (auto& [key, program] : mPrograms)
            if (program.name) glDeleteProgram(program.name);
        for (auto& [key, fbo] : mFbos) glDeleteFramebuffers(1, &fbo);
        glDeleteVertexArrays(1, &mVao);
    }

    // Size of the window's back buffer, written by the swap chain at creation and at each resize.
    // The height turns Direct3D's rows from the top into OpenGL's window rows from the bottom.
    UINT backWidth = 0, backHeight = 0;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        // Every successful call makes a new DXGI device, whose single reference belongs to the
        // caller. It does not refer back to this device.
        if (!(iid == IID_IDXGIDevice)) return E_NOINTERFACE;
        *object = D3D10MakeDXGIDevice(nullptr, nullptr);
        return S_OK;
    }

    HRESULT CreateBuffer(const D3D10_BUFFER_DESC* d, const void*, ID3D10Buffer** out) override {
        *out = new GLBuffer(*d, this);
        return S_OK;
    }
    HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC* d, const void*, ID3D10Texture2D** out) override {
        *out = new GLTexture(*d, false, this);
        // The texture's constructor bound it on whichever unit was active, so what was recorded
        // for that unit no longer holds.
        TextureBindingChanged();
        return S_OK;
    }
    HRESULT CreateShaderResourceView(ID3D10Resource* r, const D3D10_SHADER_RESOURCE_VIEW_DESC*,
                                     ID3D10ShaderResourceView** out) override {
        // The cast yields null for a buffer and for a null resource alike, so both end in
        // E_INVALIDARG. The two view methods below work the same way.
        auto* t = dynamic_cast<GLTexture*>(r);
        if (!t) return E_INVALIDARG;
        *out = new GLView<ID3D10ShaderResourceView>(t);
        return S_OK;
    }
    HRESULT CreateRenderTargetView(ID3D10Resource* r, const void*, ID3D10RenderTargetView** out) override {
        auto* t = dynamic_cast<GLTexture*>(r);
        if (!t) return E_INVALIDARG;
        *out = new GLView<ID3D10RenderTargetView>(t);
        return S_OK;
    }
    HRESULT CreateDepthStencilView(ID3D10Resource* r, const void*, ID3D10DepthStencilView** out) override {
        auto* t = dynamic_cast<GLTexture*>(r);
        if (!t) return E_INVALIDARG;
        *out = new GLView<ID3D10DepthStencilView>(t);
        return S_OK;
    }
    HRESULT CreateSamplerState(const D3D10_SAMPLER_DESC* d, ID3D10SamplerState** out) override {
        *out = new GLSampler(*d, this);
        return S_OK;
    }
    HRESULT CreateBlendState(const D3D10_BLEND_DESC* d, ID3D10BlendState** out) override {
        *out = new GLState<ID3D10BlendState, D3D10_BLEND_DESC>(*d);
        return S_OK;
    }
    HRESULT CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* d, ID3D10DepthStencilState** out) override {
        *out = new GLState<ID3D10DepthStencilState, D3D10_DEPTH_STENCIL_DESC>(*d);
        return S_OK;
    }
    HRESULT CreateRasterizerState(const D3D10_RASTERIZER_DESC* d, ID3D10RasterizerState** out) override {
        *out = new GLState<ID3D10RasterizerState, D3D10_RASTERIZER_DESC>(*d);
        return S_OK;
    }
    HRESULT CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* code, SIZE_T length,
                              ID3D10InputLayout** out) override {
        GLSLInfo info;
        if (!code || !Parse(code, length, info)) return E_INVALIDARG;
        auto* layout = new GLInputLayout(this);
        for (UINT i = 0; i < count; ++i) {
            // Stays -1 when no input has the element's semantic. That is allowed: a vertex may
            // carry data this shader does not read.
            GLint location = -1;
            for (auto& [name, semantic] : info.inputs) {
                auto [base, index] = SplitSemantic(semantic);
                // Both sides go through SplitSemantic, which puts them in upper case, so the match
                // ignores case. An input "texcoord1" splits into TEXCOORD and 1 and matches the
                // name "TEXCOORD" with index 1.
                if (base == SplitSemantic(elements[i].SemanticName).first && index == elements[i].SemanticIndex)
                    location = std::stoi(name.substr(4));
            }
            layout->elements.push_back({location, elements[i].Format, elements[i].AlignedByteOffset});
        }
        // Every input of the vertex shader must be fed, as Direct3D checks.
        for (auto& [name, semantic] : info.inputs) {
            bool fed = false;
            // Parse has already refused an input whose name is not attr followed by a number
            // within INT32_MAX, so stoi gets digits whose value fits an int.
            for (auto& e : layout->elements) fed |= e.location == std::stoi(name.substr(4));
            if (!fed) {
                // The layout still has its creation count of 1, so this deletes it, and the
                // caller's output is not written.
                layout->Release();
                return E_INVALIDARG;
            }
        }
        *out = layout;
        return S_OK;
    }
    HRESULT CreateVertexShader(const void* code, SIZE_T length, ID3D10VertexShader** out) override {
        GLSLInfo info;
        // Nothing is compiled here: the driver needs both stages to link, so ProgramOf does that
        // work at the first draw with a pair.
        if (!code || !Parse(code, length, info)) return E_INVALIDARG;
        auto* s = new GLVertexShader(this);
        s->info = std::move(info);
        *out = s;
        return S_OK;
    }
    HRESULT CreatePixelShader(const void* code, SIZE_T length, ID3D10PixelShader** out) override {
        GLSLInfo info;
        if (!code || !Parse(code, length, info)) return E_INVALIDARG;
        auto* s = new GLPixelShader(this);
        s->info = std::move(info);
        *out = s;
        return S_OK;
    }

    void UpdateSubresource(ID3D10Resource* r, UINT subresource, const D3D10_BOX* box, const void* data, UINT pitch,
                           UINT) override {
        if (auto* b = dynamic_cast<GLBuffer*>(r)) {
            // Without a box the whole buffer is replaced. Left and right are byte offsets, so a
            // box from 16 to 32 writes 16 bytes, read from the start of data.
            UINT left = box ? box->left : 0, right = box ? box->right : b->desc.ByteWidth;
            if (right > b->desc.ByteWidth || left >= right) return;
            // Keeps the copy of a dynamic constant buffer in step. Otherwise the next Map and
            // Unmap would send the old bytes back over this update.
            if (!b->shadow.empty()) std::memcpy(b->shadow.data() + left, data, right - left);
            glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
            glBufferSubData(GL_COPY_WRITE_BUFFER, left, right - left, data);
        } else if (auto* t = dynamic_cast<GLTexture*>(r)) {
            // One array slice: the subresource is the mip level.
            if (!t->name || subresource >= t->levels) return;
            // The same rounding as in the texture's constructor, so that a full update without a
            // box covers exactly the level that was allocated.
            UINT levelWidth = std::max(t->desc.Width >> subresource, 1u);
            UINT levelHeight = std::max(t->desc.Height >> subresource, 1u);
            UINT left = box ? box->left : 0, top = box ? box->top : 0;
            UINT right = box ? box->right : levelWidth, bottom = box ? box->bottom : levelHeight;
            // An empty box or one that leaves the level is dropped whole, not clipped.
            if (right > levelWidth || bottom > levelHeight || left >= right || top >= bottom) return;
            glBindTexture(GL_TEXTURE_2D, t->name);
            TextureBindingChanged();
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // OpenGL counts the row length in texels and pitch is in bytes, with 4 bytes to a
            // texel: a pitch of 256 gives 64. This allows source rows that are longer than the box
            // is wide.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
            GLenum format = t->desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM ? GL_BGRA : GL_RGBA;
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(subresource), static_cast<GLint>(left),
                            static_cast<GLint>(top), static_cast<GLsizei>(right - left),
                            static_cast<GLsizei>(bottom - top), format, GL_UNSIGNED_BYTE, data);
            // The row length is context state and would apply to every later upload, so it goes
            // back to 0, which means rows as wide as the upload.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
    }
    void CopySubresourceRegion(ID3D10Resource* dst, UINT, UINT x, UINT y, UINT, ID3D10Resource* src, UINT,
                               const D3D10_BOX* box) override {
        auto* to = dynamic_cast<GLTexture*>(dst);
        auto* from = dynamic_cast<GLTexture*>(src);
        // A destination with bytes in cpu is a staging texture, the one kind this copies into. The
        // box is compulsory, and an empty or inverted one is refused before its sides are
        // subtracted as unsigned numbers.
        if (!to || !from || to->cpu.empty() || !box || box->right <= box->left || box->bottom <= box->top) return;
        GLsizei w = static_cast<GLsizei>(box->right - box->left), h = static_cast<GLsizei>(box->bottom - box->top);
        // The copy below writes into cpu without further checks, so a region that would pass the
        // right or bottom edge of the destination is dropped here.
        if (x + static_cast<UINT>(w) > to->desc.Width || y + static_cast<UINT>(h) > to->desc.Height) return;
        std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
        // The source may be the back buffer, for which FramebufferOf gives 0. The read binding is
        // not recorded in mSent because it is set anew for each copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, FramebufferOf({from}, nullptr));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The back buffer's rows run bottom-up in OpenGL: flip them to
        // Direct3D's top-down order.
        GLint readY = from->isBackBuffer ? static_cast<GLint>(backHeight - box->bottom) : static_cast<GLint>(box->top);
        // With a window 600 high and a box from row 20 to 50, readY is 550 and OpenGL rows 550 to
        // 579 are read. Row 579 from the bottom is row 20 from the top.
        glReadPixels(static_cast<GLint>(box->left), readY, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (GLsizei r = 0; r < h; ++r) {
            // The last row read is the topmost for the back buffer: of 30 rows, row 0 of the
            // result comes from row 29 read. A texture already has Direct3D's order.
            GLsizei fromRow = from->isBackBuffer ? h - 1 - r : r;
            std::memcpy(&to->cpu[((y + r) * to->desc.Width + x) * 4], &rows[static_cast<size_t>(fromRow) * w * 4],
                        static_cast<size_t>(w) * 4);
        }
    }

    void OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views, ID3D10DepthStencilView* depth) override {
        mTargets.clear();
        mCurrentFramebufferKnown = false;
        // A null between two targets keeps its place, so that the later target keeps its
        // draw-buffer number. Trailing nulls are dropped below, so {A, null} and {A} share one
        // frame buffer and a list of nulls counts as empty.
        for (UINT i = 0; i < count && i < kMaxTargets && views; ++i)
            mTargets.push_back(views[i] ? static_cast<GLView<ID3D10RenderTargetView>*>(views[i])->texture : nullptr);
        while (!mTargets.empty() && !mTargets.back()) mTargets.pop_back();
        mDepth = depth ? static_cast<GLView<ID3D10DepthStencilView>*>(depth)->texture : nullptr;
    }
    void OMSetBlendState(ID3D10BlendState* s, const FLOAT*, UINT) override {
        // The descriptor is copied, so the device does not depend on the state object afterwards.
        // Nothing is sent to OpenGL until Prepare runs for a draw.
        mBlend = s ? static_cast<GLState<ID3D10BlendState, D3D10_BLEND_DESC>*>(s)->desc : D3D10_BLEND_DESC();
    }
    void OMSetDepthStencilState(ID3D10DepthStencilState* s, UINT ref) override {
        mDepthStencil = s ? static_cast<GLState<ID3D10DepthStencilState, D3D10_DEPTH_STENCIL_DESC>*>(s)->desc
                          : D3D10_DEPTH_STENCIL_DESC();
        mStencilRef = ref;
    }
    void RSSetState(ID3D10RasterizerState* s) override {
        mRaster =
            s ? static_cast<GLState<ID3D10RasterizerState, D3D10_RASTERIZER_DESC>*>(s)->desc : D3D10_RASTERIZER_DESC();
    }
    void RSSetViewports(UINT count, const D3D10_VIEWPORT* v) override {
        if (count) mViewport = v[0];
    }
    void RSSetScissorRects(UINT count, const D3D10_RECT* r) override {
        if (count) mScissor = r[0];
    }
    void IASetInputLayout(ID3D10InputLayout* l) override { mLayout = static_cast<GLInputLayout*>(l); }
    void IASetVertexBuffers(UINT slot, UINT count, ID3D10Buffer* const* b, const UINT* strides,
                            const UINT* offsets) override {
        // One vertex buffer, in slot 0, feeds all attributes; a call that starts at another slot
        // leaves it as it was.
        if (slot != 0 || count == 0) return;
        mVB = static_cast<GLBuffer*>(b[0]);
        mStride = strides[0];
        mVBOffset = offsets[0];
    }
    void IASetIndexBuffer(ID3D10Buffer* b, DXGI_FORMAT format, UINT offset) override {
        mIB = static_cast<GLBuffer*>(b);
        mIBFormat = format;
        mIBOffset = offset;
    }
    void IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY t) override { mTopology = t; }
    void VSSetShader(ID3D10VertexShader* s) override { mVS = static_cast<GLVertexShader*>(s); }
    void PSSetShader(ID3D10PixelShader* s) override { mPS = static_cast<GLPixelShader*>(s); }
    void VSSetShaderResources(UINT, UINT, ID3D10ShaderResourceView* const*) override {}
    void VSSetSamplers(UINT, UINT, ID3D10SamplerState* const*) override {}
    // Both stages share one table of uniform buffers, as OpenGL's binding points are shared by a
    // whole program. A slot set for one stage is therefore replaced by a later call for the other.
    void VSSetConstantBuffers(UINT s, UINT n, ID3D10Buffer* const* b) override { PSSetConstantBuffers(s, n, b); }
    void PSSetShaderResources(UINT s, UINT n, ID3D10ShaderResourceView* const* v) override {
        // Slots beyond the table are ignored. A null view unbinds its slot, and Prepare then binds
        // texture 0 there.
        for (UINT i = 0; i < n && s + i < 16; ++i)
            mSRV[s + i] = v[i] ? static_cast<GLView<ID3D10ShaderResourceView>*>(v[i])->texture : nullptr;
    }
    void PSSetSamplers(UINT s, UINT n, ID3D10SamplerState* const* v) override {
        for (UINT i = 0; i < n && s + i < 16; ++i) mSampler[s + i] = static_cast<GLSampler*>(v[i]);
    }
    void PSSetConstantBuffers(UINT s, UINT n, ID3D10Buffer* const* b) override {
        for (UINT i = 0; i < n && s + i < 36; ++i) mCBs[s + i] = static_cast<GLBuffer*>(b[i]);
    }

    void ClearRenderTargetView(ID3D10RenderTargetView* v, const FLOAT c[4]) override {
        GLTexture* t = static_cast<GLView<ID3D10RenderTargetView>*>(v)->texture;
        GLuint fbo = FramebufferOf({t}, nullptr);
        if (Changed(mSent.drawFramebuffer, fbo)) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        // OpenGL limits a clear to the scissor box and the write masks; a Direct3D clear covers
        // the whole view whatever state is set. So both are opened first, and mSent is updated so
        // that the next Prepare restores them.
        SetCapability(GL_SCISSOR_TEST, mSent.scissorOn, false);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // glColorMask without an index sets the mask of every draw buffer, so all recorded masks
        // become 15, not just the first.
        for (uint8_t& mask : mSent.writeMask) mask = 15;
        glClearColor(c[0], c[1], c[2], c[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void ClearDepthStencilView(ID3D10DepthStencilView* v, UINT flags, FLOAT depth, uint8_t stencil) override {
        GLTexture* t = static_cast<GLView<ID3D10DepthStencilView>*>(v)->texture;
        // A frame buffer with the depth texture alone, separate from the one a draw uses with its
        // colour targets. Both attach the same texture, so the draw sees the cleared values.
        GLuint fbo = FramebufferOf({}, t);
        if (Changed(mSent.drawFramebuffer, fbo)) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        SetCapability(GL_SCISSOR_TEST, mSent.scissorOn, false);
        // glClear obeys the depth and stencil write masks, so a mask left by an earlier draw would
        // stop the clear or let it change only some stencil bits.
        if (Changed(mSent.depthMask, GLint{1})) glDepthMask(GL_TRUE);
        if (Changed(mSent.stencilWriteMask, GLuint{0xFF})) glStencilMask(0xFF);
        glClearDepth(depth);
        glClearStencil(stencil);
        glClear(((flags & D3D10_CLEAR_DEPTH) ? GL_DEPTH_BUFFER_BIT : 0) |
                ((flags & D3D10_CLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0));
    }
    void Draw(UINT count, UINT first) override {
        if (!Prepare()) return;
        // mVertexShift is what Prepare could not express through the attribute pointers: with a
        // shift of 5, a draw from vertex 2 starts at vertex 7.
        glDrawArrays(Mode(mTopology), static_cast<GLint>(first + mVertexShift), static_cast<GLsizei>(count));
    }
    void DrawIndexed(UINT count, UINT start, INT base) override {
        // Prepare has to come before the index buffer is bound: that binding is part of the vertex
        // array object, which Prepare makes current.
        if (!Prepare() || !mIB) return;
        if (Changed(mSent.elementBuffer, mIB->name)) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIB->name);
        bool wide = mIBFormat == DXGI_FORMAT_R32_UINT;
        if (!wide && mIBFormat != DXGI_FORMAT_R16_UINT) return;
        // With a buffer bound, OpenGL takes this pointer as a byte offset. An offset of 120 and a
        // start of 6 with 16-bit indices give 120 + 6 * 2 = 132.
        const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(mIBOffset + start * (wide ? 4 : 2)));
        // The shift applies to vertices and not to indices, so it joins the base vertex: base 10
        // with a shift of 5 adds 15 to each index.
        const GLint baseVertex = base + static_cast<GLint>(mVertexShift);
        if (baseVertex == 0)
            glDrawElements(Mode(mTopology), static_cast<GLsizei>(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           at);
        else
            glDrawElementsBaseVertex(Mode(mTopology), static_cast<GLsizei>(count),
                                     wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, const_cast<void*>(at), baseVertex);
    }
    HRESULT SetExceptionMode(UINT) override { return S_OK; }
    void Flush() override { glFlush(); }

private:
    // The frame buffer object with these colour targets (in draw-buffer
    // order; a null entry draws nowhere) and depth target: 0, the window's,
    // when the first target is the back buffer or there is none and no depth.
    GLuint FramebufferOf(const std::vector<GLTexture*>& colours, GLTexture* depth) {
        if (colours.empty() && !depth) return 0;
        if (!colours.empty() && colours[0] && colours[0]->isBackBuffer) return 0;  // with the window's own depth
        // The key holds the whole ordered list and the depth texture, because the same textures in
        // another order need other attachments. The addresses stay valid as keys since
        // ForgetTexture erases every entry of a texture that goes.
        auto key = std::make_pair(colours, depth);
        auto found = mFbos.find(key);
        if (found != mFbos.end()) return found->second;
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        // GL_FRAMEBUFFER binds for both drawing and reading. The draw side is recorded next, so
        // that a caller's Changed check knows what is bound.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        mSent.drawFramebuffer = fbo;
        GLenum drawn[kMaxTargets];
        GLsizei n = 0;
        // The position in the list fixes both attachment and draw buffer: {A, null, B} gives
        // attachment 0, GL_NONE and attachment 2, so shader output 2 still reaches B.
        for (GLTexture* colour : colours) {
            GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(n);
            if (colour) glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, colour->name, 0);
            drawn[n++] = colour ? attachment : GL_NONE;
        }
        // A new frame buffer draws to attachment 0 by default. With depth alone nothing is
        // attached there, so drawing colour is turned off.
        if (n) glDrawBuffers(n, drawn);
        else glDrawBuffer(GL_NONE);
        if (depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth->name, 0);
        mFbos[key] = fbo;
        return fbo;
    }

    void ForgetTexture(GLTexture* texture) override {
        // Forces the next Prepare to look the frame buffer up again, since the one it remembered
        // may be deleted below.
        mCurrentFramebufferKnown = false;
        for (auto it = mFbos.begin(); it != mFbos.end();) {
            const auto& [colours, depth] = it->first;
            // A texture can be part of several frame buffers, as a colour target with different
            // partners or as depth, so the search goes on after a match.
            if (depth == texture || std::find(colours.begin(), colours.end(), texture) != colours.end()) {
                glDeleteFramebuffers(1, &it->second);
                Unknown(mSent.drawFramebuffer);  // a bound one falls back to the window's
                it = mFbos.erase(it);
            } else {
                ++it;
            }
        }
        // The entry becomes null and is not removed, so that the targets after it keep their
        // positions.
        for (GLTexture*& t : mTargets)
            if (t == texture) t = nullptr;
        if (mDepth == texture) mDepth = nullptr;
        for (GLTexture*& t : mSRV)
            if (t == texture) t = nullptr;
        // Deleting the texture unbinds it from every unit; its name may be
        // handed out again.
        for (GLuint& name : mSent.texture)
            if (name == texture->name) Unknown(name);
    }

    void ForgetBound(const void* object) override {
        // The loops compare all entries because one sampler or buffer may be bound to several
        // slots.
        for (GLSampler*& sampler : mSampler)
            if (sampler == object) sampler = nullptr;
        for (GLBuffer*& buffer : mCBs)
            if (buffer == object) buffer = nullptr;
        if (mVB == object) mVB = nullptr;
        if (mIB == object) mIB = nullptr;
        if (mLayout == object) mLayout = nullptr;
        // What goes may have been bound (deletion unbinds it), and a new
        // object may take its name or address.
        Unknown(mSent.sampler);
        Unknown(mSent.uniformBuffer);
        Unknown(mSent.vertexBuffer);
        Unknown(mSent.elementBuffer);
        Unknown(mSent.layout);
    }

    void ForgetShader(const void* shader) override {
        // This pointer leads into an entry of mPrograms that may be erased below. Clearing it
        // makes Prepare look the program up again.
        mCurrentProgram = nullptr;
        for (auto it = mPrograms.begin(); it != mPrograms.end();) {
            // A shader may have been linked with several partners, so every pair that contains it
            // on either side goes.
            if (it->first.first == shader || it->first.second == shader) {
                if (it->second.name) glDeleteProgram(it->second.name);
                Unknown(mSent.program);
                it = mPrograms.erase(it);
            } else {
                ++it;
            }
        }
        if (mVS == shader) mVS = nullptr;
        if (mPS == shader) mPS = nullptr;
    }

    // The flip value lives with the program and not in mSent because a uniform belongs to its
    // program and keeps its value while another is in use.
    struct LinkedProgram {
        GLuint name = 0;
        GLint flipLocation = -1;  // the vertex stage's target-orientation factor
        float flip = 1.0f;        // its value (the shader's initial one until set)
    };

    // Prints an OpenGL compile or link log: a pair that does not link is an
    // error a person sees, not a draw that silently does nothing.
    static void PrintLog(const char* what, GLuint object, bool program) {
        GLint length = 0;
        if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
        else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
        // The length OpenGL reports includes the terminating zero, so 1 or less means an empty
        // log. At least one character is kept so that there is a buffer to write to and a string
        // to print.
        std::string log(length > 1 ? static_cast<size_t>(length) : 1, '\0');
        if (program) glGetProgramInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
        else glGetShaderInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
        std::fprintf(stderr, "Direct3D 10 layer: %s failed:\n%s\n", what, log.c_str());
    }

    LinkedProgram& ProgramOf(GLVertexShader* vs, GLPixelShader* ps) {
        auto key = std::make_pair(static_cast<const void*>(vs), static_cast<const void*>(ps));
        auto found = mPrograms.find(key);
        // A pair that failed to link is found here too, with the name 0, so it is compiled and
        // reported once and not at every draw.
        if (found != mPrograms.end()) return found->second;
        LinkedProgram linkedProgram;
        GLuint program = glCreateProgram();
        for (auto [type, text] : {std::pair<GLenum, const std::string*>{GL_VERTEX_SHADER, &vs->info.text},
                                  std::pair<GLenum, const std::string*>{GL_FRAGMENT_SHADER, &ps->info.text}}) {
            GLuint shader = glCreateShader(type);
            const char* source = text->c_str();
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            GLint compiled = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            if (!compiled)
                PrintLog(type == GL_VERTEX_SHADER ? "vertex shader compile" : "pixel shader compile", shader, false);
            glAttachShader(program, shader);
            // Deletion only marks the shader while it is attached: it stays alive until the
            // program is deleted, and no separate list of shaders is needed.
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            PrintLog("program link", program, true);
            glDeleteProgram(program);
            program = 0;
        } else {
            // glUniform1i acts on the program in use, so the new program has to be made current
            // before its samplers get their units. Recording it keeps Prepare from assuming the
            // earlier one.
            glUseProgram(program);
            mSent.program = program;
            for (const GLSLInfo* info : {&vs->info, &ps->info}) {
                for (auto& [name, binding] : info->blocks) {
                    // The linker may drop a block that neither stage uses; its index is then
                    // invalid and there is nothing to bind.
                    GLuint index = glGetUniformBlockIndex(program, name.c_str());
                    if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, static_cast<GLuint>(binding));
                }
                // Each sampler is pointed at the texture unit that carries its number. The
                // location is -1 for an unused sampler, and OpenGL ignores a write to it.
                for (auto& [name, unit] : info->samplers)
                    glUniform1i(glGetUniformLocation(program, name.c_str()), unit);
            }
            linkedProgram.flipLocation = glGetUniformLocation(program, D3D10_GL_FLIP_UNIFORM);
        }
        linkedProgram.name = program;
        // A std::map does not move its entries when others are added or erased, so the reference
        // returned, which Prepare keeps as a pointer, stays good until this pair is erased.
        return mPrograms[key] = linkedProgram;
    }

    // --- what was last sent to OpenGL ---------------------------------------------
    // Prepare sends only what differs from it. Anything else that changes
    // that state (clears, uploads, object creation and deletion) marks the
    // part it touched unknown; an unknown value never equals a real one.
    struct StencilSide {
        GLenum func;
        GLint ref;
        GLuint readMask;
        GLenum fail, depthFail, pass;
    };
    // A mirror of the OpenGL state this device sets. Each field must be written whenever its state
    // is, by Changed or directly, or marked with Unknown; otherwise Prepare would skip a call that
    // is needed.
    struct SentState {
        GLuint program;
        GLuint drawFramebuffer;
        GLint viewport[4];
        FLOAT depthRange[2];
        GLint scissorOn;
        GLint scissor[4];
        GLint cullOn;
        GLenum cullFace, frontFace;
        GLint depthClamp;
        GLenum blendFunc[4], blendEquation[2];
        GLint blendOn[kMaxTargets];
        uint8_t writeMask[kMaxTargets];
        GLint depthTest;
        GLenum depthFunc;
        GLint depthMask;
        GLint stencilTest;
        StencilSide stencil[2];
        GLuint stencilWriteMask;
        GLuint vertexArray;
        // The layout's address stands for its contents, which are not altered after
        // CreateInputLayout. ForgetBound marks it unknown when a layout goes.
        const void* layout;
        GLuint vertexBuffer;
        UINT stride, vertexOffset;
        GLuint elementBuffer;
        GLuint activeUnit;
        GLuint texture[16];
        GLuint sampler[16];
        GLuint uniformBuffer[36];
    };

    template <class T>
    static bool Changed(T& sent, const T& now) {
        // Compares bytes, which works for single numbers, arrays and StencilSide alike. On a
        // difference the new value is recorded at once, so a caller that gets true must make the
        // OpenGL call.
        if (std::memcmp(&sent, &now, sizeof(T)) == 0) return false;
        std::memcpy(&sent, &now, sizeof(T));
        return true;
    }
    template <class T>
    static void Unknown(T& sent) {
        // All bits set gives -1, the largest unsigned number or a NaN, none of which the device
        // sends. This is why switches are stored as GLint and not bool.
        std::memset(&sent, 0xFF, sizeof(T));
    }

public:
    // All of it unknown: another user of the context may have changed it.
    void ForgetSentState() {
        // mAttributeOn is kept apart from mSent, so both have to be reset.
        Unknown(mSent);
        Unknown(mAttributeOn);
    }

private:
    // A texture was bound on the active unit behind Prepare's back.
    void TextureBindingChanged() {
        // The active unit may itself be unknown, all bits set and thus not below 16. Then the
        // change could have hit any unit, and all of them are marked.
        if (mSent.activeUnit < 16) Unknown(mSent.texture[mSent.activeUnit]);
        else Unknown(mSent.texture);
    }

    void BindTextureUnit(GLuint unit, GLuint texture) {
        // The active unit is switched only when a texture really has to be bound, so units that
        // are already right cost no call.
        if (Changed(mSent.activeUnit, unit)) glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        mSent.texture[unit] = texture;
    }

    void SetCapability(GLenum capability, GLint& sent, bool on) {
        if (!Changed(sent, GLint{on ? 1 : 0})) return;
        if (on) glEnable(capability);
        else glDisable(capability);
    }

    bool Prepare() {
        // A draw without both shaders, a layout and a vertex buffer is skipped. A released object
        // leaves null here through ForgetShader or ForgetBound, so this also stops draws with
        // something that no longer exists.
        if (!mVS || !mPS || !mLayout || !mVB) return false;
        // The pair and the targets change far less often than draws come:
        // their program and frame buffer are looked up only on a change.
        if (!mCurrentProgram || mCurrentProgramKey.first != mVS || mCurrentProgramKey.second != mPS) {
            mCurrentProgram = &ProgramOf(mVS, mPS);
            mCurrentProgramKey = {mVS, mPS};
        }
        LinkedProgram& program = *mCurrentProgram;
        // The pair failed to link and its log was printed then; later draws with it end here.
        if (!program.name) return false;
        if (Changed(mSent.program, program.name)) glUseProgram(program.name);

        if (!mCurrentFramebufferKnown) {
            mCurrentFramebuffer = FramebufferOf(mTargets, mDepth);
            mCurrentFramebufferKnown = true;
        }
        GLuint fbo = mCurrentFramebuffer;
        if (Changed(mSent.drawFramebuffer, fbo)) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        // Direct3D's rows run from the top, OpenGL's window rows from the
        // bottom. The window is shown as OpenGL lays it out, so for the back
        // buffer the viewport and scissor box are flipped. A texture keeps
        // Direct3D's row order (row 0 is the top row, as uploaded, sampled
        // and read back): there the vertex stage flips clip-space y instead,
        // which also turns the winding of every triangle round.
        bool offscreen = fbo != 0;
        // -1 turns clip-space y over for a texture target, 1 leaves it for the window. The uniform
        // is written only if the program has it and last held another value, so it must follow
        // glUseProgram above.
        float flip = offscreen ? -1.0f : 1.0f;
        if (program.flipLocation >= 0 && Changed(program.flip, flip)) glUniform1f(program.flipLocation, flip);
        // For the window the distance is measured from the bottom edge of the viewport: with a
        // back buffer of 600, a top of 100 and a height of 200, y is 600 - 100 - 200 = 300.
        GLint viewportY =
            offscreen ? mViewport.TopLeftY
                      : static_cast<GLint>(backHeight) - mViewport.TopLeftY - static_cast<GLint>(mViewport.Height);
        const GLint viewport[4] = {mViewport.TopLeftX, viewportY, static_cast<GLint>(mViewport.Width),
                                   static_cast<GLint>(mViewport.Height)};
        if (Changed(mSent.viewport, viewport)) glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        const FLOAT depthRange[2] = {mViewport.MinDepth, mViewport.MaxDepth};
        if (Changed(mSent.depthRange, depthRange)) glDepthRange(depthRange[0], depthRange[1]);
        SetCapability(GL_SCISSOR_TEST, mSent.scissorOn, mRaster.ScissorEnable != 0);
        if (mRaster.ScissorEnable) {
            // The same conversion from the bottom edge: in a window 600 high, a box from 50 to 250
            // starts at 350 and is 200 high.
            GLint scissorY = offscreen ? mScissor.top : static_cast<GLint>(backHeight) - mScissor.bottom;
            const GLint box[4] = {mScissor.left, scissorY, mScissor.right - mScissor.left,
                                  mScissor.bottom - mScissor.top};
            if (Changed(mSent.scissor, box)) glScissor(box[0], box[1], box[2], box[3]);
        }
        SetCapability(GL_CULL_FACE, mSent.cullOn, mRaster.CullMode != D3D10_CULL_NONE);
        if (mRaster.CullMode != D3D10_CULL_NONE) {
            GLenum face = mRaster.CullMode == D3D10_CULL_FRONT ? GL_FRONT : GL_BACK;
            if (Changed(mSent.cullFace, face)) glCullFace(face);
        }
        // The comparison with offscreen works as an exclusive or. With clockwise front faces the
        // window gets GL_CW, while a texture target gets GL_CCW, because flipping y has reversed
        // the order of the corners.
        GLenum front = (mRaster.FrontCounterClockwise != 0) != offscreen ? GL_CCW : GL_CW;
        if (Changed(mSent.frontFace, front)) glFrontFace(front);
        // The sense is reversed: Direct3D's switch enables clipping at the near and far planes,
        // and OpenGL's clamp replaces that clipping.
        SetCapability(GL_DEPTH_CLAMP, mSent.depthClamp, !mRaster.DepthClipEnable);

        // One blend function for every target; blending and the write mask
        // per target.
        const GLenum blendFunc[4] = {Blend(mBlend.SrcBlend), Blend(mBlend.DestBlend), Blend(mBlend.SrcBlendAlpha),
                                     Blend(mBlend.DestBlendAlpha)};
        if (Changed(mSent.blendFunc, blendFunc))
            glBlendFuncSeparate(blendFunc[0], blendFunc[1], blendFunc[2], blendFunc[3]);
        const GLenum blendEquation[2] = {BlendEquation(mBlend.BlendOp), BlendEquation(mBlend.BlendOpAlpha)};
        if (Changed(mSent.blendEquation, blendEquation)) glBlendEquationSeparate(blendEquation[0], blendEquation[1]);
        for (GLuint i = 0; i < kMaxTargets; ++i) {
            if (Changed(mSent.blendOn[i], GLint{mBlend.BlendEnable[i] ? 1 : 0})) {
                if (mBlend.BlendEnable[i]) glEnablei(GL_BLEND, i);
                else glDisablei(GL_BLEND, i);
            }
            uint8_t m = mBlend.RenderTargetWriteMask[i];
            // Bit 0 is red and bit 3 alpha, so a mask of 7 passes 1, 1, 1, 0 and protects the
            // alpha channel.
            if (Changed(mSent.writeMask[i], m)) glColorMaski(i, m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1);
        }

        // Without a depth-stencil view bound there is no depth buffer to
        // test or write, and both tests pass, even where the frame buffer is
        // the window's and the context has a depth buffer of its own (which
        // nothing clears: the back buffer has no view for it).
        const bool depthTarget = mDepth != nullptr;
        SetCapability(GL_DEPTH_TEST, mSent.depthTest, depthTarget && mDepthStencil.DepthEnable != 0);
        // Changed has just stored the translated function in mSent, so the call below reads it
        // from there. With the depth test off the function has no effect and is left alone.
        if (mDepthStencil.DepthEnable && Changed(mSent.depthFunc, Compare(mDepthStencil.DepthFunc)))
            glDepthFunc(mSent.depthFunc);
        GLint depthMask = mDepthStencil.DepthWriteMask == D3D10_DEPTH_WRITE_MASK_ALL ? 1 : 0;
        if (Changed(mSent.depthMask, depthMask)) glDepthMask(static_cast<GLboolean>(depthMask));
        SetCapability(GL_STENCIL_TEST, mSent.stencilTest, depthTarget && mDepthStencil.StencilEnable != 0);
        if (depthTarget && mDepthStencil.StencilEnable) {
            const D3D10_DEPTH_STENCILOP_DESC* ops[2] = {&mDepthStencil.FrontFace, &mDepthStencil.BackFace};
            for (int side = 0; side < 2; ++side) {
                GLenum face = side == 0 ? GL_FRONT : GL_BACK;
                StencilSide now = {Compare(ops[side]->StencilFunc),          static_cast<GLint>(mStencilRef),
                                   GLuint{mDepthStencil.StencilReadMask},    StencilOp(ops[side]->StencilFailOp),
                                   StencilOp(ops[side]->StencilDepthFailOp), StencilOp(ops[side]->StencilPassOp)};
                // Copied before Changed overwrites the record. The comparison below needs the old
                // values to send only the half, function or operations, that differs; an unknown
                // record differs in every field, so both are sent.
                StencilSide before = mSent.stencil[side];
                if (!Changed(mSent.stencil[side], now)) continue;
                if (before.func != now.func || before.ref != now.ref || before.readMask != now.readMask)
                    glStencilFuncSeparate(face, now.func, now.ref, now.readMask);
                if (before.fail != now.fail || before.depthFail != now.depthFail || before.pass != now.pass)
                    glStencilOpSeparate(face, now.fail, now.depthFail, now.pass);
            }
            if (Changed(mSent.stencilWriteMask, GLuint{mDepthStencil.StencilWriteMask}))
                glStencilMask(mDepthStencil.StencilWriteMask);
        }

        // Attribute pointers, their enable switches and the index buffer binding belong to the
        // bound vertex array, so it must be current before any of them is touched.
        if (Changed(mSent.vertexArray, mVao)) glBindVertexArray(mVao);
        bool layoutChanged = Changed(mSent.layout, static_cast<const void*>(mLayout));
        // Each comparison has its own variable so that all three run and record their values.
        // Joined with ||, the first difference would skip the rest and leave old values in mSent.
        bool bufferChanged = Changed(mSent.vertexBuffer, mVB->name);
        bool strideChanged = Changed(mSent.stride, mStride);
        // Vertices further on in the same buffer, a whole number of vertices
        // on from where the attributes point, are reached by starting the
        // draw that many vertices later: respecifying the attributes for
        // each new offset (streamed data moves on with every draw) costs
        // the driver a revalidation of its vertex and pixel state per draw.
        mVertexShift = 0;
        // Compared without recording: mSent.vertexOffset must go on naming the offset the
        // attributes really point at, since the shift is counted from there.
        bool offsetChanged = mSent.vertexOffset != mVBOffset;
        if (offsetChanged && !layoutChanged && !bufferChanged && !strideChanged && mStride > 0 &&
            mVBOffset > mSent.vertexOffset && (mVBOffset - mSent.vertexOffset) % mStride == 0) {
            // With attributes at offset 0, a stride of 20 and a new offset of 100, the shift is 5
            // vertices and no attribute is respecified. An offset of 110, or one before the
            // recorded offset, takes the full path below.
            mVertexShift = (mVBOffset - mSent.vertexOffset) / mStride;
            offsetChanged = false;
        }
        if (layoutChanged || bufferChanged || strideChanged || offsetChanged) {
            mSent.vertexOffset = mVBOffset;
            mVertexShift = 0;
            // glVertexAttribPointer stores the buffer bound here along with the offset, so the
            // binding must come first, and a change of buffer alone already requires every pointer
            // to be set again.
            glBindBuffer(GL_ARRAY_BUFFER, mVB->name);
            uint32_t enabled = 0;
            for (auto& e : mLayout->elements) {
                if (e.location < 0) continue;
                GLint size = 4;
                GLenum type = GL_FLOAT;
                GLboolean normalised = GL_FALSE;
                // Formats not listed are taken as four floats. The packed colour has four bytes
                // that are scaled to the range 0 to 1.
                switch (e.format) {
                    case DXGI_FORMAT_R32_FLOAT: size = 1; break;
                    case DXGI_FORMAT_R32G32_FLOAT: size = 2; break;
                    case DXGI_FORMAT_R32G32B32_FLOAT: size = 3; break;
                    case DXGI_FORMAT_R8G8B8A8_UNORM: type = GL_UNSIGNED_BYTE, normalised = GL_TRUE; break;
                    default: break;
                }
                // Collects the locations in use as bits: elements at 0 and 2 give 5. The loop
                // below then also turns off attributes left on by an earlier layout.
                enabled |= 1u << e.location;
                glVertexAttribPointer(static_cast<GLuint>(e.location), size, type, normalised,
                                      static_cast<GLsizei>(mStride),
                                      reinterpret_cast<const void*>(static_cast<uintptr_t>(mVBOffset + e.offset)));
            }
            for (GLuint i = 0; i < 16; ++i) {
                bool on = (enabled >> i) & 1;
                if (Changed(mAttributeOn[i], GLint{on ? 1 : 0})) {
                    if (on) glEnableVertexAttribArray(i);
                    else glDisableVertexAttribArray(i);
                }
            }
        }
        for (GLuint unit = 0; unit < 16; ++unit) {
            GLuint texture = mSRV[unit] ? mSRV[unit]->name : 0;
            // A plain comparison and not Changed, because BindTextureUnit records the texture
            // itself once the unit has been selected.
            if (mSent.texture[unit] != texture) BindTextureUnit(unit, texture);
            GLuint sampler = mSampler[unit] ? mSampler[unit]->name : 0;
            if (Changed(mSent.sampler[unit], sampler)) glBindSampler(unit, sampler);
        }
        // An empty slot is bound to buffer 0, so a released buffer's slot does not keep what an
        // earlier draw had there.
        for (GLuint slot = 0; slot < 36; ++slot) {
            GLuint buffer = mCBs[slot] ? mCBs[slot]->name : 0;
            if (Changed(mSent.uniformBuffer[slot], buffer)) glBindBufferBase(GL_UNIFORM_BUFFER, slot, buffer);
        }
        return true;
    }

    SentState mSent;
    // Whether each attribute is enabled in mVao, as 1 or 0, or all bits set when unknown.
    GLint mAttributeOn[16];
    // What Prepare looked up last: the linked program of a shader pair (an
    // entry of mPrograms, dropped with it) and the frame buffer of the
    // bound targets (looked up again after a change of targets).
    LinkedProgram* mCurrentProgram = nullptr;
    std::pair<const void*, const void*> mCurrentProgramKey{nullptr, nullptr};
    GLuint mCurrentFramebuffer = 0;
    bool mCurrentFramebufferKnown = false;

    GLuint mVao = 0;
    std::map<std::pair<std::vector<GLTexture*>, GLTexture*>, GLuint> mFbos;
    std::map<std::pair<const void*, const void*>, LinkedProgram> mPrograms;
    // Plain pointers without a reference, like the other bound objects below: the caller keeps the
    // textures alive, and ForgetTexture clears the entries of one that goes.
    std::vector<GLTexture*> mTargets;
    GLTexture* mDepth = nullptr;
    D3D10_BLEND_DESC mBlend;
    D3D10_DEPTH_STENCIL_DESC mDepthStencil;
    UINT mStencilRef = 0;
    D3D10_RASTERIZER_DESC mRaster;
    D3D10_VIEWPORT mViewport;
    D3D10_RECT mScissor;
    GLInputLayout* mLayout = nullptr;
    GLBuffer* mVB = nullptr;
    UINT mStride = 0, mVBOffset = 0;
    UINT mVertexShift = 0;  // vertices from where the attributes point to the bound offset
    GLBuffer* mIB = nullptr;
    DXGI_FORMAT mIBFormat = DXGI_FORMAT_UNKNOWN;
    UINT mIBOffset = 0;
    D3D10_PRIMITIVE_TOPOLOGY mTopology = D3D10_PRIMITIVE_TOPOLOGY_POINTLIST;
    GLVertexShader* mVS = nullptr;
    GLPixelShader* mPS = nullptr;
    GLTexture* mSRV[16] = {};
    GLSampler* mSampler[16] = {};
    // Has no initialiser of its own; the constructor fills it with null before Prepare or
    // ForgetBound can read it.
    GLBuffer* mCBs[36];
};

// ---------------------------------------------------------------------------
// The swap chain

class GLSwapChain : public IDXGISwapChain {
public:
    GLSwapChain(SDL_Window* window, GLDevice* device, UINT interval)
        : mWindow(window), mDevice(device), mInterval(interval) {
        Resize();
    }
    // Gives up the swap chain's own reference. If it is the last, the back buffer calls into the
    // device, so the swap chain has to be released while the device still exists.
    ~GLSwapChain() override { mBack->Release(); }
    HRESULT GetBuffer(UINT index, ID3D10Texture2D** out) override {
        // There is a single back buffer, and the caller gets a reference to release.
        if (index != 0) return E_INVALIDARG;
        mBack->AddRef();
        *out = mBack;
        return S_OK;
    }
    HRESULT Present(UINT syncInterval, UINT) override {
        // The interval is the context's swap interval: set only on a change,
        // so that a present is one swap.
        if (syncInterval != mInterval) {
            SDL_GL_SetSwapInterval(static_cast<int>(syncInterval));
            mInterval = syncInterval;
        }
        SDL_GL_SwapWindow(mWindow);
        return S_OK;
    }
    HRESULT ResizeBuffers(UINT, UINT, UINT, DXGI_FORMAT, UINT) override {
        // If this was the last reference, ForgetTexture clears the old back buffer from the bound
        // targets, so the caller must bind a view of the new one before drawing to the window
        // again. The size comes from the window and not from the arguments.
        mBack->Release();
        Resize();
        return S_OK;
    }

private:
    void Resize() {
        int w = 0, h = 0;
        // The drawable size is in pixels, which can be more than the window size on a high-density
        // display. Viewports and the row flip need pixels.
        SDL_GL_GetDrawableSize(mWindow, &w, &h);
        D3D10_TEXTURE2D_DESC d;
        d.Width = static_cast<UINT>(w);
        d.Height = static_cast<UINT>(h);
        d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        d.BindFlags = D3D10_BIND_RENDER_TARGET;
        // The texture owns no OpenGL object; it marks the window's frame buffer and carries its
        // size. Its creation count of 1 is the swap chain's reference.
        mBack = new GLTexture(d, true, mDevice);
        // Must follow every change of size: Prepare and CopySubresourceRegion convert window rows
        // with this height.
        mDevice->backWidth = d.Width;
        mDevice->backHeight = d.Height;
    }
    SDL_Window* mWindow;
    GLDevice* mDevice;
    UINT mInterval;
    GLTexture* mBack = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Creation

void D3D10GLDeviceStateLost(ID3D10Device* device) {
    // For code that shares the context and calls OpenGL itself: after such calls the record in
    // mSent may be wrong. A device of another class is left alone.
    if (auto* d = dynamic_cast<GLDevice*>(device)) d->ForgetSentState();
}

HRESULT D3D10CreateGLDeviceAndSwapChain(SDL_Window* window, UINT syncInterval, IDXGISwapChain** swapChain,
                                        ID3D10Device** device) {
    if (!window || !swapChain || !device) return E_INVALIDARG;
    // A context that is already current is used as it is, and the attributes and swap interval are
    // then left to whoever made it. The attributes must be set before SDL_GL_CreateContext, which
    // reads them.
    if (!SDL_GL_GetCurrentContext()) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        if (!SDL_GL_CreateContext(window)) return E_FAIL;
        SDL_GL_SetSwapInterval(static_cast<int>(syncInterval));
    }
    // Must be set before glewInit: without it some GLEW releases leave entry points unloaded in a
    // core profile context.
    glewExperimental = GL_TRUE;
    // glewInit can report an error although the functions were loaded, so a failure counts only
    // when glGenVertexArrays, which the device needs at once, is missing too.
    if (glewInit() != GLEW_OK && !glGenVertexArrays) return E_FAIL;
    // glewInit may leave an error flag behind in a core profile context. Emptying the queue keeps
    // it from being blamed on a later call.
    while (glGetError() != GL_NO_ERROR) {}
    // The swap chain below writes the window's size into the device, so the device is made first.
    // Each of the two is handed out with its one reference.
    auto* d = new GLDevice();
    *device = d;
    *swapChain = new GLSwapChain(window, d, syncInterval);
    return S_OK;
}

HRESULT D3D10CreateDeviceAndSwapChain(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                                      UINT sdkVersion, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain,
                                      ID3D10Device** device) {
    // Cleared before any check, so that every failure below leaves null in the outputs that were
    // given.
    if (swapChain) *swapChain = nullptr;
    if (device) *device = nullptr;
    if (adapter || driverType != D3D10_DRIVER_TYPE_HARDWARE || software || flags != 0 ||
        sdkVersion != D3D10_SDK_VERSION || !desc || !desc->OutputWindow || !desc->Windowed)
        return E_INVALIDARG;
    // The one back buffer format the swap chain offers.
    if (desc->BufferDesc.Format != DXGI_FORMAT_R8G8B8A8_UNORM) return E_INVALIDARG;
    auto* window = static_cast<SDL_Window*>(desc->OutputWindow);
    // The flag is fixed when an SDL window is made, and without it no OpenGL context can be
    // created for the window, so the failure is reported here.
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return E_FAIL;
    // Vertical sync comes with each present; none until the first.
    return D3D10CreateGLDeviceAndSwapChain(window, 0, swapChain, device);
}

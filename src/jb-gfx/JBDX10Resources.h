// The native objects of the Direct3D 10 backend: what each JBGfxResource of
// that backend records (frame buffers, textures that also serve as render
// buffers, buffers, shaders, programs, vertex arrays, draw and resource
// states), and the pool of Direct3D buffers that streamed uniform data
// takes whole buffers from, recycled over three frames.
//
// Every object is reference-counted: the record holds one reference from
// allocation to deletion, a frame buffer one per attachment, a
// vertex array one for its buffer and a draw state one for its program.
//
// Sections: the base; frame buffers; textures; buffers; shaders and
// programs; vertex arrays and states; the uniform pool.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "d3d10/D3D10.h"
#include "jb-core/JBRefCounted.h"
#include "jb-gfx/JBGfxResource.h"
#include "jb-gfx/JGLEnum.h"

class JBDX10Resource : public virtual JBRefCountedObject {
public:
    explicit JBDX10Resource(const JBGfxDesc* desc) : debugName(desc ? desc->name : std::string()) {}
    std::string debugName;
};

// Releases a Direct3D object and forgets it.
template <class T>
void JBDX10Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

class JBDX10Texture;

// ---------------------------------------------------------------------------
// Frame buffers

class JBDX10Framebuffer : public JBDX10Resource {
public:
    explicit JBDX10Framebuffer(const JBGfxFramebufferDesc* desc);
    ~JBDX10Framebuffer() override;

    void Bind(ID3D10Device* device);
    void ClearColor(ID3D10Device* device, const float colour[4]);
    void ClearDepth(ID3D10Device* device);
    void ClearStencil(ID3D10Device* device);
    void SetColorAttachment(JBDX10Texture* texture, uint32_t index);
    void SetDepthStencilAttachment(JBDX10Texture* renderbuffer);
    ID3D10Texture2D* GetTexture(uint32_t index) const {
        return index < colourTextures.size() ? colourTextures[index] : nullptr;
    }
    // Which attachment each draw slot writes (an index, or -1 for none); with
    // none chosen every attachment is drawn in its own slot.
    void SetDrawBuffers(const int32_t* attachments, uint32_t count);
    // The default frame buffer's one target: the window's back buffer.
    void SetDefaultTarget(ID3D10RenderTargetView* view, ID3D10Texture2D* backBuffer);

    std::vector<JBDX10Texture*> colourAttachments;    // referenced
    std::vector<ID3D10Texture2D*> colourTextures;     // the attachments' (not referenced), or the back buffer
    std::vector<ID3D10RenderTargetView*> views;       // likewise
    JBDX10Texture* depthStencilAttachment = nullptr;  // referenced
    ID3D10Texture2D* depthStencilTexture = nullptr;
    ID3D10DepthStencilView* depthStencilView = nullptr;
    std::vector<int32_t> drawBuffers;                 // empty: every attachment in its own slot
    bool bindAll = true;
    uint32_t selectedTarget = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// ---------------------------------------------------------------------------
// Textures (also render buffers)

enum : uint32_t { JBDX10_STAGE_VERTEX = 1, JBDX10_STAGE_PIXEL = 4 };

class JBDX10Texture : public JBDX10Resource {
public:
    // A texture (sampled, and a render target when the descriptor asks).
    JBDX10Texture(ID3D10Device* device, const JBGfxTextureDesc* desc);
    // A render buffer (colour, or depth and stencil).
    JBDX10Texture(ID3D10Device* device, const JBGfxRenderbufferDesc* desc);
    // A texture of the given texels, 4-byte RGBA (the backend's default texture).
    JBDX10Texture(ID3D10Device* device, uint32_t width, uint32_t height, const void* rgba);
    ~JBDX10Texture() override;

    void Bind(ID3D10Device* device, uint32_t unit);
    // Writes the rectangle (x0, y0)-(x1, y1) of a level from pixels in the
    // given format.
    void Upload(ID3D10Device* device, const void* pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                JGLEnum format, uint32_t level = 0);

    uint32_t stageFlags = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t levels = 1;  // mip levels
    bool renderTarget = false;
    ID3D10Texture2D* texture = nullptr;
    ID3D10SamplerState* sampler = nullptr;
    ID3D10RenderTargetView* renderTargetView = nullptr;
    ID3D10ShaderResourceView* shaderResourceView = nullptr;
    ID3D10DepthStencilView* depthStencilView = nullptr;

private:
    void InitTexture(ID3D10Device* device, const JBGfxTextureDesc* desc);
};

// The filter of a minification and magnification filter pair.
D3D10_FILTER JBDX10Filter(JGLEnum minFilter, JGLEnum magFilter);
// The format a texture or render buffer of that engine format is made in.
DXGI_FORMAT JBDX10PixelFormat(JGLEnum format);

// ---------------------------------------------------------------------------
// Buffers

class JBGfxDeviceDX10;

class JBDX10Buffer : public JBDX10Resource {
public:
    JBDX10Buffer(JBGfxDeviceDX10* owner, const JBGfxBufferDesc* desc);
    ~JBDX10Buffer() override;

    void Reserve(uint64_t size);
    void Write(uint64_t offset, const void* data, uint64_t dataOffset, uint64_t length);
    void BindAsIndexBuffer(ID3D10Device* device, DXGI_FORMAT format, uint64_t offset);

    bool mapped = false;
    uint64_t mappedOffset = 0;
    uint64_t mappedLength = 0;
    // Streamed vertices and indices go to a dynamic buffer of their own;
    // streamed uniforms to a buffer of the pool.
    bool StreamsInPlace() const {
        return target == JGL_BUFFER_TARGET_ARRAY || target == JGL_BUFFER_TARGET_ELEMENT_ARRAY;
    }

    uint64_t size = 0;
    ID3D10Buffer* buffer = nullptr;  // owned, but for a streamed uniform one (the pool's)
    uint64_t offset = 0;
    uint64_t capacity = 0;     // of a streamed vertex or index buffer
    bool discardNext = false;  // streamed: no write since the last reservation
    JGLEnum usage = JGL_BUFFER_USAGE_STATIC_DRAW;
    JGLEnum target = JGL_BUFFER_TARGET_ARRAY;
    bool dedicated = true;  // not streamed

private:
    JBGfxDeviceDX10* mOwner;
};

// The description of every buffer the backend makes for that target: a
// buffer of its own written once, or a dynamic one written through Map
// (streamed).
D3D10_BUFFER_DESC JBDX10BufferDescription(JGLEnum target, uint64_t size, bool streamed);

// ---------------------------------------------------------------------------
// Shaders and programs

class JBDX10Shader : public JBDX10Resource {
public:
    explicit JBDX10Shader(const JBGfxShaderDesc* desc);
    ~JBDX10Shader() override;
    bool Compile(ID3D10Device* device);
    // Compiles the source unless it was compiled (or failed) already.
    bool AffirmCompiled(ID3D10Device* device);
    void SetSource(const char* text, uint64_t length);

    JGLEnum type = JGL_SHADER_TYPE_VERTEX;
    std::string source;
    enum : uint8_t { NOT_COMPILED, COMPILED, FAILED } compiled = NOT_COMPILED;
    ID3DBlob* code = nullptr;
    ID3D10PixelShader* pixelShader = nullptr;
    ID3D10VertexShader* vertexShader = nullptr;
};

enum : uint32_t { JBDX10_PROGRAM_NOT_LINKED = 0, JBDX10_PROGRAM_LINKED = 1, JBDX10_PROGRAM_FAILED = 2 };
constexpr uint32_t JBDX10_MAX_ATTRIBUTES = 16;

class JBDX10VertexArray;

class JBDX10ShaderProgram : public JBDX10Resource {
public:
    explicit JBDX10ShaderProgram(const JBGfxProgramDesc* desc);
    ~JBDX10ShaderProgram() override;

    void BindAttribute(uint32_t index, const char* name, JGLEnum format);
    // Replaces the five slots (1 vertex, 2 pixel, 3-5 further stages).
    void SetShaders(JBDX10Shader* const shaders[5]);
    bool Link(ID3D10Device* device);
    // Sets the shaders and the input layout for the vertices the array
    // describes (none: the program's own packing).
    bool Apply(ID3D10Device* device, const JBDX10VertexArray* vertices = nullptr);
    // Whether the pixel stage's inputs are all among the vertex stage's
    // outputs (by semantic); prints the first one missing.
    static bool SignaturesMatch(ID3DBlob* vertexCode, ID3DBlob* pixelCode);
    // The register b<n> the linked stages read the named constant buffer
    // from, or 0xFFFFFFFF when neither reads one of that name.
    uint32_t ConstantBufferRegister(const char* name) const;

    uint32_t formats[JBDX10_MAX_ATTRIBUTES] = {};
    const char* semantics[JBDX10_MAX_ATTRIBUTES] = {};
    uint32_t status = JBDX10_PROGRAM_NOT_LINKED;
    JBDX10Shader* shaders[6] = {};  // slots 1-5; referenced once linked
    bool shadersReferenced = false;
    // The constant buffers of the compiled stages by name, with the register
    // each is read from (as reflection gives them at link time).
    std::vector<std::pair<std::string, uint32_t>> constantBuffers;
    // Made on first use: the attributes packed one after another in the
    // program's formats.
    ID3D10InputLayout* inputLayout = nullptr;
    // Vertices laid out otherwise (a vertex format with its own offsets or
    // component counts) get a layout of their own each, kept with the
    // elements it was made from.
    struct FedLayout {
        DXGI_FORMAT formats[JBDX10_MAX_ATTRIBUTES];
        UINT offsets[JBDX10_MAX_ATTRIBUTES];
        ID3D10InputLayout* layout;
    };
    std::vector<FedLayout> fedLayouts;

private:
    void ReleaseLayouts();
    void ReflectConstantBuffers();
};

// ---------------------------------------------------------------------------
// Vertex arrays and states

class JBDX10VertexArray : public JBDX10Resource {
public:
    explicit JBDX10VertexArray(const JBGfxDesc* desc) : JBDX10Resource(desc) {}
    ~JBDX10VertexArray() override;
    void SetBuffer(JBDX10Buffer* buffer, uint32_t stride);
    // Records where attribute `index` lies in each vertex and how it is
    // stored; true when that differs from what was recorded before.
    bool SetAttribute(uint32_t index, int32_t components, JGLEnum type, bool normalized, uint64_t offset);
    void Bind(ID3D10Device* device);

    JBDX10Buffer* vertexBuffer = nullptr;  // referenced
    uint32_t stride = 0;
    uint32_t second = 0;
    // Per attribute: its format (UNKNOWN when never given, or stored in a
    // way no input element reads) and its byte offset in the vertex.
    DXGI_FORMAT attributeFormats[JBDX10_MAX_ATTRIBUTES] = {};
    UINT attributeOffsets[JBDX10_MAX_ATTRIBUTES] = {};
};

// The Direct3D state objects of the draw states frozen from the same
// settings, shared: the thousands of props of a scene, each with a draw
// state of its own, are mostly drawn alike and then hold one set between
// them. Each object handed out comes with a reference for the caller.
class JBDX10StateCache {
public:
    JBDX10StateCache() = default;
    JBDX10StateCache(const JBDX10StateCache&) = delete;
    JBDX10StateCache& operator=(const JBDX10StateCache&) = delete;
    ~JBDX10StateCache();
    ID3D10BlendState* Blend(ID3D10Device* device, const D3D10_BLEND_DESC& desc);
    ID3D10RasterizerState* Rasterizer(ID3D10Device* device, const D3D10_RASTERIZER_DESC& desc);
    ID3D10DepthStencilState* DepthStencil(ID3D10Device* device, const D3D10_DEPTH_STENCIL_DESC& desc);

    // Past this many distinct settings of a kind further ones are made for
    // their caller alone.
    static constexpr size_t kLimit = 64;

private:
    template <class Desc, class Object>
    struct Entry {
        Desc desc;
        Object* object;
    };
    std::vector<Entry<D3D10_BLEND_DESC, ID3D10BlendState>> mBlends;
    std::vector<Entry<D3D10_RASTERIZER_DESC, ID3D10RasterizerState>> mRasterizers;
    std::vector<Entry<D3D10_DEPTH_STENCIL_DESC, ID3D10DepthStencilState>> mDepthStencils;
};

class JBDX10DrawState : public JBDX10Resource {
public:
    explicit JBDX10DrawState(const JBGfxDesc* desc) : JBDX10Resource(desc) {}
    ~JBDX10DrawState() override;
    // Freezes the settings at the first call (the state objects from the
    // cache when one is given); later calls only follow the scissor switch.
    void Build(ID3D10Device* device, JBDX10ShaderProgram* program, JBDX10Framebuffer* framebuffer,
               const D3D10_DEPTH_STENCIL_DESC& depthStencil, const D3D10_RASTERIZER_DESC& rasterizer,
               const D3D10_BLEND_DESC& blend, uint32_t stencilReference, JBDX10StateCache* cache = nullptr);
    bool Apply(ID3D10Device* device, const JBDX10VertexArray* vertices = nullptr);
    // Whether both are built and draw with the same program and states.
    bool DrawsLike(const JBDX10DrawState& other) const;

    bool built = false;
    ID3D10DepthStencilState* depthStencilState = nullptr;
    ID3D10RasterizerState* rasterizerState = nullptr;
    D3D10_RASTERIZER_DESC rasterizerDesc{};  // what rasterizerState was made from
    ID3D10BlendState* blendState = nullptr;
    uint32_t stencilReference = 0;
    JBDX10ShaderProgram* program = nullptr;  // referenced
};

class JBDX10ResourceState : public JBDX10Resource {
public:
    explicit JBDX10ResourceState(const JBGfxDesc* desc) : JBDX10Resource(desc) {}
};

struct JBDX10BufferBinding {
    JBDX10Buffer* buffer = nullptr;
    uint32_t index = 0;
};

// ---------------------------------------------------------------------------
// The uniform pool

constexpr uint32_t JBDX10_FRAMES = 3;
constexpr uint32_t JBDX10_SIZE_CLASSES = 17;

// One size class of the uniform pool in one frame.
class JBDX10BufferPage {
public:
    JBDX10BufferPage(uint32_t bufferSize, JGLEnum target) : bufferSize(bufferSize), target(target) {}
    ~JBDX10BufferPage();
    JBDX10BufferPage(JBDX10BufferPage&& other) noexcept;
    JBDX10BufferPage(const JBDX10BufferPage&) = delete;
    ID3D10Buffer* NextBuffer(ID3D10Device* device);

    std::vector<ID3D10Buffer*> buffers;  // owned
    uint32_t bufferSize;
    JGLEnum target;
    int32_t current = -1;
};

// The size class of a uniform reservation: ceil(log2(size)) - 8, at least 0.
uint32_t JBDX10SizeClass(uint64_t size);

class JBDX10BufferPoolPage {
public:
    JBDX10BufferPoolPage();
    std::vector<JBDX10BufferPage> classes;
};

class JBDX10BufferPool {
public:
    JBDX10BufferPool();
    // A whole buffer of the reservation's size class (offset 0), or null
    // above the largest class.
    ID3D10Buffer* Allocate(ID3D10Device* device, uint64_t size);
    void NextFrame();

    std::vector<JBDX10BufferPoolPage> pages;
    uint32_t frame = 0;
};

// Our own Direct3D 10 / DXGI surface: exactly the objects, methods, fields
// and numbers the engine's Direct3D 10 backend and window adapter call, in
// the platform's shape (reference-counted interfaces, HRESULT results,
// descriptor structs), so that the backend can be built and tested on a
// machine without Direct3D.
//
// Two devices implement it: D3D10RecordingDevice (every call recorded,
// buffer and texture bytes kept, for exact tests) and the device over an
// OpenGL 3.3 context. D3DCompile (D3DCompiler.h) compiles HLSL for both.
//
// Sections: results and numbers; descriptors; objects; the device; the
// swap chain; DXGI's device, adapter and factory; creation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Results and numbers

using HRESULT = int32_t;
using UINT = uint32_t;
using INT = int32_t;
using BOOL = int32_t;
using FLOAT = float;
using SIZE_T = size_t;
using LPCSTR = const char*;

constexpr HRESULT S_OK = 0;
// The number is above INT32_MAX, hence the cast: its top bit becomes the sign, so 0x80004005 reads
// as -2147467259 and FAILED recognises it by that sign alone.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
// Every non-negative value counts as success, not S_OK alone, so results are tested with these two
// functions and not by comparing with S_OK.
inline bool SUCCEEDED(HRESULT r) { return r >= 0; }
inline bool FAILED(HRESULT r) { return r < 0; }

// The OpenGL device picks a texture's storage in a switch over these names and falls back to
// GL_RGBA8 for the rest, so a texture format added here needs a case there too.
// DXGI_FORMAT_B8G8R8A8_UNORM relies on that fallback: UpdateSubresource puts its channels in order
// by uploading as GL_BGRA.
enum DXGI_FORMAT : uint32_t {
    DXGI_FORMAT_UNKNOWN = 0,
    DXGI_FORMAT_R32G32B32A32_FLOAT = 2,
    DXGI_FORMAT_R32G32B32_FLOAT = 6,
    DXGI_FORMAT_R16G16B16A16_FLOAT = 10,
    DXGI_FORMAT_R32G32_FLOAT = 16,
    DXGI_FORMAT_R8G8B8A8_UNORM = 28,
    DXGI_FORMAT_R32_FLOAT = 41,
    DXGI_FORMAT_R32_UINT = 42,
    DXGI_FORMAT_D24_UNORM_S8_UINT = 45,
    DXGI_FORMAT_R16_UINT = 57,
    DXGI_FORMAT_R8_UNORM = 61,
    DXGI_FORMAT_R8_UINT = 62,
    DXGI_FORMAT_B8G8R8A8_UNORM = 87,
};

// The usage picks the storage path in the OpenGL device. Map there refuses a buffer that is not
// dynamic and a texture that is not staging; a staging texture is plain memory for reading back.
enum D3D10_USAGE : uint32_t {
    D3D10_USAGE_DEFAULT = 0,
    D3D10_USAGE_IMMUTABLE = 1,
    D3D10_USAGE_DYNAMIC = 2,
    D3D10_USAGE_STAGING = 3,
};

// Bits to be combined in BindFlags. The OpenGL device reads the vertex and index bits to choose
// how a dynamic buffer is written: with 0x1 or 0x2 set it is mapped in the driver, with 0x4 alone
// it goes through a copy in memory.
enum D3D10_BIND_FLAG : uint32_t {
    D3D10_BIND_VERTEX_BUFFER = 0x1,
    D3D10_BIND_INDEX_BUFFER = 0x2,
    D3D10_BIND_CONSTANT_BUFFER = 0x4,
    D3D10_BIND_SHADER_RESOURCE = 0x8,
    D3D10_BIND_RENDER_TARGET = 0x20,
    D3D10_BIND_DEPTH_STENCIL = 0x40,
};

enum D3D10_CPU_ACCESS_FLAG : uint32_t {
    D3D10_CPU_ACCESS_WRITE = 0x10000,
    D3D10_CPU_ACCESS_READ = 0x20000,
};

// In the OpenGL device a dynamic vertex or index buffer takes the two write modes and fails for
// D3D10_MAP_READ, while a dynamic constant buffer hands out its copy whatever the mode.
enum D3D10_MAP : uint32_t {
    D3D10_MAP_READ = 1,
    D3D10_MAP_WRITE_DISCARD = 4,
    D3D10_MAP_WRITE_NO_OVERWRITE = 5,
};

// Bits, so that 0x1 | 0x2 = 0x3 clears depth and stencil in one call.
enum D3D10_CLEAR_FLAG : uint32_t {
    D3D10_CLEAR_DEPTH = 0x1,
    D3D10_CLEAR_STENCIL = 0x2,
};

// The value is built from three bits, each meaning linear when set: 0x10 for minification, 0x04
// for magnification, 0x01 between mip levels. So 0x14 filters within a level and takes the nearest
// level. GLSampler decodes the bits and does not look at the names.
enum D3D10_FILTER : uint32_t {
    D3D10_FILTER_MIN_MAG_MIP_POINT = 0x00,
    D3D10_FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x01,
    D3D10_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x04,
    D3D10_FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x05,
    D3D10_FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
    D3D10_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11,
    D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    D3D10_FILTER_MIN_MAG_MIP_LINEAR = 0x15,
};

// GLSampler turns wrap into GL_REPEAT and any other value into GL_CLAMP_TO_EDGE, so a mode added
// here needs its own case there.
enum D3D10_TEXTURE_ADDRESS_MODE : uint32_t {
    D3D10_TEXTURE_ADDRESS_WRAP = 1,
    D3D10_TEXTURE_ADDRESS_CLAMP = 3,
};

// The values run from 1 to 8 without a gap, and Compare in the OpenGL device uses them as an index
// into its table: renumbering one here changes which OpenGL test it selects.
enum D3D10_COMPARISON_FUNC : uint32_t {
    D3D10_COMPARISON_NEVER = 1,
    D3D10_COMPARISON_LESS = 2,
    D3D10_COMPARISON_EQUAL = 3,
    D3D10_COMPARISON_LESS_EQUAL = 4,
    D3D10_COMPARISON_GREATER = 5,
    D3D10_COMPARISON_NOT_EQUAL = 6,
    D3D10_COMPARISON_GREATER_EQUAL = 7,
    D3D10_COMPARISON_ALWAYS = 8,
};

enum D3D10_BLEND : uint32_t {
    D3D10_BLEND_ZERO = 1,
    D3D10_BLEND_ONE = 2,
    D3D10_BLEND_SRC_COLOR = 3,
    D3D10_BLEND_INV_SRC_COLOR = 4,
    D3D10_BLEND_SRC_ALPHA = 5,
    D3D10_BLEND_INV_SRC_ALPHA = 6,
    D3D10_BLEND_DEST_ALPHA = 7,
    D3D10_BLEND_INV_DEST_ALPHA = 8,
    D3D10_BLEND_DEST_COLOR = 9,
    D3D10_BLEND_INV_DEST_COLOR = 10,
    D3D10_BLEND_SRC_ALPHA_SAT = 11,
};

enum D3D10_BLEND_OP : uint32_t {
    D3D10_BLEND_OP_ADD = 1,
    D3D10_BLEND_OP_SUBTRACT = 2,
    D3D10_BLEND_OP_REV_SUBTRACT = 3,
    D3D10_BLEND_OP_MIN = 4,
    D3D10_BLEND_OP_MAX = 5,
};

// Also a table index, for StencilOp in the OpenGL device. The SAT pair stops at the ends of the
// stencil range; plain INCR and DECR wrap, from 255 to 0 and back.
enum D3D10_STENCIL_OP : uint32_t {
    D3D10_STENCIL_OP_KEEP = 1,
    D3D10_STENCIL_OP_ZERO = 2,
    D3D10_STENCIL_OP_REPLACE = 3,
    D3D10_STENCIL_OP_INCR_SAT = 4,
    D3D10_STENCIL_OP_DECR_SAT = 5,
    D3D10_STENCIL_OP_INVERT = 6,
    D3D10_STENCIL_OP_INCR = 7,
    D3D10_STENCIL_OP_DECR = 8,
};

enum D3D10_FILL_MODE : uint32_t { D3D10_FILL_SOLID = 3 };

// No culling is 1 and not 0, so it has to be tested by name. The OpenGL device would treat a
// zero-filled value as culling back faces.
enum D3D10_CULL_MODE : uint32_t {
    D3D10_CULL_NONE = 1,
    D3D10_CULL_FRONT = 2,
    D3D10_CULL_BACK = 3,
};

enum D3D10_PRIMITIVE_TOPOLOGY : uint32_t {
    D3D10_PRIMITIVE_TOPOLOGY_POINTLIST = 1,
    D3D10_PRIMITIVE_TOPOLOGY_LINELIST = 2,
    D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
};

enum D3D10_INPUT_CLASSIFICATION : uint32_t { D3D10_INPUT_PER_VERTEX_DATA = 0 };
enum D3D10_DEPTH_WRITE_MASK : uint32_t { D3D10_DEPTH_WRITE_MASK_ZERO = 0, D3D10_DEPTH_WRITE_MASK_ALL = 1 };
enum D3D10_SRV_DIMENSION : uint32_t { D3D10_SRV_DIMENSION_TEXTURE2D = 4 };
enum D3D10_DRIVER_TYPE : uint32_t { D3D10_DRIVER_TYPE_HARDWARE = 0 };
enum D3D10_RAISE_FLAG : uint32_t { D3D10_RAISE_FLAG_DRIVER_INTERNAL_ERROR = 1 };
// D3D10CreateDeviceAndSwapChain compares its sdkVersion argument with this and answers any other
// number with E_INVALIDARG.
constexpr UINT D3D10_SDK_VERSION = 29;

// The window a swap chain presents to. Here it is the SDL window itself
// (an SDL_Window*), which the OpenGL-backed swap chain needs.
using HWND = void*;
using HMODULE = void*;

enum DXGI_USAGE : uint32_t { DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20 };
enum DXGI_SWAP_EFFECT : uint32_t { DXGI_SWAP_EFFECT_DISCARD = 0 };
enum DXGI_SWAP_CHAIN_FLAG : uint32_t { DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH = 2 };
enum DXGI_MODE_SCANLINE_ORDER : uint32_t { DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED = 0 };
enum DXGI_MODE_SCALING : uint32_t { DXGI_MODE_SCALING_UNSPECIFIED = 0 };
// MakeWindowAssociation: DXGI leaves the window alone (no Alt+Enter).
constexpr UINT DXGI_MWA_NO_WINDOW_CHANGES = 1;
// The arrays in D3D10_BLEND_DESC and kMaxTargets in the OpenGL device have the same size of 8.
// They must stay in step, because Prepare walks those arrays up to kMaxTargets.
constexpr UINT D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT = 8;

// ---------------------------------------------------------------------------
// Descriptors (only the fields the engine fills)

struct D3D10_BUFFER_DESC {
    // In bytes, and fixed for the buffer's life: the OpenGL device drops an UpdateSubresource
    // whose box reaches past it.
    UINT ByteWidth = 0;
    D3D10_USAGE Usage = D3D10_USAGE_DEFAULT;
    UINT BindFlags = 0;
    UINT CPUAccessFlags = 0;
    UINT MiscFlags = 0;
};

struct DXGI_SAMPLE_DESC {
    UINT Count = 1;
    UINT Quality = 0;
};

struct D3D10_TEXTURE2D_DESC {
    UINT Width = 0;
    UINT Height = 0;
    // Each level halves the one before, rounding down but not below 1: a 64 by 16 texture has a
    // level 5 of 2 by 1. The OpenGL device takes 0 as one level.
    UINT MipLevels = 1;
    // With a single slice the subresource index is the mip level itself, which is how the OpenGL
    // device's UpdateSubresource reads it.
    UINT ArraySize = 1;
    DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
    DXGI_SAMPLE_DESC SampleDesc;
    D3D10_USAGE Usage = D3D10_USAGE_DEFAULT;
    UINT BindFlags = 0;
    UINT CPUAccessFlags = 0;
    UINT MiscFlags = 0;
};

struct D3D10_SHADER_RESOURCE_VIEW_DESC {
    DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
    D3D10_SRV_DIMENSION ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
    struct {
        UINT MostDetailedMip = 0;
        UINT MipLevels = 1;
    } Texture2D;
};

struct D3D10_SAMPLER_DESC {
    D3D10_FILTER Filter = D3D10_FILTER_MIN_MAG_MIP_POINT;
    D3D10_TEXTURE_ADDRESS_MODE AddressU = D3D10_TEXTURE_ADDRESS_CLAMP;
    D3D10_TEXTURE_ADDRESS_MODE AddressV = D3D10_TEXTURE_ADDRESS_CLAMP;
    D3D10_TEXTURE_ADDRESS_MODE AddressW = D3D10_TEXTURE_ADDRESS_CLAMP;
    FLOAT MipLODBias = 0;
    UINT MaxAnisotropy = 1;
    D3D10_COMPARISON_FUNC ComparisonFunc = D3D10_COMPARISON_NEVER;
    FLOAT BorderColor[4] = {0, 0, 0, 0};
    FLOAT MinLOD = 0;
    // Sampling stops at this level, so a texture with more than two mip levels needs a larger
    // value for its smaller levels to be used.
    FLOAT MaxLOD = 1;
};

// The OpenGL device applies a default-constructed descriptor when a null rasterizer, blend or
// depth-stencil state is set. Changing a default in one of these three structs therefore also
// changes what null means.
struct D3D10_RASTERIZER_DESC {
    D3D10_FILL_MODE FillMode = D3D10_FILL_SOLID;
    D3D10_CULL_MODE CullMode = D3D10_CULL_NONE;
    BOOL FrontCounterClockwise = 0;
    INT DepthBias = 0;
    FLOAT DepthBiasClamp = 0;
    FLOAT SlopeScaledDepthBias = 0;
    // With 0, geometry in front of the near plane or behind the far plane is kept and its depth
    // clamped; the OpenGL device does this with GL_DEPTH_CLAMP.
    BOOL DepthClipEnable = 0;
    BOOL ScissorEnable = 0;
    BOOL MultisampleEnable = 0;
    BOOL AntialiasedLineEnable = 0;
};

struct D3D10_BLEND_DESC {
    BOOL AlphaToCoverageEnable = 0;
    // One switch per render target, while the factors and operations below are shared by all
    // targets.
    BOOL BlendEnable[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    D3D10_BLEND SrcBlend = D3D10_BLEND_ONE;
    D3D10_BLEND DestBlend = D3D10_BLEND_ZERO;
    D3D10_BLEND_OP BlendOp = D3D10_BLEND_OP_ADD;
    D3D10_BLEND SrcBlendAlpha = D3D10_BLEND_ONE;
    D3D10_BLEND DestBlendAlpha = D3D10_BLEND_ZERO;
    D3D10_BLEND_OP BlendOpAlpha = D3D10_BLEND_OP_ADD;
    // One bit per channel: red 1, green 2, blue 4, alpha 8. So 15 writes everything and 7 leaves
    // alpha untouched.
    uint8_t RenderTargetWriteMask[8] = {15, 15, 15, 15, 15, 15, 15, 15};
};

struct D3D10_DEPTH_STENCILOP_DESC {
    // One of the three operations runs per sample: this one when the stencil test fails, the next
    // when it passes but depth fails, the third when both pass.
    D3D10_STENCIL_OP StencilFailOp = D3D10_STENCIL_OP_KEEP;
    D3D10_STENCIL_OP StencilDepthFailOp = D3D10_STENCIL_OP_KEEP;
    D3D10_STENCIL_OP StencilPassOp = D3D10_STENCIL_OP_KEEP;
    D3D10_COMPARISON_FUNC StencilFunc = D3D10_COMPARISON_ALWAYS;
};

struct D3D10_DEPTH_STENCIL_DESC {
    BOOL DepthEnable = 0;
    D3D10_DEPTH_WRITE_MASK DepthWriteMask = D3D10_DEPTH_WRITE_MASK_ALL;
    D3D10_COMPARISON_FUNC DepthFunc = D3D10_COMPARISON_LESS;
    BOOL StencilEnable = 0;
    // The read mask is applied to both the reference and the stored value before they are
    // compared; the write mask limits which stored bits an operation may change.
    uint8_t StencilReadMask = 0xFF;
    uint8_t StencilWriteMask = 0xFF;
    D3D10_DEPTH_STENCILOP_DESC FrontFace;
    D3D10_DEPTH_STENCILOP_DESC BackFace;
};

struct D3D10_INPUT_ELEMENT_DESC {
    // The name without its index, compared without regard to case: "texcoord" with SemanticIndex 1
    // feeds the shader input TEXCOORD1. The OpenGL device reads the string during
    // CreateInputLayout and does not keep the pointer.
    LPCSTR SemanticName = nullptr;
    UINT SemanticIndex = 0;
    DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
    UINT InputSlot = 0;
    // Bytes from the start of the vertex. The OpenGL device adds it to the offset given with the
    // vertex buffer, so it must be a real offset for each element.
    UINT AlignedByteOffset = 0;
    D3D10_INPUT_CLASSIFICATION InputSlotClass = D3D10_INPUT_PER_VERTEX_DATA;
    UINT InstanceDataStepRate = 0;
};

struct D3D10_VIEWPORT {
    // The origin is the top left corner with y running down. The OpenGL device converts this when
    // it draws to the window, so callers use the same numbers for the window and for textures.
    INT TopLeftX = 0;
    INT TopLeftY = 0;
    UINT Width = 0;
    UINT Height = 0;
    FLOAT MinDepth = 0;
    FLOAT MaxDepth = 1;
};

struct D3D10_RECT {
    int32_t left = 0;
    int32_t top = 0;
    // Right and bottom are exclusive: left 10 and right 30 cover 20 columns, 10 to 29.
    int32_t right = 0;
    int32_t bottom = 0;
};

struct D3D10_BOX {
    // For a buffer, left and right are byte offsets; for a texture, the sides are texels, with
    // right and bottom exclusive. A default box is empty, since its right and bottom are 0, and
    // the OpenGL device ignores an update or copy with such a box.
    UINT left = 0;
    UINT top = 0;
    UINT front = 0;
    UINT right = 0;
    UINT bottom = 0;
    UINT back = 1;
};

struct D3D10_MAPPED_TEXTURE2D {
    void* pData = nullptr;
    // Bytes from one row to the next. Readers step by this value and not by a width of their own;
    // the OpenGL device gives Width * 4, so 256 for 64 texels.
    UINT RowPitch = 0;
};

struct DXGI_RATIONAL {
    UINT Numerator = 0;
    UINT Denominator = 0;
};

struct DXGI_MODE_DESC {
    UINT Width = 0;
    UINT Height = 0;
    DXGI_RATIONAL RefreshRate;
    // D3D10CreateDeviceAndSwapChain accepts DXGI_FORMAT_R8G8B8A8_UNORM here and nothing else, so
    // the default has to be replaced.
    DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
    DXGI_MODE_SCANLINE_ORDER ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    DXGI_MODE_SCALING Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
};

struct DXGI_SWAP_CHAIN_DESC {
    DXGI_MODE_DESC BufferDesc;
    DXGI_SAMPLE_DESC SampleDesc;
    UINT BufferUsage = 0;
    UINT BufferCount = 0;
    HWND OutputWindow = nullptr;
    // The default of 0 is refused with E_INVALIDARG by D3D10CreateDeviceAndSwapChain: a caller
    // must set 1 explicitly.
    BOOL Windowed = 0;
    DXGI_SWAP_EFFECT SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    UINT Flags = 0;
};

// ---------------------------------------------------------------------------
// Objects. Each is reference-counted in the platform's way: made with a
// count of 1 for its creator, deleted by the Release that reaches 0.

// Interface identities for QueryInterface and GetParent. The numbers are
// this layer's own: only the layer compares them.
struct IID {
    uint32_t value;
    bool operator==(const IID& other) const { return value == other.value; }
};
using REFIID = const IID&;
constexpr IID IID_IDXGIDevice = {1};
constexpr IID IID_IDXGIAdapter = {2};
constexpr IID IID_IDXGIFactory = {3};

class IUnknown {
public:
    // Another interface of the same object, with a reference for the
    // caller; E_NOINTERFACE when the object has none of that identity.
    virtual HRESULT QueryInterface(REFIID iid, void** object) {
        // Cleared before failing, so that a caller who ignores the result holds null and not an
        // uninitialised pointer.
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    UINT AddRef() { return static_cast<UINT>(mRefs.fetch_add(1) + 1); }
    // The atomic subtraction returns the old count, so just one caller can see 0 even when several
    // threads release at once. The result is kept in a local because the object, and mRefs with
    // it, is gone after the delete.
    UINT Release() {
        int left = mRefs.fetch_sub(1) - 1;
        if (left == 0) delete this;
        return static_cast<UINT>(left);
    }

protected:
    // Protected, so that code outside the class tree cannot delete an object others still hold;
    // virtual, so that the delete in Release runs the destructor of the real class.
    virtual ~IUnknown() = default;

private:
    // Starting at 1 means a creation method can hand out what it made with new and no AddRef. An
    // extra AddRef there would leak the object.
    std::atomic<int> mRefs{1};
};

// The common base lets one method take buffers and textures alike; the OpenGL device tells them
// apart with dynamic_cast.
class ID3D10Resource : public IUnknown {};

class ID3D10Buffer : public ID3D10Resource {
public:
    // The pointer covers the whole buffer from byte 0 and is for use until Unmap, which is what
    // makes the written bytes reach the OpenGL device's draws.
    virtual HRESULT Map(D3D10_MAP mapType, UINT mapFlags, void** data) = 0;
    virtual void Unmap() = 0;
    virtual void GetDesc(D3D10_BUFFER_DESC* desc) = 0;
};

class ID3D10Texture2D : public ID3D10Resource {
public:
    virtual HRESULT Map(UINT subresource, D3D10_MAP mapType, UINT mapFlags, D3D10_MAPPED_TEXTURE2D* mapped) = 0;
    virtual void Unmap(UINT subresource) = 0;
    virtual void GetDesc(D3D10_TEXTURE2D_DESC* desc) = 0;
};

class ID3D10View : public IUnknown {
public:
    // The viewed resource, with a reference for the caller.
    virtual void GetResource(ID3D10Resource** resource) = 0;
};
// Three separate types for one kind of object, so that the compiler rejects a depth view passed
// where a colour or shader view is expected.
class ID3D10RenderTargetView : public ID3D10View {};
class ID3D10ShaderResourceView : public ID3D10View {};
class ID3D10DepthStencilView : public ID3D10View {};

class ID3D10SamplerState : public IUnknown {
public:
    virtual void GetDesc(D3D10_SAMPLER_DESC* desc) = 0;
};
class ID3D10BlendState : public IUnknown {
public:
    virtual void GetDesc(D3D10_BLEND_DESC* desc) = 0;
};
class ID3D10DepthStencilState : public IUnknown {
public:
    virtual void GetDesc(D3D10_DEPTH_STENCIL_DESC* desc) = 0;
};
class ID3D10RasterizerState : public IUnknown {
public:
    virtual void GetDesc(D3D10_RASTERIZER_DESC* desc) = 0;
};
class ID3D10InputLayout : public IUnknown {};
class ID3D10VertexShader : public IUnknown {};
class ID3D10PixelShader : public IUnknown {};

class ID3D10Blob : public IUnknown {
public:
    // The bytes belong to the blob: the pointer is good while a reference to the blob is held.
    virtual void* GetBufferPointer() = 0;
    virtual SIZE_T GetBufferSize() = 0;
};
using ID3DBlob = ID3D10Blob;

// ---------------------------------------------------------------------------
// The device

class ID3D10Device : public IUnknown {
public:
    // Creation
    virtual HRESULT CreateBuffer(const D3D10_BUFFER_DESC* desc, const void* initialData, ID3D10Buffer** buffer) = 0;
    virtual HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const void* initialData,
                                    ID3D10Texture2D** texture) = 0;
    virtual HRESULT CreateShaderResourceView(ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC* desc,
                                             ID3D10ShaderResourceView** view) = 0;
    virtual HRESULT CreateRenderTargetView(ID3D10Resource* resource, const void* desc,
                                           ID3D10RenderTargetView** view) = 0;
    virtual HRESULT CreateDepthStencilView(ID3D10Resource* resource, const void* desc,
                                           ID3D10DepthStencilView** view) = 0;
    virtual HRESULT CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) = 0;
    virtual HRESULT CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) = 0;
    virtual HRESULT CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc, ID3D10DepthStencilState** state) = 0;
    virtual HRESULT CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) = 0;
    // The bytecode is that of the vertex shader the layout will feed. The OpenGL device reads the
    // input list from it and refuses a layout that leaves one of those inputs without an element.
    virtual HRESULT CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                                      SIZE_T length, ID3D10InputLayout** layout) = 0;
    // In the OpenGL device success means that the code's tagged lines could be read. The driver
    // compiles and links at the first draw with a given pair of shaders, and errors are printed
    // then.
    virtual HRESULT CreateVertexShader(const void* bytecode, SIZE_T length, ID3D10VertexShader** shader) = 0;
    virtual HRESULT CreatePixelShader(const void* bytecode, SIZE_T length, ID3D10PixelShader** shader) = 0;

    // Data
    virtual void UpdateSubresource(ID3D10Resource* resource, UINT subresource, const D3D10_BOX* box, const void* data,
                                   UINT rowPitch, UINT depthPitch) = 0;
    // The OpenGL device uses this for reading back: the destination must be a staging texture and
    // the box must be given, otherwise the call does nothing.
    virtual void CopySubresourceRegion(ID3D10Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                                       ID3D10Resource* source, UINT sourceSubresource, const D3D10_BOX* box) = 0;

    // Output merger
    virtual void OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views,
                                    ID3D10DepthStencilView* depthStencil) = 0;
    virtual void OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) = 0;
    virtual void OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) = 0;

    // Rasterizer
    virtual void RSSetState(ID3D10RasterizerState* state) = 0;
    virtual void RSSetViewports(UINT count, const D3D10_VIEWPORT* viewports) = 0;
    virtual void RSSetScissorRects(UINT count, const D3D10_RECT* rects) = 0;

    // Input assembler
    virtual void IASetInputLayout(ID3D10InputLayout* layout) = 0;
    virtual void IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                                    const UINT* offsets) = 0;
    // The OpenGL device draws with DXGI_FORMAT_R16_UINT and DXGI_FORMAT_R32_UINT indices and skips
    // an indexed draw with any other format.
    virtual void IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) = 0;
    virtual void IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) = 0;

    // Shader stages
    virtual void VSSetShader(ID3D10VertexShader* shader) = 0;
    virtual void PSSetShader(ID3D10PixelShader* shader) = 0;
    virtual void VSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) = 0;
    virtual void PSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) = 0;
    virtual void VSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) = 0;
    virtual void PSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) = 0;
    virtual void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) = 0;
    virtual void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) = 0;

    // Clears and draws
    virtual void ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT colour[4]) = 0;
    virtual void ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth, uint8_t stencil) = 0;
    virtual void Draw(UINT vertexCount, UINT startVertex) = 0;
    // baseVertex is added to each index after it is read, and may be negative: index 3 with base
    // 100 fetches vertex 103.
    virtual void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) = 0;

    virtual HRESULT SetExceptionMode(UINT flags) = 0;
    // Hands the commands queued so far to the driver without waiting.
    virtual void Flush() = 0;
};

// ---------------------------------------------------------------------------
// The swap chain

class IDXGISwapChain : public IUnknown {
public:
    // The back buffer at index, with a reference for the caller.
    virtual HRESULT GetBuffer(UINT index, ID3D10Texture2D** buffer) = 0;
    virtual HRESULT Present(UINT syncInterval, UINT flags) = 0;
    // The OpenGL swap chain replaces its back buffer object here, so references and views of the
    // old one should be released first, and a new view made and bound afterwards.
    virtual HRESULT ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags) = 0;
};

// ---------------------------------------------------------------------------
// DXGI's device, adapter and factory: reached from a device through
// QueryInterface(IID_IDXGIDevice), GetAdapter and GetParent(IID_IDXGIFactory),
// only to tell DXGI how to treat the window.

class IDXGIObject : public IUnknown {
public:
    // One step up the chain, from device to adapter or from adapter to factory, with a reference
    // the caller must release. A failed request leaves null in a non-null output.
    virtual HRESULT GetParent(REFIID iid, void** parent) = 0;
};

class IDXGIFactory : public IDXGIObject {
public:
    virtual HRESULT MakeWindowAssociation(HWND window, UINT flags) = 0;
};

class IDXGIAdapter : public IDXGIObject {};

class IDXGIDevice : public IDXGIObject {
public:
    virtual HRESULT GetAdapter(IDXGIAdapter** adapter) = 0;
};

// A DXGI device of the layer whose factory accepts every window
// association and reports it to onAssociation (which may be empty). The
// devices of the layer hand it out from QueryInterface(IID_IDXGIDevice).
using D3D10WindowAssociationFn = void (*)(void* user, HWND window, UINT flags);
// The caller owns the one reference returned. The function and user pointer are copied down to
// each adapter and factory made from it, so user must stay valid as long as one of those can still
// be called.
IDXGIDevice* D3D10MakeDXGIDevice(D3D10WindowAssociationFn onAssociation, void* user);

// ---------------------------------------------------------------------------
// Creation

// A hardware device with a windowed swap chain on desc->OutputWindow (an
// SDL window made with SDL_WINDOW_OPENGL), over an OpenGL 3.3 context on
// that window. A buffer width or height of 0 takes the window's drawable
// size. Only the hardware driver type, no software module and no creation
// flags are offered; anything else is E_INVALIDARG.
HRESULT D3D10CreateDeviceAndSwapChain(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                                      UINT sdkVersion, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain,
                                      ID3D10Device** device);

// The recording Direct3D 10 device.
//
// Sections: buffers and textures; creation; data; pipeline calls; queries;
// DXGI and the swap chain.
#include "d3d10/D3D10RecordingDevice.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Buffers and textures

HRESULT D3D10RecordingBuffer::Map(D3D10_MAP mapType, UINT, void** data) {
    // The pointer handed out is the buffer's own storage, so writes through it land directly in
    // bytes. The contents are left as they were whatever the map type, and lastMap keeps that type
    // for later inspection.
    if (!data) return E_INVALIDARG;
    mapped = true;
    lastMap = mapType;
    *data = bytes.data();
    return S_OK;
}

// Rows are packed without padding. The width is widened to size_t first so that the product is not
// computed in 32 bits. BytesPerPixel reads mDesc, so the descriptor has to be in place before the
// body runs.
D3D10RecordingTexture::D3D10RecordingTexture(const D3D10_TEXTURE2D_DESC& desc) : mDesc(desc) {
    bytes.resize(static_cast<size_t>(desc.Width) * desc.Height * BytesPerPixel());
}

// The storage size, the row pitch and the copy offsets all come from this value. A format with no
// case here counts as four bytes per pixel, so one of another size needs its own case before
// textures use it.
UINT D3D10RecordingTexture::BytesPerPixel() const {
    switch (mDesc.Format) {
        case DXGI_FORMAT_R32G32B32A32_FLOAT: return 16;
        case DXGI_FORMAT_R16G16B16A16_FLOAT: return 8;
        case DXGI_FORMAT_R8_UNORM:
        case DXGI_FORMAT_R8_UINT: return 1;
        default: return 4;
    }
}

// Reads one pixel of a four-byte format as its raw bytes in memory order. In a texture 4 wide,
// Texel(1, 2) starts at (2 * 4 + 1) * 4 = 36.
uint32_t D3D10RecordingTexture::Texel(UINT x, UINT y) const {
    size_t at = (static_cast<size_t>(y) * mDesc.Width + x) * 4;
    // Zero is returned for another pixel size or a read past the end, so a caller cannot tell
    // those cases from a texel that holds zero.
    if (BytesPerPixel() != 4 || at + 4 > bytes.size()) return 0;
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

HRESULT D3D10RecordingTexture::Map(UINT, D3D10_MAP, UINT, D3D10_MAPPED_TEXTURE2D* out) {
    if (!out) return E_INVALIDARG;
    mapped = true;
    out->pData = bytes.data();
    // The pitch is exactly one row of pixels: 10 pixels of R16G16B16A16 give 80 bytes. It has to
    // match the packed layout that the constructor allocates.
    out->RowPitch = mDesc.Width * BytesPerPixel();
    return S_OK;
}

// ---------------------------------------------------------------------------
// Creation

D3D10Call& D3D10RecordingDevice::Record(const char* name) {
    calls.push_back(D3D10Call{name, {}, {}});
    return calls.back();
}

// A negative failCreationsAfter turns failures off and leaves the counter still. Otherwise that
// many creations succeed and the later ones fail: with 2, the counter reads 0 and 1 for the two
// that pass, and the third call finds 2 and fails.
bool D3D10RecordingDevice::CreationFails() { return failCreationsAfter >= 0 && mCreations++ >= failCreationsAfter; }

// The call is logged before it can fail, as in the other Create methods. A failed creation
// therefore shows as an entry with its values but no objects, and the caller's output pointer is
// left untouched.
HRESULT D3D10RecordingDevice::CreateBuffer(const D3D10_BUFFER_DESC* desc, const void*, ID3D10Buffer** buffer) {
    D3D10Call& c = Record("CreateBuffer");
    c.values = {desc->ByteWidth, desc->Usage, desc->BindFlags, desc->CPUAccessFlags};
    if (CreationFails()) return E_FAIL;
    *buffer = new D3D10RecordingBuffer(*desc);
    c.objects = {*buffer};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const void*,
                                              ID3D10Texture2D** texture) {
    D3D10Call& c = Record("CreateTexture2D");
    c.values = {desc->Width, desc->Height, desc->Format, desc->Usage, desc->BindFlags, desc->CPUAccessFlags};
    if (CreationFails()) return E_FAIL;
    *texture = new D3D10RecordingTexture(*desc);
    c.objects = {*texture};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreateShaderResourceView(ID3D10Resource* resource,
                                                       const D3D10_SHADER_RESOURCE_VIEW_DESC* desc,
                                                       ID3D10ShaderResourceView** view) {
    D3D10Call& c = Record("CreateShaderResourceView");
    // Without a descriptor the values stay empty, which sets a default view apart from a described
    // one in the log.
    if (desc)
        c.values = {desc->Format, desc->ViewDimension, desc->Texture2D.MostDetailedMip, desc->Texture2D.MipLevels};
    // The null test comes first, so a call with no resource fails without using up one of the
    // creations that CreationFails counts.
    if (!resource || CreationFails()) return E_FAIL;
    *view = new D3D10RecordingSRV(resource);
    c.objects = {resource, *view};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreateRenderTargetView(ID3D10Resource* resource, const void*,
                                                     ID3D10RenderTargetView** view) {
    D3D10Call& c = Record("CreateRenderTargetView");
    if (!resource || CreationFails()) return E_FAIL;
    *view = new D3D10RecordingRTV(resource);
    c.objects = {resource, *view};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreateDepthStencilView(ID3D10Resource* resource, const void*,
                                                     ID3D10DepthStencilView** view) {
    D3D10Call& c = Record("CreateDepthStencilView");
    if (!resource || CreationFails()) return E_FAIL;
    *view = new D3D10RecordingDSV(resource);
    c.objects = {resource, *view};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) {
    D3D10Call& c = Record("CreateSamplerState");
    c.values = {desc->Filter, desc->AddressU, desc->AddressV, desc->AddressW};
    if (CreationFails()) return E_FAIL;
    *state = new D3D10RecordingSampler(*desc);
    c.objects = {*state};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) {
    D3D10Call& c = Record("CreateBlendState");
    // The log shows only the enable flag and write mask of render target 0. The state object is
    // built from the whole descriptor.
    c.values = {desc->BlendEnable[0], desc->SrcBlend,       desc->DestBlend,    desc->BlendOp,
                desc->SrcBlendAlpha,  desc->DestBlendAlpha, desc->BlendOpAlpha, desc->RenderTargetWriteMask[0]};
    if (CreationFails()) return E_FAIL;
    *state = new D3D10RecordingBlend(*desc);
    c.objects = {*state};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc,
                                                      ID3D10DepthStencilState** state) {
    D3D10Call& c = Record("CreateDepthStencilState");
    c.values = {desc->DepthEnable, desc->DepthWriteMask, desc->DepthFunc, desc->StencilEnable};
    if (CreationFails()) return E_FAIL;
    *state = new D3D10RecordingDepthStencil(*desc);
    c.objects = {*state};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) {
    D3D10Call& c = Record("CreateRasterizerState");
    c.values = {desc->FillMode, desc->CullMode, desc->ScissorEnable};
    if (CreationFails()) return E_FAIL;
    *state = new D3D10RecordingRasterizer(*desc);
    c.objects = {*state};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count,
                                                const void* bytecode, SIZE_T length, ID3D10InputLayout** layout) {
    D3D10Call& c = Record("CreateInputLayout");
    c.values = {count};
    // Every failure is settled before the layout is allocated, so the early return has nothing to
    // free.
    if (!bytecode || length == 0 || CreationFails()) return E_FAIL;
    auto* made = new D3D10RecordingInputLayout();
    for (UINT i = 0; i < count; ++i) {
        made->elements.push_back(elements[i]);
        // A missing semantic name is stored as an empty string, because a std::string cannot be
        // built from a null pointer.
        made->semantics.emplace_back(elements[i].SemanticName ? elements[i].SemanticName : "");
    }
    // The element names stay valid with the layout, not with the caller.
    for (UINT i = 0; i < count; ++i) made->elements[i].SemanticName = made->semantics[i].c_str();
    *layout = made;
    c.objects = {made};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreateVertexShader(const void* bytecode, SIZE_T length, ID3D10VertexShader** shader) {
    D3D10Call& c = Record("CreateVertexShader");
    if (!bytecode || length == 0 || CreationFails()) return E_FAIL;
    auto* made = new D3D10RecordingVertexShader();
    // The length is passed explicitly, so the code is copied in full even if it contains zero
    // bytes. The caller may free its bytecode afterwards.
    made->code.assign(static_cast<const char*>(bytecode), length);
    *shader = made;
    c.objects = {made};
    return S_OK;
}

HRESULT D3D10RecordingDevice::CreatePixelShader(const void* bytecode, SIZE_T length, ID3D10PixelShader** shader) {
    D3D10Call& c = Record("CreatePixelShader");
    if (!bytecode || length == 0 || CreationFails()) return E_FAIL;
    auto* made = new D3D10RecordingPixelShader();
    made->code.assign(static_cast<const char*>(bytecode), length);
    *shader = made;
    c.objects = {made};
    return S_OK;
}

// ---------------------------------------------------------------------------
// Data

void D3D10RecordingDevice::UpdateSubresource(ID3D10Resource* resource, UINT subresource, const D3D10_BOX* box,
                                             const void* data, UINT rowPitch, UINT depthPitch) {
    D3D10Call& c = Record("UpdateSubresource");
    // The log keeps the address of the source data, not its contents. To check what was written,
    // look at the resource's bytes.
    c.objects = {resource, data};
    if (box) c.values = {box->left, box->top, box->front, box->right, box->bottom, box->back, rowPitch};
    if (!resource || !data) return;
    if (auto* buffer = dynamic_cast<D3D10RecordingBuffer*>(resource)) {
        // For a buffer the box is a byte range and only left and right matter. Without a box the
        // whole buffer is overwritten, so data has to supply that many bytes.
        size_t left = box ? box->left : 0;
        size_t right = box ? box->right : buffer->bytes.size();
        // A range that does not fit is dropped whole rather than clipped. The call is in the log
        // by then, so the entry alone does not prove that bytes changed.
        if (right > buffer->bytes.size() || left > right) return;
        std::memcpy(buffer->bytes.data() + left, data, right - left);
    } else if (auto* texture = dynamic_cast<D3D10RecordingTexture*>(resource)) {
        UINT bpp = texture->BytesPerPixel();
        UINT left = box ? box->left : 0, top = box ? box->top : 0;
        UINT right = box ? box->right : texture->mDesc.Width, bottom = box ? box->bottom : texture->mDesc.Height;
        if (right > texture->mDesc.Width || bottom > texture->mDesc.Height || left > right || top > bottom) return;
        // The source starts at the box's corner, hence y - top, while the destination offset
        // counts from the texture's corner. With a texture 8 wide at 4 bytes per pixel and a box
        // from (2, 1) to (4, 3), row 1 goes to byte (8 + 2) * 4 = 40 from data, and row 2 to byte
        // 72 from data + rowPitch. Each row copies 8 bytes.
        for (UINT y = top; y < bottom; ++y)
            std::memcpy(&texture->bytes[(static_cast<size_t>(y) * texture->mDesc.Width + left) * bpp],
                        static_cast<const uint8_t*>(data) + static_cast<size_t>(y - top) * rowPitch,
                        static_cast<size_t>(right - left) * bpp);
    }
}

void D3D10RecordingDevice::CopySubresourceRegion(ID3D10Resource* destination, UINT, UINT x, UINT y, UINT,
                                                 ID3D10Resource* source, UINT, const D3D10_BOX* box) {
    D3D10Call& c = Record("CopySubresourceRegion");
    c.objects = {destination, source};
    if (box) c.values = {x, y, box->left, box->top, box->right, box->bottom};
    auto* to = dynamic_cast<D3D10RecordingTexture*>(destination);
    auto* from = dynamic_cast<D3D10RecordingTexture*>(source);
    // Pixels move only between two textures with a box given. The formats may differ as long as
    // the pixel size agrees, since the bytes are copied without conversion.
    if (!to || !from || !box || to->BytesPerPixel() != from->BytesPerPixel()) return;
    UINT bpp = to->BytesPerPixel();
    for (UINT row = box->top; row < box->bottom; ++row) {
        // Maps the source row to its destination row: with y = 10 and a box starting at row 3,
        // source row 4 lands on row 11. Rows only increase, so the first one outside either
        // texture ends the copy.
        UINT ty = y + row - box->top;
        if (ty >= to->mDesc.Height || row >= from->mDesc.Height) break;
        // The width is clipped to the source here and to the destination below. A box from 6 to 12
        // in a source 10 wide leaves 4 pixels, and writing at x = 6 into a destination 8 wide
        // leaves 2.
        UINT width = std::min(box->right, from->mDesc.Width) - std::min(box->left, from->mDesc.Width);
        width = std::min(width, to->mDesc.Width > x ? to->mDesc.Width - x : 0);
        std::memcpy(&to->bytes[(static_cast<size_t>(ty) * to->mDesc.Width + x) * bpp],
                    &from->bytes[(static_cast<size_t>(row) * from->mDesc.Width + box->left) * bpp],
                    static_cast<size_t>(width) * bpp);
    }
}

// ---------------------------------------------------------------------------
// Pipeline calls

void D3D10RecordingDevice::OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views,
                                              ID3D10DepthStencilView* depthStencil) {
    D3D10Call& c = Record("OMSetRenderTargets");
    c.values = {count};
    // Null views are recorded too, so an object's index equals its target slot. The depth view
    // follows at index count, even when it is null.
    for (UINT i = 0; i < count; ++i) c.objects.push_back(views ? views[i] : nullptr);
    c.objects.push_back(depthStencil);
}

void D3D10RecordingDevice::OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) {
    D3D10Call& c = Record("OMSetBlendState");
    // Only the address of the blend factor is kept. It can show whether one was passed, but should
    // not be read through later, as the caller's array may be gone.
    c.objects = {state, blendFactor};
    c.values = {sampleMask};
}

void D3D10RecordingDevice::OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) {
    D3D10Call& c = Record("OMSetDepthStencilState");
    c.objects = {state};
    c.values = {stencilRef};
}

void D3D10RecordingDevice::RSSetState(ID3D10RasterizerState* state) { Record("RSSetState").objects = {state}; }

void D3D10RecordingDevice::RSSetViewports(UINT count, const D3D10_VIEWPORT* v) {
    D3D10Call& c = Record("RSSetViewports");
    c.values = {count};
    // Only the first viewport is written out, after the count: one viewport gives five values,
    // count first. The scissor rectangles below follow the same pattern.
    if (count && v) c.values.insert(c.values.end(), {v->TopLeftX, v->TopLeftY, v->Width, v->Height});
}

void D3D10RecordingDevice::RSSetScissorRects(UINT count, const D3D10_RECT* r) {
    D3D10Call& c = Record("RSSetScissorRects");
    c.values = {count};
    if (count && r) c.values.insert(c.values.end(), {r->left, r->top, r->right, r->bottom});
}

void D3D10RecordingDevice::IASetInputLayout(ID3D10InputLayout* layout) {
    Record("IASetInputLayout").objects = {layout};
}

void D3D10RecordingDevice::IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers,
                                              const UINT* strides, const UINT* offsets) {
    D3D10Call& c = Record("IASetVertexBuffers");
    c.values = {startSlot, count};
    // Strides and offsets alternate after the two leading values, so the i-th buffer's stride is
    // at index 2 + 2 * i and its offset is next to it. All three arrays must hold count entries.
    for (UINT i = 0; i < count; ++i) {
        c.objects.push_back(buffers[i]);
        c.values.push_back(strides[i]);
        c.values.push_back(offsets[i]);
    }
}

void D3D10RecordingDevice::IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) {
    D3D10Call& c = Record("IASetIndexBuffer");
    c.objects = {buffer};
    c.values = {format, offset};
}

void D3D10RecordingDevice::IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) {
    Record("IASetPrimitiveTopology").values = {topology};
}

void D3D10RecordingDevice::VSSetShader(ID3D10VertexShader* shader) { Record("VSSetShader").objects = {shader}; }
void D3D10RecordingDevice::PSSetShader(ID3D10PixelShader* shader) { Record("PSSetShader").objects = {shader}; }

namespace {
// Shared by the shader resource, sampler and constant buffer setters. Object i belongs to slot
// startSlot + i, and a null array is logged as count null objects, the same as an array of nulls.
template <class T>
void RecordSlots(D3D10Call& c, UINT startSlot, UINT count, T* const* items) {
    c.values = {startSlot, count};
    for (UINT i = 0; i < count; ++i) c.objects.push_back(items ? items[i] : nullptr);
}
}  // namespace

void D3D10RecordingDevice::VSSetShaderResources(UINT s, UINT n, ID3D10ShaderResourceView* const* v) {
    RecordSlots(Record("VSSetShaderResources"), s, n, v);
}
void D3D10RecordingDevice::PSSetShaderResources(UINT s, UINT n, ID3D10ShaderResourceView* const* v) {
    RecordSlots(Record("PSSetShaderResources"), s, n, v);
}
void D3D10RecordingDevice::VSSetSamplers(UINT s, UINT n, ID3D10SamplerState* const* v) {
    RecordSlots(Record("VSSetSamplers"), s, n, v);
}
void D3D10RecordingDevice::PSSetSamplers(UINT s, UINT n, ID3D10SamplerState* const* v) {
    RecordSlots(Record("PSSetSamplers"), s, n, v);
}
void D3D10RecordingDevice::VSSetConstantBuffers(UINT s, UINT n, ID3D10Buffer* const* v) {
    RecordSlots(Record("VSSetConstantBuffers"), s, n, v);
}
void D3D10RecordingDevice::PSSetConstantBuffers(UINT s, UINT n, ID3D10Buffer* const* v) {
    RecordSlots(Record("PSSetConstantBuffers"), s, n, v);
}

void D3D10RecordingDevice::ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT colour[4]) {
    D3D10Call& c = Record("ClearRenderTargetView");
    c.objects = {view};
    // The colour in 1/1000ths, so tests compare integers.
    for (int i = 0; i < 4; ++i) c.values.push_back(static_cast<int64_t>(colour[i] * 1000.0f + 0.5f));
}

void D3D10RecordingDevice::ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth,
                                                 uint8_t stencil) {
    D3D10Call& c = Record("ClearDepthStencilView");
    c.objects = {view};
    // Depth uses the same thousandths as the clear colour, so 1.0 is logged as 1000. The stencil
    // value is logged as it is.
    c.values = {flags, static_cast<int64_t>(depth * 1000.0f + 0.5f), stencil};
}

// No pixels are produced. The state in force at a draw has to be worked out from the calls logged
// before it.
void D3D10RecordingDevice::Draw(UINT vertexCount, UINT startVertex) {
    Record("Draw").values = {vertexCount, startVertex};
}

void D3D10RecordingDevice::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) {
    Record("DrawIndexed").values = {indexCount, startIndex, baseVertex};
}

void D3D10RecordingDevice::Flush() { Record("Flush"); }

HRESULT D3D10RecordingDevice::SetExceptionMode(UINT flags) {
    Record("SetExceptionMode").values = {flags};
    return S_OK;
}

// ---------------------------------------------------------------------------
// Queries

std::vector<const D3D10Call*> D3D10RecordingDevice::Calls(const std::string& name) const {
    std::vector<const D3D10Call*> found;
    for (const D3D10Call& c : calls)
        if (c.name == name) found.push_back(&c);
    return found;
}

const D3D10Call* D3D10RecordingDevice::Last(const std::string& name) const {
    // Walks backwards so that the newest match is found first. The result is null when no call has
    // that name, and otherwise points into the log like those from Calls.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

// ---------------------------------------------------------------------------
// DXGI and the swap chain

namespace {

// Callback for the DXGI device made in QueryInterface. That method passes the recording device as
// user, so the cast here must stay in step with it and window associations join the same log.
void RecordAssociation(void* user, HWND window, UINT flags) {
    D3D10Call& c = static_cast<D3D10RecordingDevice*>(user)->Record("MakeWindowAssociation");
    c.values = {flags};
    c.objects = {window};
}

D3D10RecordingTexture* BackBuffer(UINT width, UINT height) {
    D3D10_TEXTURE2D_DESC d;
    d.Width = width;
    d.Height = height;
    // A four-byte format, so Texel can read the back buffer.
    d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    d.BindFlags = D3D10_BIND_RENDER_TARGET;
    return new D3D10RecordingTexture(d);
}

}  // namespace

HRESULT D3D10RecordingDevice::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (!(iid == IID_IDXGIDevice)) return E_NOINTERFACE;
    *object = D3D10MakeDXGIDevice(RecordAssociation, this);
    return S_OK;
}

D3D10RecordingSwapChain::D3D10RecordingSwapChain(D3D10RecordingDevice* d, UINT width, UINT height)
    : device(d), back(BackBuffer(width, height)) {
    // The swap chain logs its own calls through the device, so it holds a reference until its
    // destructor.
    device->AddRef();
}

D3D10RecordingSwapChain::~D3D10RecordingSwapChain() {
    back->Release();
    device->Release();
}

HRESULT D3D10RecordingSwapChain::GetBuffer(UINT index, ID3D10Texture2D** buffer) {
    D3D10Call& c = device->Record("GetBuffer");
    c.values = {index};
    // There is a single back buffer, so only index 0 is accepted. A refused request still leaves
    // its index in the log, but no object.
    if (!buffer || index != 0) return E_INVALIDARG;
    // This reference belongs to the caller, who must release it. While it is held, ResizeBuffers
    // fails.
    back->AddRef();
    *buffer = back;
    c.objects = {back};
    return S_OK;
}

HRESULT D3D10RecordingSwapChain::Present(UINT syncInterval, UINT flags) {
    device->Record("Present").values = {syncInterval, flags};
    return S_OK;
}

HRESULT D3D10RecordingSwapChain::ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags) {
    device->Record("ResizeBuffers").values = {count, width, height, format, flags};
    // As on the platform, buffers still referenced elsewhere (a view, a
    // caller's reference) cannot be resized.
    back->AddRef();
    // Release returns the remaining count, so the AddRef and Release pair reads it without
    // changing it. A count of 1 means only the swap chain holds the buffer. If a caller still has
    // one from GetBuffer, the count goes 2, 3, 2 and the resize fails with the old buffer kept.
    if (back->Release() != 1) return E_FAIL;
    back->Release();
    // The new buffer starts with fresh storage and takes only the size from the arguments. The
    // count, format and flags are logged but do not affect it.
    back = BackBuffer(width, height);
    return S_OK;
}

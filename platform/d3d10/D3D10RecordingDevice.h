// A Direct3D 10 device that draws nothing and records every call it gets,
// in order, for exact tests of the engine's Direct3D 10 backend. Buffers
// and textures keep their bytes (UpdateSubresource, Map and
// CopySubresourceRegion act on them), views keep their resource and state
// objects their descriptors, so a test can read back what the backend
// made and wrote.
#pragma once

#include <string>
#include <vector>

#include "d3d10/D3D10.h"

struct D3D10Call {
    std::string name;
    std::vector<int64_t> values;       // numbers of the call, in argument order
    std::vector<const void*> objects;  // object pointers of the call, in argument order
};

class D3D10RecordingBuffer : public ID3D10Buffer {
public:
    explicit D3D10RecordingBuffer(const D3D10_BUFFER_DESC& desc) : mDesc(desc), bytes(desc.ByteWidth) {}
    HRESULT Map(D3D10_MAP mapType, UINT, void** data) override;
    void Unmap() override { mapped = false; }
    void GetDesc(D3D10_BUFFER_DESC* desc) override { *desc = mDesc; }

    D3D10_BUFFER_DESC mDesc;
    std::vector<uint8_t> bytes;
    bool mapped = false;
    D3D10_MAP lastMap = D3D10_MAP_READ;
};

class D3D10RecordingTexture : public ID3D10Texture2D {
public:
    explicit D3D10RecordingTexture(const D3D10_TEXTURE2D_DESC& desc);
    HRESULT Map(UINT, D3D10_MAP mapType, UINT, D3D10_MAPPED_TEXTURE2D* mapped) override;
    void Unmap(UINT) override { mapped = false; }
    void GetDesc(D3D10_TEXTURE2D_DESC* desc) override { *desc = mDesc; }
    UINT BytesPerPixel() const;
    // Packed RGBA of the 4-byte formats, red in the lowest byte.
    uint32_t Texel(UINT x, UINT y) const;

    D3D10_TEXTURE2D_DESC mDesc;
    std::vector<uint8_t> bytes;  // rows of Width × BytesPerPixel, top row first
    bool mapped = false;
};

template <class Base>
class D3D10RecordingView : public Base {
public:
    explicit D3D10RecordingView(ID3D10Resource* resource) : resource(resource) { resource->AddRef(); }
    ~D3D10RecordingView() override { resource->Release(); }
    void GetResource(ID3D10Resource** out) override {
        resource->AddRef();
        *out = resource;
    }
    ID3D10Resource* resource;
};
using D3D10RecordingRTV = D3D10RecordingView<ID3D10RenderTargetView>;
using D3D10RecordingSRV = D3D10RecordingView<ID3D10ShaderResourceView>;
using D3D10RecordingDSV = D3D10RecordingView<ID3D10DepthStencilView>;

template <class Base, class Desc>
class D3D10RecordingState : public Base {
public:
    explicit D3D10RecordingState(const Desc& desc) : desc(desc) {}
    void GetDesc(Desc* out) override { *out = desc; }
    Desc desc;
};
using D3D10RecordingSampler = D3D10RecordingState<ID3D10SamplerState, D3D10_SAMPLER_DESC>;
using D3D10RecordingBlend = D3D10RecordingState<ID3D10BlendState, D3D10_BLEND_DESC>;
using D3D10RecordingDepthStencil = D3D10RecordingState<ID3D10DepthStencilState, D3D10_DEPTH_STENCIL_DESC>;
using D3D10RecordingRasterizer = D3D10RecordingState<ID3D10RasterizerState, D3D10_RASTERIZER_DESC>;

class D3D10RecordingInputLayout : public ID3D10InputLayout {
public:
    std::vector<D3D10_INPUT_ELEMENT_DESC> elements;
    std::vector<std::string> semantics;
};
class D3D10RecordingVertexShader : public ID3D10VertexShader {
public:
    std::string code;
};
class D3D10RecordingPixelShader : public ID3D10PixelShader {
public:
    std::string code;
};

class D3D10RecordingDevice : public ID3D10Device {
public:
    // IID_IDXGIDevice: a DXGI device whose factory records
    // "MakeWindowAssociation" here (values: flags; objects: the window).
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT CreateBuffer(const D3D10_BUFFER_DESC* desc, const void* initialData, ID3D10Buffer** buffer) override;
    HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const void* initialData,
                            ID3D10Texture2D** texture) override;
    HRESULT CreateShaderResourceView(ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC* desc,
                                     ID3D10ShaderResourceView** view) override;
    HRESULT CreateRenderTargetView(ID3D10Resource* resource, const void* desc, ID3D10RenderTargetView** view) override;
    HRESULT CreateDepthStencilView(ID3D10Resource* resource, const void* desc, ID3D10DepthStencilView** view) override;
    HRESULT CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) override;
    HRESULT CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) override;
    HRESULT CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc, ID3D10DepthStencilState** state) override;
    HRESULT CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) override;
    HRESULT CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode, SIZE_T length,
                              ID3D10InputLayout** layout) override;
    HRESULT CreateVertexShader(const void* bytecode, SIZE_T length, ID3D10VertexShader** shader) override;
    HRESULT CreatePixelShader(const void* bytecode, SIZE_T length, ID3D10PixelShader** shader) override;

    void UpdateSubresource(ID3D10Resource* resource, UINT subresource, const D3D10_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch) override;
    void CopySubresourceRegion(ID3D10Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                               ID3D10Resource* source, UINT sourceSubresource, const D3D10_BOX* box) override;

    void OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views,
                            ID3D10DepthStencilView* depthStencil) override;
    void OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override;
    void OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) override;
    void RSSetState(ID3D10RasterizerState* state) override;
    void RSSetViewports(UINT count, const D3D10_VIEWPORT* viewports) override;
    void RSSetScissorRects(UINT count, const D3D10_RECT* rects) override;
    void IASetInputLayout(ID3D10InputLayout* layout) override;
    void IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override;
    void IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
    void IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) override;
    void VSSetShader(ID3D10VertexShader* shader) override;
    void PSSetShader(ID3D10PixelShader* shader) override;
    void VSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void PSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void VSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void PSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override;
    void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override;
    void ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT colour[4]) override;
    void ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth, uint8_t stencil) override;
    void Draw(UINT vertexCount, UINT startVertex) override;
    void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override;
    HRESULT SetExceptionMode(UINT flags) override;
    void Flush() override;

    // The recorded calls of one name, in order.
    std::vector<const D3D10Call*> Calls(const std::string& name) const;
    // The last call of that name, or null.
    const D3D10Call* Last(const std::string& name) const;
    size_t Count(const std::string& name) const { return Calls(name).size(); }

    // Appends a call of that name (also for the swap chain and DXGI).
    D3D10Call& Record(const char* name);

    std::vector<D3D10Call> calls;
    // Creations fail from this many on (tests of creation failures); -1 never.
    int failCreationsAfter = -1;

private:
    bool CreationFails();
    int mCreations = 0;
};

// A swap chain beside the recording device: GetBuffer (values: index),
// Present (sync interval, flags) and ResizeBuffers (count, width, height,
// format, flags) are recorded in the device's calls. The back buffer is a
// recording texture of the chain's size, made anew by ResizeBuffers, which
// fails while anything else still holds the old one.
class D3D10RecordingSwapChain : public IDXGISwapChain {
public:
    D3D10RecordingSwapChain(D3D10RecordingDevice* device, UINT width, UINT height);
    ~D3D10RecordingSwapChain() override;
    HRESULT GetBuffer(UINT index, ID3D10Texture2D** buffer) override;
    HRESULT Present(UINT syncInterval, UINT flags) override;
    HRESULT ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags) override;

    D3D10RecordingDevice* device;  // retained
    D3D10RecordingTexture* back = nullptr;
};

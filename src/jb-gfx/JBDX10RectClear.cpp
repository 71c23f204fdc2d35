/*
 * Clears a rectangle of the bound target by drawing one oversized triangle with the scissor set to
 * that rectangle. Each clear first makes sure of the fixed objects (shaders, input layout, vertex
 * buffer, rasterizer state), then of the blend and depth-stencil states that depend on the flags
 * and masks, and last fills the vertices and draws. The fixed objects are made once and kept until
 * Release; the two states are made again when the key built from flags and masks changes. A
 * failure at any of these steps returns false before a binding of the device is touched.
 */
#include "jb-gfx/JBDX10RectClear.h"

#include <cstring>

#include "d3d10/D3DCompiler.h"
#include "jb-gfx/JBDX10Resources.h"
#include "jb-gfx/JBGfxDX10ShaderSources.h"
#include "jb-gfx/JBGfx.h"

namespace {

// Position (x, y, depth 1, 1) and colour per vertex.
constexpr UINT kRectClearStride = 8 * sizeof(float);
constexpr UINT kRectClearVertices = 3;

// Returns null when the source does not compile. The caller owns the blob and releases it.
ID3DBlob* RectClearCompile(const char* source, const char* profile) {
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    D3DCompile(source, std::strlen(source), nullptr, nullptr, nullptr, "main", profile, 0, 0, &code, &errors);
    JBDX10Release(errors);
    return code;
}

}  // namespace

JBDX10RectClear::~JBDX10RectClear() { Release(); }

void JBDX10RectClear::Release() {
    JBDX10Release(mVertexShader);
    JBDX10Release(mPixelShader);
    JBDX10Release(mInputLayout);
    JBDX10Release(mVertices);
    JBDX10Release(mRasterizer);
    JBDX10Release(mBlend);
    JBDX10Release(mDepthStencil);
    // No real key can equal this value: the key uses bits 0 to 2 and 4 to 15, so it is at most
    // 0xFFF7.
    mStateKey = 0xFFFFFFFFu;
    // Forgetting the failure lets the next clear try to make the objects again.
    mFailed = false;
}

bool JBDX10RectClear::Affirm(ID3D10Device* device) {
    // The vertex shader stands for the whole set, because a set made only in part is released
    // again below.
    if (mVertexShader) return true;
    if (mFailed) return false;
    mFailed = true;  // until everything below is made
    ID3DBlob* vertexCode = RectClearCompile(JBGfxDX10RectClearSource(true), "vs_4_0");
    ID3DBlob* pixelCode = RectClearCompile(JBGfxDX10RectClearSource(false), "ps_4_0");
    // Each step runs only if those before it succeeded, so a null blob is never read.
    bool made = vertexCode && pixelCode;
    made = made && SUCCEEDED(device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                                        &mVertexShader));
    made = made && SUCCEEDED(device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(),
                                                       &mPixelShader));
    if (made) {
        D3D10_INPUT_ELEMENT_DESC elements[2];
        elements[0].SemanticName = "POSITION";
        elements[0].Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        elements[1].SemanticName = "COLOR";
        elements[1].Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        // The colour follows four position floats, at byte 16 of the 32-byte vertex.
        elements[1].AlignedByteOffset = 4 * sizeof(float);
        made = SUCCEEDED(device->CreateInputLayout(elements, 2, vertexCode->GetBufferPointer(),
                                                   vertexCode->GetBufferSize(), &mInputLayout));
    }
    // The blobs are needed up to here, since the input layout is checked against the vertex
    // shader's bytecode.
    JBDX10Release(vertexCode);
    JBDX10Release(pixelCode);
    if (made) {
        D3D10_BUFFER_DESC desc;
        desc.ByteWidth = kRectClearStride * kRectClearVertices;
        // Dynamic and writable by the CPU, because Clear maps the buffer each time it draws.
        desc.Usage = D3D10_USAGE_DYNAMIC;
        desc.BindFlags = D3D10_BIND_VERTEX_BUFFER;
        desc.CPUAccessFlags = D3D10_CPU_ACCESS_WRITE;
        made = SUCCEEDED(device->CreateBuffer(&desc, nullptr, &mVertices));
    }
    if (made) {
        // Depth 1 is written as it is, not clipped at the far plane.
        D3D10_RASTERIZER_DESC desc;
        desc.ScissorEnable = 1;
        desc.DepthClipEnable = 0;
        made = SUCCEEDED(device->CreateRasterizerState(&desc, &mRasterizer));
    }
    if (!made) {
        Release();
        // Set after Release, which resets it; without this each later clear would compile the
        // shaders again.
        mFailed = true;
        return false;
    }
    mFailed = false;
    return true;
}

void JBDX10RectClear::AffirmStates(ID3D10Device* device, uint32_t flags, uint8_t colourMask, uint8_t stencilMask) {
    // The fields do not overlap: flags 5, colour mask 15 and stencil mask 0xFF give 5 | 0xF0 |
    // 0xFF00 = 0xFFF5.
    const uint32_t key = (flags & 7u) | uint32_t(colourMask & 15u) << 4 | uint32_t(stencilMask) << 8;
    // The pointers are tested too, because the key is stored even when making a state failed; the
    // next call then tries again.
    if (key == mStateKey && mBlend && mDepthStencil) return;
    JBDX10Release(mBlend);
    JBDX10Release(mDepthStencil);
    D3D10_BLEND_DESC blend;
    // Without the colour flag the mask is 0, so the triangle can set depth or stencil and leave
    // the colours alone.
    for (uint8_t& mask : blend.RenderTargetWriteMask)
        mask = (flags & JBGFX_CLEAR_COLOR) ? static_cast<uint8_t>(colourMask & 15u) : 0;
    D3D10_DEPTH_STENCIL_DESC depth;
    depth.DepthEnable = (flags & JBGFX_CLEAR_DEPTH) ? 1 : 0;
    depth.DepthWriteMask = D3D10_DEPTH_WRITE_MASK_ALL;
    // The stored depth must not reject the triangle, whatever it is.
    depth.DepthFunc = D3D10_COMPARISON_ALWAYS;
    depth.StencilEnable = (flags & JBGFX_CLEAR_STENCIL) ? 1 : 0;
    depth.StencilWriteMask = stencilMask;
    for (D3D10_DEPTH_STENCILOP_DESC* face : {&depth.FrontFace, &depth.BackFace}) {
        face->StencilFunc = D3D10_COMPARISON_ALWAYS;
        // Replace writes the reference value, which Clear sets to 0, through the stencil write
        // mask.
        face->StencilFailOp = face->StencilDepthFailOp = face->StencilPassOp = D3D10_STENCIL_OP_REPLACE;
    }
    if (FAILED(device->CreateBlendState(&blend, &mBlend))) mBlend = nullptr;
    if (FAILED(device->CreateDepthStencilState(&depth, &mDepthStencil))) mDepthStencil = nullptr;
    mStateKey = key;
}

bool JBDX10RectClear::Clear(ID3D10Device* device, const D3D10_RECT& box, uint32_t width, uint32_t height,
                            uint32_t flags, const float colour[4], uint8_t colourMask, uint8_t stencilMask) {
    if (!device || !Affirm(device)) return false;
    AffirmStates(device, flags, colourMask, stencilMask);
    if (!mBlend || !mDepthStencil) return false;
    // One triangle over the whole clip square.
    const float corners[kRectClearVertices][2] = {{-1, -1}, {3, -1}, {-1, 3}};
    void* mapped = nullptr;
    // Discarding gives fresh storage, so clears still queued on the GPU keep their own vertices
    // and colour.
    if (FAILED(mVertices->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped)) || !mapped) return false;
    float* v = static_cast<float*>(mapped);
    for (const auto& corner : corners) {
        const float vertex[8] = {corner[0], corner[1], 1, 1, colour[0], colour[1], colour[2], colour[3]};
        std::memcpy(v, vertex, sizeof vertex);
        v += 8;
    }
    mVertices->Unmap();
    D3D10_VIEWPORT viewport;
    viewport.Width = width;
    viewport.Height = height;
    device->RSSetViewports(1, &viewport);
    // The box takes effect because mRasterizer has the scissor test on.
    device->RSSetScissorRects(1, &box);
    device->RSSetState(mRasterizer);
    device->OMSetBlendState(mBlend, nullptr, 0xFFFFFFFFu);
    device->OMSetDepthStencilState(mDepthStencil, 0);
    device->IASetInputLayout(mInputLayout);
    const UINT stride = kRectClearStride, offset = 0;
    device->IASetVertexBuffers(0, 1, &mVertices, &stride, &offset);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->VSSetShader(mVertexShader);
    device->PSSetShader(mPixelShader);
    device->Draw(kRectClearVertices, 0);
    return true;
}

// The Direct3D 10 backend's native objects and the uniform pool.
//
// Sections: tables; frame buffers; textures; buffers; shaders and
// programs; vertex arrays and states; the uniform pool.
#include "jb-gfx/JBDX10Resources.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "d3d10/D3DCompiler.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-vfs/JBVfsStdio.h"

// ---------------------------------------------------------------------------
// Tables

D3D10_FILTER JBDX10Filter(JGLEnum minFilter, JGLEnum magFilter) {
    // Direct3D packs the minifying, magnifying and mip filters into one value, so both enums are
    // looked at together. For example LINEAR_MIPMAP_NEAREST with NEAREST gives
    // MIN_LINEAR_MAG_MIP_POINT.
    bool magLinear = magFilter == JGL_SAMPLE_LINEAR;
    bool magNearest = magFilter == JGL_SAMPLE_NEAREST;
    // An unknown magnifying filter decides the result alone, whatever minFilter is; an unknown
    // minFilter ends in the same value below.
    if (!magLinear && !magNearest) return D3D10_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR;
    switch (minFilter) {
        // A Direct3D filter always has a mip part, so plain LINEAR shares the mip-linear filters,
        // and plain NEAREST further down the mip-point ones.
        case JGL_SAMPLE_LINEAR:
        case JGL_SAMPLE_LINEAR_MIPMAP_LINEAR:
            return magLinear ? D3D10_FILTER_MIN_MAG_MIP_LINEAR : D3D10_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR;
        case JGL_SAMPLE_LINEAR_MIPMAP_NEAREST:
            return magLinear ? D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT : D3D10_FILTER_MIN_LINEAR_MAG_MIP_POINT;
        case JGL_SAMPLE_NEAREST:
        case JGL_SAMPLE_NEAREST_MIPMAP_NEAREST:
            return magLinear ? D3D10_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT : D3D10_FILTER_MIN_MAG_MIP_POINT;
        case JGL_SAMPLE_NEAREST_MIPMAP_LINEAR:
            return magLinear ? D3D10_FILTER_MIN_POINT_MAG_MIP_LINEAR : D3D10_FILTER_MIN_MAG_POINT_MIP_LINEAR;
        default: return D3D10_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR;
    }
}

DXGI_FORMAT JBDX10PixelFormat(JGLEnum format) {
    switch (format) {
        // The three-channel byte formats are stored with four channels as well, which is why
        // Upload widens RGB pixels before it hands them over.
        case JGL_PIXEL_FORMAT_RGB:
        case JGL_PIXEL_FORMAT_RGB8:
        case JGL_PIXEL_FORMAT_RGBA:
        case JGL_PIXEL_FORMAT_RGBA8: return DXGI_FORMAT_R8G8B8A8_UNORM;
        case JGL_PIXEL_FORMAT_BGRA: return DXGI_FORMAT_B8G8R8A8_UNORM;
        // Direct3D 10 has no three-channel float formats: colour buffers
        // asked for in RGB float get the four-channel format of the same
        // precision rather than a one-channel byte format.
        case JGL_PIXEL_FORMAT_RGB16F:
        case JGL_PIXEL_FORMAT_RGBA16F: return DXGI_FORMAT_R16G16B16A16_FLOAT;
        case JGL_PIXEL_FORMAT_RGB32F:
        case JGL_PIXEL_FORMAT_RGBA32F: return DXGI_FORMAT_R32G32B32A32_FLOAT;
        case JGL_PIXEL_FORMAT_DEPTH_COMPONENT16:
        // A 16-bit depth request also gets 24 bits of depth together with 8 of stencil.
        case JGL_PIXEL_FORMAT_DEPTH24_STENCIL8: return DXGI_FORMAT_D24_UNORM_S8_UINT;
        case JGL_PIXEL_FORMAT_STENCIL_INDEX8: return DXGI_FORMAT_R8_UINT;
        default: return DXGI_FORMAT_R8_UNORM;
    }
}

namespace {

// Every wrap mode other than repeat becomes clamping to the edge.
D3D10_TEXTURE_ADDRESS_MODE Address(JGLEnum wrap) {
    return wrap == JGL_WRAP_MODE_REPEAT ? D3D10_TEXTURE_ADDRESS_WRAP : D3D10_TEXTURE_ADDRESS_CLAMP;
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame buffers

JBDX10Framebuffer::JBDX10Framebuffer(const JBGfxFramebufferDesc* desc) : JBDX10Resource(desc) {
    if (desc) {
        width = desc->width;
        height = desc->height;
    }
}

// Gives back the references taken by the two attachment setters. The views and textures kept
// beside the attachments are borrowed, so they are not released here, and neither are those of
// SetDefaultTarget.
JBDX10Framebuffer::~JBDX10Framebuffer() {
    for (JBDX10Texture* t : colourAttachments)
        if (t) t->Release();
    if (depthStencilAttachment) depthStencilAttachment->Release();
}

// Chooses among three ways to fill the colour slots: the draw buffer list, all attachments in
// order, or the one selected target. The depth-stencil view goes along in each case.
void JBDX10Framebuffer::Bind(ID3D10Device* device) {
    if (bindAll && !drawBuffers.empty()) {
        ID3D10RenderTargetView* slots[8] = {};
        UINT count = 0;
        for (int32_t index : drawBuffers) {
            // Direct3D 10 has eight render target slots; further entries of the list are ignored.
            if (count == 8) break;
            // The list position is the slot and the entry is the attachment: {2, -1, 0} binds
            // views[2], nothing, and views[0]. A negative or too large entry leaves its slot
            // empty, so the later slots keep their numbers.
            slots[count++] = index >= 0 && static_cast<size_t>(index) < views.size() ? views[index] : nullptr;
        }
        device->OMSetRenderTargets(count, slots, depthStencilView);
    } else if (bindAll) {
        device->OMSetRenderTargets(static_cast<UINT>(views.size()), views.empty() ? nullptr : views.data(),
                                   depthStencilView);
    } else {
        // A selected target outside the views binds no colour target at all, which leaves a
        // depth-only pass.
        ID3D10RenderTargetView* view = selectedTarget < views.size() ? views[selectedTarget] : nullptr;
        device->OMSetRenderTargets(view ? 1 : 0, view ? &view : nullptr, depthStencilView);
    }
}

void JBDX10Framebuffer::ClearColor(ID3D10Device* device, const float colour[4]) {
    // Goes over all views, whatever the draw buffers or the selected target say.
    for (ID3D10RenderTargetView* view : views)
        if (view) device->ClearRenderTargetView(view, colour);
}

void JBDX10Framebuffer::ClearDepth(ID3D10Device* device) {
    // The flag limits the clear to depth, so the stencil values stay; the last argument is then
    // not used.
    if (depthStencilView) device->ClearDepthStencilView(depthStencilView, D3D10_CLEAR_DEPTH, 1.0f, 0);
}

void JBDX10Framebuffer::ClearStencil(ID3D10Device* device) {
    // Here only the stencil is cleared, to 0, and the depth argument is not used.
    if (depthStencilView) device->ClearDepthStencilView(depthStencilView, D3D10_CLEAR_STENCIL, 1.0f, 0);
}

void JBDX10Framebuffer::SetColorAttachment(JBDX10Texture* texture, uint32_t index) {
    // Gaps are filled with null: index 2 on an empty frame buffer makes three entries, the first
    // two null.
    if (colourAttachments.size() < index + 1) colourAttachments.resize(index + 1, nullptr);
    // Setting the same texture again must not take a second reference, since the destructor gives
    // back just one per entry.
    if (colourAttachments[index] != texture) {
        if (texture) texture->Retain();
        if (colourAttachments[index]) colourAttachments[index]->Release();
        colourAttachments[index] = texture;
    }
    // Both lists are rebuilt from the attachments on every call. They hold plain pointers that
    // stay valid through the reference on each attachment.
    colourTextures.resize(colourAttachments.size(), nullptr);
    views.resize(colourAttachments.size(), nullptr);
    for (size_t i = 0; i < colourAttachments.size(); ++i) {
        colourTextures[i] = colourAttachments[i] ? colourAttachments[i]->texture : nullptr;
        views[i] = colourAttachments[i] ? colourAttachments[i]->renderTargetView : nullptr;
    }
}

void JBDX10Framebuffer::SetDepthStencilAttachment(JBDX10Texture* renderbuffer) {
    // Held like the colour attachments: the view and texture below stay
    // valid while the frame buffer can bind them, whoever deletes the
    // render buffer's record first.
    if (renderbuffer != depthStencilAttachment) {
        if (renderbuffer) renderbuffer->Retain();
        if (depthStencilAttachment) depthStencilAttachment->Release();
    }
    // Assigned even when the render buffer is the same, so that its present texture and view are
    // read again.
    depthStencilAttachment = renderbuffer;
    depthStencilTexture = renderbuffer ? renderbuffer->texture : nullptr;
    depthStencilView = renderbuffer ? renderbuffer->depthStencilView : nullptr;
}

void JBDX10Framebuffer::SetDrawBuffers(const int32_t* attachments, uint32_t count) {
    // The list is copied, so the caller's array may go. A count of 0 empties it, and Bind then
    // takes the attachments in order.
    drawBuffers.assign(attachments, attachments + count);
}

// Both pointers are borrowed: no reference is taken, so the caller must keep them alive for as
// long as this frame buffer may bind them. With bindAll off, Bind finds the single view only while
// selectedTarget is 0.
void JBDX10Framebuffer::SetDefaultTarget(ID3D10RenderTargetView* view, ID3D10Texture2D* backBuffer) {
    colourTextures.assign(1, backBuffer);
    views.assign(1, view);
    bindAll = false;
}

// ---------------------------------------------------------------------------
// Textures

JBDX10Texture::JBDX10Texture(ID3D10Device* device, const JBGfxTextureDesc* desc) : JBDX10Resource(desc) {
    InitTexture(device, desc);
}

void JBDX10Texture::InitTexture(ID3D10Device* device, const JBGfxTextureDesc* desc) {
    JBGfxTextureDesc defaults;
    // A null description is replaced by a default one, so the code below can read it without
    // further tests.
    if (!desc) desc = &defaults;
    D3D10_SAMPLER_DESC s;
    s.Filter = JBDX10Filter(desc->minFilter, desc->magFilter);
    s.AddressU = Address(desc->wrapS);
    s.AddressV = Address(desc->wrapT);
    s.AddressW = Address(desc->wrapR);
    s.MipLODBias = 0;
    s.MaxAnisotropy = 1;
    s.ComparisonFunc = D3D10_COMPARISON_NEVER;
    s.MinLOD = 0;
    // A mipmapped texture is sampled down to its last level.
    s.MaxLOD = desc->extraLevels > 1 ? static_cast<float>(desc->extraLevels) : 1.0f;
    // Made before the texture, so the sampler does not depend on the texture's creation.
    device->CreateSamplerState(&s, &sampler);

    if (desc->kind == JGL_TEXTURE_TARGET_2D) {
        width = desc->width;
        height = desc->height;
    }
    stageFlags = JBDX10_STAGE_VERTEX | JBDX10_STAGE_PIXEL;
    D3D10_TEXTURE2D_DESC t;
    t.Width = width;
    t.Height = height;
    // extraLevels counts the levels after the first: 3 gives four levels, 0 to 3, in step with the
    // MaxLOD of 3.0 above.
    levels = desc->extraLevels + 1;
    t.MipLevels = levels;
    t.ArraySize = 1;
    t.Format = JBDX10PixelFormat(desc->internalFormat);
    t.Usage = D3D10_USAGE_DEFAULT;
    // A texture that is drawn into needs the second bind flag, or the render target view below
    // could not be made.
    t.BindFlags = D3D10_BIND_SHADER_RESOURCE | (desc->renderTarget ? UINT{D3D10_BIND_RENDER_TARGET} : UINT{0});
    // Without a texture there is nothing to view. Upload tests for this case and drops its data.
    if (FAILED(device->CreateTexture2D(&t, nullptr, &texture))) return;
    D3D10_SHADER_RESOURCE_VIEW_DESC v;
    v.Format = t.Format;
    device->CreateShaderResourceView(texture, &v, &shaderResourceView);
    if (desc->renderTarget) {
        device->CreateRenderTargetView(texture, nullptr, &renderTargetView);
        renderTarget = true;
    }
}

JBDX10Texture::JBDX10Texture(ID3D10Device* device, const JBGfxRenderbufferDesc* desc) : JBDX10Resource(desc) {
    JBGfxRenderbufferDesc defaults;
    if (!desc) desc = &defaults;
    // With no stage flags, Bind leaves both shader stages alone; this constructor makes no sampler
    // either.
    stageFlags = 0;
    width = desc->width;
    height = desc->height;
    bool depthStencil = desc->usage == JGL_RENDERBUFFER_DEPTH || desc->usage == JGL_RENDERBUFFER_STENCIL ||
                        desc->usage == JGL_RENDERBUFFER_DEPTH_STENCIL;
    D3D10_TEXTURE2D_DESC t;
    t.Width = width;
    t.Height = height;
    t.Format = JBDX10PixelFormat(desc->internalFormat);
    t.Usage = D3D10_USAGE_DEFAULT;
    // Depth and stencil buffers are bound for output only, while a colour buffer can also be read
    // by a shader.
    t.BindFlags = depthStencil ? D3D10_BIND_DEPTH_STENCIL : (D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET);
    if (FAILED(device->CreateTexture2D(&t, nullptr, &texture))) return;
    if (desc->usage == JGL_RENDERBUFFER_COLOR) {
        device->CreateRenderTargetView(texture, nullptr, &renderTargetView);
        D3D10_SHADER_RESOURCE_VIEW_DESC v;
        v.Format = t.Format;
        // The view lets a shader read what was drawn into the colour buffer.
        device->CreateShaderResourceView(texture, &v, &shaderResourceView);
        renderTarget = true;
    } else {
        device->CreateDepthStencilView(texture, nullptr, &depthStencilView);
    }
}

// Makes a texture from tightly packed RGBA bytes, w * 4 to the row. With null pixels the texture
// is made but its contents stay undefined, because Upload returns at once.
JBDX10Texture::JBDX10Texture(ID3D10Device* device, uint32_t w, uint32_t h, const void* rgba) : JBDX10Resource(nullptr) {
    JBGfxTextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.internalFormat = JGL_PIXEL_FORMAT_RGBA;
    InitTexture(device, &desc);
    Upload(device, rgba, 0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h), JGL_PIXEL_FORMAT_RGBA);
}

// Which of these exist depends on the constructor: a render buffer has no sampler, and a texture
// has no depth-stencil view.
JBDX10Texture::~JBDX10Texture() {
    JBDX10Release(depthStencilView);
    JBDX10Release(shaderResourceView);
    JBDX10Release(renderTargetView);
    JBDX10Release(sampler);
    JBDX10Release(texture);
}

// Uses the same unit number in each stage that the flags name, so a vertex and a pixel shader find
// the texture at the same register.
void JBDX10Texture::Bind(ID3D10Device* device, uint32_t unit) {
    if (stageFlags & JBDX10_STAGE_VERTEX) {
        device->VSSetShaderResources(unit, 1, &shaderResourceView);
        device->VSSetSamplers(unit, 1, &sampler);
    }
    if (stageFlags & JBDX10_STAGE_PIXEL) {
        device->PSSetShaderResources(unit, 1, &shaderResourceView);
        device->PSSetSamplers(unit, 1, &sampler);
    }
}

void JBDX10Texture::Upload(ID3D10Device* device, const void* pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           JGLEnum format, uint32_t level) {
    // Levels count from 0, so with four levels the last one accepted is 3.
    if (!texture || !pixels || level >= levels) return;
    uint32_t w = static_cast<uint32_t>(std::abs(x1 - x0));
    uint32_t h = static_cast<uint32_t>(std::abs(y1 - y0));
    // The box starts at (x0, y0) and the source rows have no padding: (16, 8) to (48, 24) gives w
    // 32, h 16 and a pitch of 128 bytes.
    D3D10_BOX box;
    box.left = static_cast<UINT>(x0);
    box.top = static_cast<UINT>(y0);
    box.right = box.left + w;
    box.bottom = box.top + h;
    box.front = 0;
    // The far sides of a box are exclusive, so 0 to 1 is the one slice of a 2D texture; with back
    // at 0 the box would be empty and nothing copied.
    box.back = 1;
    UINT pitch = w * 4;
    switch (format) {
        case JGL_PIXEL_FORMAT_RGB: {
            // The texture has four bytes per pixel, so a 2 x 2 image grows from 12 bytes to 16,
            // with alpha 255 for opaque.
            std::vector<uint8_t> expanded(static_cast<size_t>(w) * h * 4);
            const uint8_t* from = static_cast<const uint8_t*>(pixels);
            for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
                expanded[i * 4 + 0] = from[i * 3 + 0];
                expanded[i * 4 + 1] = from[i * 3 + 1];
                expanded[i * 4 + 2] = from[i * 3 + 2];
                expanded[i * 4 + 3] = 255;
            }
            // The call copies the pixels before it returns, so the temporary buffer may go out of
            // scope right after.
            device->UpdateSubresource(texture, level, &box, expanded.data(), pitch, 0);
            break;
        }
        case JGL_PIXEL_FORMAT_RGBA:
        case JGL_PIXEL_FORMAT_RGBA8:
        // The bytes go over as they are, with no swapping of channels, so the texture's own format
        // must have the same channel order.
        case JGL_PIXEL_FORMAT_BGRA: device->UpdateSubresource(texture, level, &box, pixels, pitch, 0); break;
        // Formats not listed, the float ones among them, upload nothing.
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Buffers

D3D10_BUFFER_DESC JBDX10BufferDescription(JGLEnum target, uint64_t size, bool streamed) {
    // Describes the storage for each kind of buffer. A target that is neither vertex nor index is
    // taken as a constant buffer, which is dynamic whatever `streamed` says, because Write maps
    // it.
    D3D10_BUFFER_DESC d;
    d.ByteWidth = static_cast<UINT>(size);
    if (target == JGL_BUFFER_TARGET_ARRAY || target == JGL_BUFFER_TARGET_ELEMENT_ARRAY) {
        d.BindFlags = target == JGL_BUFFER_TARGET_ARRAY ? D3D10_BIND_VERTEX_BUFFER : D3D10_BIND_INDEX_BUFFER;
        // A streamed buffer is rewritten through Map at each reservation; a
        // buffer of its own is written once and stays on the GPU side.
        d.Usage = streamed ? D3D10_USAGE_DYNAMIC : D3D10_USAGE_DEFAULT;
        d.CPUAccessFlags = streamed ? static_cast<UINT>(D3D10_CPU_ACCESS_WRITE) : 0u;
    } else {
        d.Usage = D3D10_USAGE_DYNAMIC;
        // Direct3D 10 wants the size of a constant buffer in multiples of 16. The pool's sizes,
        // 256 and its doublings, fit; a dedicated uniform buffer passes on the size it was asked
        // for.
        d.BindFlags = D3D10_BIND_CONSTANT_BUFFER;
        d.CPUAccessFlags = D3D10_CPU_ACCESS_WRITE;
    }
    return d;
}

JBDX10Buffer::JBDX10Buffer(JBGfxDeviceDX10* owner, const JBGfxBufferDesc* desc) : JBDX10Resource(desc), mOwner(owner) {
    if (desc) {
        target = desc->target;
        usage = desc->usage;
        size = desc->ownerValue1;
    }
    // Together with StreamsInPlace this settles who owns the storage: a dedicated buffer owns its
    // own, one streaming in place owns a dynamic buffer that grows, and the rest borrow from the
    // uniform pool. Nothing is allocated before Reserve.
    dedicated = usage != JGL_BUFFER_USAGE_STREAM_DRAW;
}

JBDX10Buffer::~JBDX10Buffer() {
    // A buffer borrowed from the pool is released by its page; releasing it here as well would
    // give back a reference never taken.
    if (dedicated || StreamsInPlace()) JBDX10Release(buffer);
}

// Gets storage for the next `bytes` bytes, and must come before Write, which drops data that has
// no buffer or does not fit the reserved size.
void JBDX10Buffer::Reserve(uint64_t bytes) {
    if (bytes == 0 || !mOwner) return;
    ID3D10Device* device = mOwner->GetD3DDevice();
    if (!device) return;
    if (!dedicated && !StreamsInPlace()) {
        // Each reservation takes another pool buffer, so uniforms of draws already queued are not
        // overwritten. The pointer is borrowed until the pool comes round to the same frame slot
        // and hands the buffer out again. It is null when the size is beyond the pool's largest
        // class.
        size = bytes;
        offset = 0;
        buffer = mOwner->GetUniformPool() ? mOwner->GetUniformPool()->Allocate(device, bytes) : nullptr;
        return;
    }
    if (!dedicated) {
        // Streamed vertices and indices keep one dynamic buffer, grown to the
        // largest reservation yet (in powers of two, so that a batch growing
        // frame by frame remakes it only a few times): each reservation's
        // first write discards it, and the driver keeps the old storage
        // while queued draws still read it, as it does for OpenGL's
        // re-specified buffers. What the buffer costs does not grow with
        // what a frame draws.
        size = bytes;
        offset = 0;
        // Set even when the buffer is kept, since new contents must not overwrite vertices that
        // queued draws still read.
        discardNext = true;
        if (buffer && capacity >= bytes) return;
        JBDX10Release(buffer);
        // For example, 1000 bytes give a capacity of 1024; a later 600 reuses it, and 1500 remakes
        // it at 2048.
        capacity = 256;
        while (capacity < bytes) capacity *= 2;
        D3D10_BUFFER_DESC d = JBDX10BufferDescription(target, capacity, true);
        if (FAILED(device->CreateBuffer(&d, nullptr, &buffer))) buffer = nullptr;
        if (!buffer) capacity = 0;
        return;
    }
    // A dedicated buffer gets new storage at each reservation, so its old contents are gone and
    // must be written again.
    JBDX10Release(buffer);
    D3D10_BUFFER_DESC d = JBDX10BufferDescription(target, bytes, false);
    device->CreateBuffer(&d, nullptr, &buffer);
    offset = 0;
    size = bytes;
}

void JBDX10Buffer::Write(uint64_t at, const void* data, uint64_t dataOffset, uint64_t length) {
    ID3D10Device* device = mOwner ? mOwner->GetD3DDevice() : nullptr;
    // A write past the reserved range would reach bytes the reservation
    // does not own, or past the mapped memory: it is dropped.
    if (!buffer || !data || !device || length == 0 || at + length > size) return;
    const uint8_t* from = static_cast<const uint8_t*>(data) + dataOffset;
    if (target == JGL_BUFFER_TARGET_UNIFORM) {
        void* mappedData = nullptr;
        // Discarding makes the whole old contents undefined, so one write has to bring every byte
        // the shader will read; a second write does not add to the first.
        if (FAILED(buffer->Map(D3D10_MAP_WRITE_DISCARD, 0, &mappedData)) || !mappedData) return;
        mapped = true;
        mappedOffset = at;
        mappedLength = length;
        std::memcpy(static_cast<uint8_t*>(mappedData) + at + offset, from, length);
        buffer->Unmap();
        mapped = false;
        return;
    }
    if (!dedicated) {
        // The first write after a reservation discards the buffer (queued
        // draws keep the old storage); later ones fill in beside it, as do
        // writes without a new reservation, which keep what is there.
        const bool discard = discardNext;
        discardNext = false;
        void* mappedData = nullptr;
        // Without a discard the caller promises not to touch bytes that queued draws still read,
        // so later writes must land beside the ranges already drawn from.
        if (FAILED(buffer->Map(discard ? D3D10_MAP_WRITE_DISCARD : D3D10_MAP_WRITE_NO_OVERWRITE, 0, &mappedData)) ||
            !mappedData)
            return;
        std::memcpy(static_cast<uint8_t*>(mappedData) + at + offset, from, length);
        buffer->Unmap();
        return;
    }
    // For a buffer the box counts bytes along x, with right exclusive: at 64, offset 0 and length
    // 32 copy bytes 64 to 95. The pitches are 0 because there is only one row.
    D3D10_BOX box;
    box.left = static_cast<UINT>(at + offset);
    box.right = static_cast<UINT>(at + offset + length);
    box.top = 0;
    box.bottom = 1;
    box.front = 0;
    box.back = 1;
    device->UpdateSubresource(buffer, 0, &box, from, 0, 0);
}

void JBDX10Buffer::BindAsIndexBuffer(ID3D10Device* device, DXGI_FORMAT format, uint64_t at) {
    // `at` counts bytes, not indices, from the start of the reservation.
    device->IASetIndexBuffer(buffer, format, static_cast<UINT>(at + offset));
}

// ---------------------------------------------------------------------------
// Shaders and programs

JBDX10Shader::JBDX10Shader(const JBGfxShaderDesc* desc) : JBDX10Resource(desc) {
    if (desc) type = desc->shaderType;
}

JBDX10Shader::~JBDX10Shader() {
    JBDX10Release(code);
    JBDX10Release(pixelShader);
    JBDX10Release(vertexShader);
}

// Replaces whatever an earlier compile left, and keeps the outcome in `compiled`, so that
// AffirmCompiled can answer without compiling again.
bool JBDX10Shader::Compile(ID3D10Device* device) {
    // Only the vertex and fragment types get a profile, and only they get a shader object below.
    const char* profile = nullptr;
    if (type == JGL_SHADER_TYPE_FRAGMENT) profile = "ps_4_0";
    if (type == JGL_SHADER_TYPE_VERTEX) profile = "vs_4_0";
    JBDX10Release(code);
    JBDX10Release(pixelShader);
    JBDX10Release(vertexShader);
    ID3DBlob* errors = nullptr;
    // Set first, so that each way out before the end leaves the shader marked as failed. Without
    // parentheses this is the state and not the FAILED() macro.
    compiled = FAILED;
    D3DCompile(source.data(), source.size(), nullptr, nullptr, nullptr, "main", profile, 0, 0, &code, &errors);
    // The code blob tells success from failure; the messages matter only when it is missing.
    if (!code) {
        if (errors) {
            std::string text(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
            jb_printf(
                "Failed compile shader: the %s shader\n%s\n",
                type == JGL_SHADER_TYPE_FRAGMENT ? "pixel" : (type == JGL_SHADER_TYPE_VERTEX ? "vertex" : "other"),
                text.c_str());
        }
        JBDX10Release(errors);
        return false;
    }
    JBDX10Release(errors);
    bool made = true;
    if (type == JGL_SHADER_TYPE_FRAGMENT)
        made = SUCCEEDED(device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), &pixelShader));
    if (type == JGL_SHADER_TYPE_VERTEX)
        made = SUCCEEDED(device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), &vertexShader));
    // The blob is kept beside the shader object, because the program still needs it for reflection
    // and for making input layouts.
    if (made) compiled = COMPILED;
    return made;
}

bool JBDX10Shader::AffirmCompiled(ID3D10Device* device) {
    // Compiles on first use only. A failure is remembered too, so a bad source is reported once
    // and not tried again until SetSource is called.
    if (compiled == NOT_COMPILED) Compile(device);
    return compiled == COMPILED;
}

void JBDX10Shader::SetSource(const char* text, uint64_t length) {
    // A length of 0 means that the text ends in a nul. The shader objects of the old source stay
    // until the next compile.
    if (!text) source.clear();
    else source.assign(text, length ? length : std::strlen(text));
    compiled = NOT_COMPILED;
}

JBDX10ShaderProgram::JBDX10ShaderProgram(const JBGfxProgramDesc* desc) : JBDX10Resource(desc) {}

JBDX10ShaderProgram::~JBDX10ShaderProgram() {
    // Until the first Link the shader pointers are borrowed, and there is no reference to give
    // back.
    if (shadersReferenced)
        for (JBDX10Shader* s : shaders)
            if (s) s->Release();
    ReleaseLayouts();
}

// Input layouts are made against the vertex shader's bytecode, so they cannot outlive a change of
// that shader.
void JBDX10ShaderProgram::ReleaseLayouts() {
    JBDX10Release(inputLayout);
    for (FedLayout& fed : fedLayouts) JBDX10Release(fed.layout);
    fedLayouts.clear();
}

// Indices must run from 0 without gaps, since Apply stops at the first one that has no format. A
// layout already made is not touched, so bindings belong before the Link that drops the layouts.
void JBDX10ShaderProgram::BindAttribute(uint32_t index, const char* name, JGLEnum format) {
    if (index >= JBDX10_MAX_ATTRIBUTES) return;
    formats[index] = format;
    std::string n = name ? name : "";
    // Only string literals are stored, so the pointers stay valid after `name` is gone.
    if (n == "position") semantics[index] = "POSITION";
    else if (n == "normal") semantics[index] = "NORMAL";
    else if (n == "color") semantics[index] = "COLOR";
    else semantics[index] = "TEXCOORD";  // "uv" and any other name
}

void JBDX10ShaderProgram::SetShaders(JBDX10Shader* const next[5]) {
    // The caller's entries 0 to 4 go to slots 1 to 5. Slot 1 is the vertex shader and slot 2 the
    // pixel shader, as Link and Apply use them. The link status is left as it was, so Link has to
    // follow.
    for (int slot = 1; slot <= 5; ++slot) {
        JBDX10Shader* s = next[slot - 1];
        if (shaders[slot] == s) continue;
        // Before the first Link no references are held; Link takes them for all slots at once, and
        // from then on each swap keeps the counts even.
        if (shadersReferenced) {
            if (s) s->Retain();
            if (shaders[slot]) shaders[slot]->Release();
        }
        shaders[slot] = s;
    }
}

bool JBDX10ShaderProgram::Link(ID3D10Device* device) {
    bool ok = true;
    // Goes on after a failure, so that one link reports the errors of every shader.
    for (int slot : {5, 4, 2, 3, 1})
        if (shaders[slot] && !shaders[slot]->AffirmCompiled(device)) ok = false;
    if (!shadersReferenced) {
        for (JBDX10Shader* s : shaders)
            if (s) s->Retain();
        shadersReferenced = true;
    }
    ReleaseLayouts();
    // Both stages must be there, and compiled, before their signatures are compared.
    ok = ok && shaders[1] && shaders[2] && SignaturesMatch(shaders[1]->code, shaders[2]->code);
    status = ok ? JBDX10_PROGRAM_LINKED : JBDX10_PROGRAM_FAILED;
    // Done after a failed link as well; the list then comes from whichever stages have code.
    ReflectConstantBuffers();
    return ok;
}

void JBDX10ShaderProgram::ReflectConstantBuffers() {
    constantBuffers.clear();
    // The vertex stage goes first, so its register is the one kept for a buffer that both stages
    // name.
    for (int slot : {1, 2}) {
        ID3DBlob* code = shaders[slot] ? shaders[slot]->code : nullptr;
        ID3D10ShaderReflection* reflection = nullptr;
        D3D10_SHADER_DESC desc;
        if (!code || FAILED(D3D10ReflectShader(code->GetBufferPointer(), code->GetBufferSize(), &reflection)) ||
            FAILED(reflection->GetDesc(&desc))) {
            JBDX10Release(reflection);
            // A stage without readable code adds nothing, and the other one is still looked at.
            continue;
        }
        for (UINT i = 0; i < desc.BoundResources; ++i) {
            D3D10_SHADER_INPUT_BIND_DESC bind;
            // The bound resources include textures and samplers too, which are passed over.
            if (FAILED(reflection->GetResourceBindingDesc(i, &bind)) || bind.Type != D3D10_SIT_CBUFFER || !bind.Name)
                continue;
            // Both stages see the same registers: the first stage to name a
            // buffer gives its register.
            if (ConstantBufferRegister(bind.Name) == 0xFFFFFFFFu)
                constantBuffers.emplace_back(bind.Name, bind.BindPoint);
        }
        JBDX10Release(reflection);
    }
}

// A null or unknown name gives 0xFFFFFFFF, so callers must test for that before using the result
// as a register.
uint32_t JBDX10ShaderProgram::ConstantBufferRegister(const char* name) const {
    for (const auto& [bufferName, reg] : constantBuffers)
        if (name && bufferName == name) return reg;
    return 0xFFFFFFFFu;
}

bool JBDX10ShaderProgram::SignaturesMatch(ID3DBlob* vertexCode, ID3DBlob* pixelCode) {
    if (!vertexCode || !pixelCode) return false;
    ID3D10ShaderReflection* vs = nullptr;
    ID3D10ShaderReflection* ps = nullptr;
    D3D10_SHADER_DESC vsDesc, psDesc;
    bool ok = SUCCEEDED(D3D10ReflectShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), &vs)) &&
              SUCCEEDED(D3D10ReflectShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), &ps)) &&
              SUCCEEDED(vs->GetDesc(&vsDesc)) && SUCCEEDED(ps->GetDesc(&psDesc));
    if (!ok) jb_printf("Failed link program: a semantic index or register of the shaders is out of range\n");
    // Every input of the pixel stage must be written by the vertex stage,
    // matched by semantic name and index.
    for (UINT i = 0; ok && i < psDesc.InputParameters; ++i) {
        D3D10_SIGNATURE_PARAMETER_DESC in;
        // An input whose description cannot be read is passed over and does not fail the link.
        if (FAILED(ps->GetInputParameterDesc(i, &in))) continue;
        bool written = false;
        for (UINT o = 0; !written && o < vsDesc.OutputParameters; ++o) {
            D3D10_SIGNATURE_PARAMETER_DESC out;
            // Name and index must both agree: a pixel shader that reads TEXCOORD1 does not link
            // with a vertex shader that writes only TEXCOORD0.
            written = SUCCEEDED(vs->GetOutputParameterDesc(o, &out)) && out.SemanticIndex == in.SemanticIndex &&
                      std::strcmp(out.SemanticName, in.SemanticName) == 0;
        }
        if (!written) {
            jb_printf("Failed link program: the pixel shader reads %s%u, which the vertex shader does not write\n",
                      in.SemanticName, in.SemanticIndex);
            ok = false;
        }
    }
    JBDX10Release(vs);
    JBDX10Release(ps);
    return ok;
}

// Binds the input layout and both shaders, making the layout the first time a combination of
// formats and offsets is seen. When it returns false, nothing on the device has changed.
bool JBDX10ShaderProgram::Apply(ID3D10Device* device, const JBDX10VertexArray* vertices) {
    if (status != JBDX10_PROGRAM_LINKED) return false;
    // The program's own packing: each attribute after the one before, in
    // the program's format.
    D3D10_INPUT_ELEMENT_DESC elements[JBDX10_MAX_ATTRIBUTES];
    UINT count = 0, at = 0;
    DXGI_FORMAT previous = DXGI_FORMAT_UNKNOWN;
    // The first attribute without a format ends the list. A vec3, a vec2 and an RGBA8 colour get
    // the offsets 0, 12 and 20.
    for (uint32_t i = 0; i < JBDX10_MAX_ATTRIBUTES && formats[i] != 0; ++i) {
        // A type not in the switch keeps the format of the attribute before it and adds no bytes.
        DXGI_FORMAT format = previous;
        UINT bytes = 0;
        switch (formats[i]) {
            case JGL_ATTRIBUTE_TYPE_FLOAT: format = DXGI_FORMAT_R32_FLOAT, bytes = 4; break;
            case JGL_ATTRIBUTE_TYPE_VEC2: format = DXGI_FORMAT_R32G32_FLOAT, bytes = 8; break;
            case JGL_ATTRIBUTE_TYPE_VEC3: format = DXGI_FORMAT_R32G32B32_FLOAT, bytes = 12; break;
            case JGL_ATTRIBUTE_TYPE_VEC4: format = DXGI_FORMAT_R32G32B32A32_FLOAT, bytes = 16; break;
            case JGL_ATTRIBUTE_TYPE_RGBA8: format = DXGI_FORMAT_R8G8B8A8_UNORM, bytes = 4; break;
            default: break;
        }
        D3D10_INPUT_ELEMENT_DESC& e = elements[count++];
        e.SemanticName = semantics[i] ? semantics[i] : "TEXCOORD";
        e.SemanticIndex = 0;
        e.Format = format;
        e.InputSlot = 0;
        e.AlignedByteOffset = at;
        e.InputSlotClass = D3D10_INPUT_PER_VERTEX_DATA;
        e.InstanceDataStepRate = 0;
        at += bytes;
        previous = format;
    }
    // Where the vertex array says how an attribute is stored, the element
    // reads it there and so: a vertex format with offsets or component
    // counts of its own reaches the shader as OpenGL's attribute pointers
    // would feed it (missing components read as 0, 0, 0, 1).
    bool own = true;
    if (vertices) {
        for (UINT i = 0; i < count; ++i) {
            // An unknown format means that the vertex array says nothing about this attribute, so
            // the program's packing holds.
            if (vertices->attributeFormats[i] == DXGI_FORMAT_UNKNOWN) continue;
            // An array that agrees with the program's packing does not count as different, so it
            // shares the program's own layout.
            if (vertices->attributeFormats[i] == elements[i].Format &&
                vertices->attributeOffsets[i] == elements[i].AlignedByteOffset)
                continue;
            elements[i].Format = vertices->attributeFormats[i];
            elements[i].AlignedByteOffset = vertices->attributeOffsets[i];
            own = false;
        }
    }
    ID3D10InputLayout** layout = &inputLayout;
    if (!own) {
        // Layouts for other packings are looked up by the formats and offsets of the attributes in
        // use, so switching between vertex arrays does not make a layout each time.
        layout = nullptr;
        for (FedLayout& fed : fedLayouts) {
            bool same = true;
            for (UINT i = 0; same && i < count; ++i)
                same = fed.formats[i] == elements[i].Format && fed.offsets[i] == elements[i].AlignedByteOffset;
            if (same) {
                layout = &fed.layout;
                break;
            }
        }
        if (!layout) {
            // Cleared to zero, so its layout is null and is made below.
            FedLayout fed{};
            for (UINT i = 0; i < count; ++i) {
                fed.formats[i] = elements[i].Format;
                fed.offsets[i] = elements[i].AlignedByteOffset;
            }
            // The entry goes in before its layout exists. The pointer taken into the vector holds
            // because nothing is added to it again before the pointer is used.
            fedLayouts.push_back(fed);
            layout = &fedLayouts.back().layout;
        }
    }
    if (!*layout) {
        ID3DBlob* vsCode = shaders[1] ? shaders[1]->code : nullptr;
        if (!vsCode || FAILED(device->CreateInputLayout(elements, count, vsCode->GetBufferPointer(),
                                                        vsCode->GetBufferSize(), layout))) {
            *layout = nullptr;
            // The slot stays null, so the next Apply tries again.
            return false;
        }
    }
    device->IASetInputLayout(*layout);
    device->PSSetShader(shaders[2] ? shaders[2]->pixelShader : nullptr);
    device->VSSetShader(shaders[1] ? shaders[1]->vertexShader : nullptr);
    return true;
}

// ---------------------------------------------------------------------------
// Vertex arrays and states

JBDX10VertexArray::~JBDX10VertexArray() {
    // Gives back the reference taken in SetBuffer.
    if (vertexBuffer) vertexBuffer->Release();
}

void JBDX10VertexArray::SetBuffer(JBDX10Buffer* buffer, uint32_t givenStride) {
    if (buffer != vertexBuffer) {
        if (buffer) buffer->Retain();
        if (vertexBuffer) vertexBuffer->Release();
        vertexBuffer = buffer;
    }
    // The stride only grows: after 32, a given 20 leaves it at 32.
    if (givenStride > stride) stride = givenStride;
    second = 0;
}

// Returns true only when the stored format or offset changed, so a repeated call with the same
// values gives false.
bool JBDX10VertexArray::SetAttribute(uint32_t index, int32_t components, JGLEnum type, bool normalized, uint64_t at) {
    if (index >= JBDX10_MAX_ATTRIBUTES) return false;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    if (type == JGL_TYPE_FLOAT) {
        static const DXGI_FORMAT floats[4] = {DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32G32_FLOAT,
                                              DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT};
        // Component counts outside 1 to 4 leave the format unknown, and so do the types not
        // handled here.
        if (components >= 1 && components <= 4) format = floats[components - 1];
    } else if (type == JGL_TYPE_UNSIGNED_BYTE && components == 4 && normalized) {
        format = DXGI_FORMAT_R8G8B8A8_UNORM;
    }
    // An unknown format always gets offset 0, so that repeating an unsupported attribute compares
    // equal below whatever `at` is. Apply then falls back to the program's own packing for it.
    const UINT offsetNow = format == DXGI_FORMAT_UNKNOWN ? 0u : static_cast<UINT>(at);
    if (attributeFormats[index] == format && attributeOffsets[index] == offsetNow) return false;
    attributeFormats[index] = format;
    attributeOffsets[index] = offsetNow;
    return true;
}

void JBDX10VertexArray::Bind(ID3D10Device* device) {
    if (!vertexBuffer) return;
    // Read at each bind, because Reserve may have put another buffer or offset in place since the
    // last one.
    ID3D10Buffer* b = vertexBuffer->buffer;
    UINT s = stride;
    UINT o = static_cast<UINT>(vertexBuffer->offset);
    device->IASetVertexBuffers(0, 1, &b, &s, &o);
}

// Each state object holds one reference for this draw state, whether it came from the cache or
// straight from the device.
JBDX10DrawState::~JBDX10DrawState() {
    JBDX10Release(depthStencilState);
    JBDX10Release(rasterizerState);
    JBDX10Release(blendState);
    if (program) program->Release();
}

// Takes its states and program from the first call only; later calls keep them and follow nothing
// but the scissor switch. A null cache makes the objects directly on the device.
void JBDX10DrawState::Build(ID3D10Device* device, JBDX10ShaderProgram* p, JBDX10Framebuffer*,
                            const D3D10_DEPTH_STENCIL_DESC& depthStencil, const D3D10_RASTERIZER_DESC& rasterizer,
                            const D3D10_BLEND_DESC& blend, uint32_t reference, JBDX10StateCache* cache) {
    if (built) {
        // The scissor test is switched apart from the draw state (as it is
        // on OpenGL), but Direct3D keeps it in the rasterizer state: that
        // one follows the switch.
        if (rasterizer.ScissorEnable != rasterizerDesc.ScissorEnable) {
            // Only this field changes in the kept description, so the other rasterizer settings
            // stay those of the first build.
            rasterizerDesc.ScissorEnable = rasterizer.ScissorEnable;
            JBDX10Release(rasterizerState);
            if (cache) rasterizerState = cache->Rasterizer(device, rasterizerDesc);
            else device->CreateRasterizerState(&rasterizerDesc, &rasterizerState);
        }
        return;
    }
    rasterizerDesc = rasterizer;
    program = p;
    if (program) program->Retain();
    if (cache) {
        // The cache gives equal descriptions the same object, which lets DrawsLike compare
        // pointers.
        depthStencilState = cache->DepthStencil(device, depthStencil);
        blendState = cache->Blend(device, blend);
        rasterizerState = cache->Rasterizer(device, rasterizer);
    } else {
        device->CreateDepthStencilState(&depthStencil, &depthStencilState);
        device->CreateBlendState(&blend, &blendState);
        device->CreateRasterizerState(&rasterizer, &rasterizerState);
    }
    stencilReference = reference;
    built = true;
}

// Compares object pointers and not descriptions, so a true answer means the same states, program
// and stencil reference. Two states not yet built are never alike.
bool JBDX10DrawState::DrawsLike(const JBDX10DrawState& other) const {
    return built && other.built && program == other.program && stencilReference == other.stencilReference &&
           blendState == other.blendState && rasterizerState == other.rasterizerState &&
           depthStencilState == other.depthStencilState;
}

namespace {
// The shared object made from `desc`: found among the entries, or made and
// kept (below the limit); with a reference for the caller either way.
template <class Entries, class Desc, class Object, class Make>
Object* Shared(Entries& entries, const Desc& desc, Make make) {
    for (auto& e : entries) {
        // Compares raw bytes, padding included. Descriptions that differ only in padding miss each
        // other, which costs an extra entry but never returns a wrong object.
        if (std::memcmp(&e.desc, &desc, sizeof(Desc)) == 0) {
            e.object->AddRef();
            return e.object;
        }
    }
    Object* made = nullptr;
    make(&made);
    // The new object's first reference is the caller's; the second belongs to the cache. Once the
    // cache is full, the object is returned with the caller's reference alone.
    if (made && entries.size() < JBDX10StateCache::kLimit) {
        made->AddRef();
        entries.push_back({desc, made});
    }
    // Null when the device could not make the object; nothing is stored then, so a later call
    // tries again.
    return made;
}
}  // namespace

JBDX10StateCache::~JBDX10StateCache() {
    // Drops only the cache's own references; objects still held by draw states live on.
    for (auto& e : mBlends) e.object->Release();
    for (auto& e : mRasterizers) e.object->Release();
    for (auto& e : mDepthStencils) e.object->Release();
}

ID3D10BlendState* JBDX10StateCache::Blend(ID3D10Device* device, const D3D10_BLEND_DESC& desc) {
    return Shared<decltype(mBlends), D3D10_BLEND_DESC, ID3D10BlendState>(
        mBlends, desc, [&](ID3D10BlendState** out) { device->CreateBlendState(&desc, out); });
}

ID3D10RasterizerState* JBDX10StateCache::Rasterizer(ID3D10Device* device, const D3D10_RASTERIZER_DESC& desc) {
    return Shared<decltype(mRasterizers), D3D10_RASTERIZER_DESC, ID3D10RasterizerState>(
        mRasterizers, desc, [&](ID3D10RasterizerState** out) { device->CreateRasterizerState(&desc, out); });
}

ID3D10DepthStencilState* JBDX10StateCache::DepthStencil(ID3D10Device* device, const D3D10_DEPTH_STENCIL_DESC& desc) {
    return Shared<decltype(mDepthStencils), D3D10_DEPTH_STENCIL_DESC, ID3D10DepthStencilState>(
        mDepthStencils, desc, [&](ID3D10DepthStencilState** out) { device->CreateDepthStencilState(&desc, out); });
}

bool JBDX10DrawState::Apply(ID3D10Device* device, const JBDX10VertexArray* vertices) {
    // The program goes first, so if it cannot be applied the three states stay as they were.
    if (!program || !program->Apply(device, vertices)) return false;
    device->RSSetState(rasterizerState);
    // A null blend factor means 1 in all four channels, and the mask lets every sample through.
    device->OMSetBlendState(blendState, nullptr, 0xFFFFFFFFu);
    device->OMSetDepthStencilState(depthStencilState, stencilReference);
    return true;
}

// ---------------------------------------------------------------------------
// The uniform pool

JBDX10BufferPage::~JBDX10BufferPage() {
    // The page owns its buffers; a null entry is one that could not be made.
    for (ID3D10Buffer* b : buffers)
        if (b) b->Release();
}

JBDX10BufferPage::JBDX10BufferPage(JBDX10BufferPage&& o) noexcept
    : buffers(std::move(o.buffers)), bufferSize(o.bufferSize), target(o.target), current(o.current) {
    // The source must be left with no buffers, or its destructor would release those that now
    // belong here.
    o.buffers.clear();
}

ID3D10Buffer* JBDX10BufferPage::NextBuffer(ID3D10Device* device) {
    // Steps to a buffer not yet handed out in this frame. From -1, where NextFrame puts it, the
    // first call gives entry 0.
    ++current;
    if (static_cast<size_t>(current) >= buffers.size()) {
        // Grows in steps of 64 entries, not by the vector's own rule.
        if (buffers.capacity() == buffers.size()) buffers.reserve(buffers.size() + 64);
        ID3D10Buffer* made = nullptr;
        D3D10_BUFFER_DESC d = JBDX10BufferDescription(target, bufferSize, true);
        device->CreateBuffer(&d, nullptr, &made);
        // Added even when null, so that `current` and the index in the list stay in step.
        buffers.push_back(made);
    }
    return buffers[static_cast<size_t>(current)];
}

uint32_t JBDX10SizeClass(uint64_t size) {
    // Finds the smallest power of two that holds the size, then counts from 256: sizes up to 256
    // give class 0, 257 gives 1, and 1000 gives 2, whose buffers have 1024 bytes.
    uint32_t log = 0;
    while ((uint64_t{1} << log) < size) ++log;
    return log > 8 ? log - 8 : 0;
}

JBDX10BufferPoolPage::JBDX10BufferPoolPage() {
    classes.reserve(JBDX10_SIZE_CLASSES);
    // Class k holds buffers of 256 << k bytes, which must agree with JBDX10SizeClass, or a buffer
    // could be too small for its request.
    for (uint32_t k = 0; k < JBDX10_SIZE_CLASSES; ++k) classes.emplace_back(256u << k, JGL_BUFFER_TARGET_UNIFORM);
}

JBDX10BufferPool::JBDX10BufferPool() : pages(JBDX10_FRAMES) {}

ID3D10Buffer* JBDX10BufferPool::Allocate(ID3D10Device* device, uint64_t size) {
    uint32_t k = JBDX10SizeClass(size);
    // No buffer is made beyond the largest class; the caller gets null.
    if (k >= JBDX10_SIZE_CLASSES) return nullptr;
    return pages[frame].classes[k].NextBuffer(device);
}

// Meant to be called once for each frame. It rewinds the slot being entered, not the one just
// left, so buffers are reused only after JBDX10_FRAMES steps, which gives the GPU time to finish
// with them. The buffers themselves are kept.
void JBDX10BufferPool::NextFrame() {
    frame = (frame + 1) % JBDX10_FRAMES;
    for (JBDX10BufferPage& page : pages[frame].classes) page.current = -1;
}

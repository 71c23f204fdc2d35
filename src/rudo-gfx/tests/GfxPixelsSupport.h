// What the pixel tests share: keeping the bytes a device read-back hands
// over, making a small nearest-sampled RGBA texture from fixed bytes, and
// closing a frame a test drew by hand through the graphics state.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"
#include "rudo-gfx/state/RUDOGfxState.h"

namespace gfxtest {

// Keeps what ReadPixels hands back.
struct ReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

// A w x h RGBA texture of `rgba` (which must outlive the upload), sampled
// nearest, bound on the device when it returns.
inline JBGfxHandle CreateNearestRGBATexture(JBGfx* gfx, const uint8_t* rgba, int w, int h) {
    JBGfxTextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.internalFormat = JGL_PIXEL_FORMAT_RGBA;
    desc.minFilter = desc.magFilter = JGL_SAMPLE_NEAREST;
    JBGfxHandle texture = gfx->CreateTexture(desc);
    struct Bytes : JBSharedConstBuffer {
        const uint8_t* data;
        uint64_t size;
        Bytes(const uint8_t* d, uint64_t s) : data(d), size(s) {}
        const void* GetConstBuffer() override { return data; }
        uint64_t GetSize() override { return size; }
    };
    Bytes* bytes = new Bytes(rgba, static_cast<uint64_t>(w) * h * 4);
    bytes->Retain();
    gfx->BindTexture(texture.Resource());
    gfx->AllocateTexture(texture.Resource(), bytes, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
    gfx->TexParameteri(JGL_TEXTURE_MIN_FILTER, JGL_SAMPLE_NEAREST);
    gfx->TexParameteri(JGL_TEXTURE_MAG_FILTER, JGL_SAMPLE_NEAREST);
    bytes->Release();
    return texture;
}

// Closes a frame a test drew by hand: no shader, the state applied, the frame
// buffer popped, the frame finished and the test's own draw state let go.
inline void CloseHandDrawnFrame(RUDOGfxState& state, JBGfxHandle& drawState) {
    state.SetShader(nullptr);
    state.ApplyStateChanges();
    state.PopFrameBuffer();
    state.FinishFrame();
    state.SetDrawStateHandle(JBGfxHandle());
    RUDOGfxResourceClerk::DeleteOrDiscard(drawState, true);
}

}  // namespace gfxtest

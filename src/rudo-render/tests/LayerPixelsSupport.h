// The layers' pixel tests' window and scene: a 64x48 window under Xvfb
// with the graphics managers on the GL3 backend or on the Direct3D 10 layer,
// a one-pixel white texture, a drawable white square of side 10 around the
// world origin, one frame read back top row first, and the white pixels'
// bounding box. Expectations come from the rectangle and viewport numbers,
// not from another backend.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderGLTest.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-render/RUDOScissorRect.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestDisplay.h"


namespace {

constexpr int kLpWidth = 64, kLpHeight = 48;
// Two layers drawn from the render table: a red clear, and a green clear
// clipped to the scissor rectangle (10, 8) to (30, 24), y down.
constexpr const char* kLpScissorScene = R"(
    back = RUDOLayer.new(); back:setClearColor(1, 0, 0, 1)
    s = RUDOScissorRect.new(); s:setRect(10, 8, 30, 24)
    front = RUDOTableLayer.new(); front:setClearColor(0, 1, 0, 1); front:setScissorRect(s)
    front:setClearMode(RUDOLayer.CLEAR_ALWAYS)
    RUDORenderMgr.setRender({back, front})
)";

class LpWhiteTexture : public jbtest::TexelTexture {
public:
    RUDO_LUA_FACTORY_CLASS(LpWhiteTexture)
    LpWhiteTexture() : TexelTexture(jbtest::kWhiteTexel, 1, 1) { JB_RTTI_INIT(jbtest::TexelTexture); }
};

// Draws a white square of side 10 world units around the world origin
// through its viewport and camera.
class LpSquare : public RUDOLuaObject, public RUDODrawable {
public:
    RUDO_LUA_ENGINE_CLASS(LpSquare)
    LpSquare() { JB_RTTI_INIT(RUDOLuaObject, RUDODrawable); }
    void Draw(int32_t) override {
        RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
        // Without a viewport of its own it draws in the view its pass set.
        if (viewport) {
            state.SetViewRect(viewport->GetRect());
            state.SetViewProj(viewport, camera, nullptr, JBMetaVec3D<float>{1, 1, 1});
            state.SetMtxIdentity(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
        }
        RUDOMaterial material;
        material.SetTexture(texture);
        material.SetShader(RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER));
        RUDOMaterialMgr::Get()->Push(&material);
        RUDOMaterialMgr::Get()->LoadGfxState();
        state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
        state.SetVertexTransformMtx(state.GetMtx(RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX));
        const float corners[16] = {-5, -5, 0, 1, 5, -5, 0, 1, 5, 5, 0, 1, -5, 5, 0, 1};
        const float uvs[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        state.SetPenColorRGBA(0xFFFFFFFFu);
        state.WriteQuad(corners, uvs);
        state.FlushToGPU();
        RUDOMaterialMgr::Get()->Pop();
    }
    RUDOViewport* viewport = nullptr;
    RUDOCamera* camera = nullptr;
    LpWhiteTexture* texture = nullptr;
};

struct LpReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

class LayerPixelsTest : public RenderGLTest {
protected:
    // On the GL3 backend, or (`dx10`) on the Direct3D 10 layer.
    explicit LayerPixelsTest(bool dx10 = false) : onDX10(dx10) {}
    void SetUp() override {
        OpenRenderGL("layers", kLpWidth, kLpHeight, onDX10);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClass<RUDORenderMgr>();
        RUDORegisterLuaClass<RUDOLayer>();
        RUDORegisterLuaClass<RUDOTableLayer>();
        RUDORegisterLuaClass<RUDOScissorRect>();
        RUDORegisterLuaClass<LpSquare>();
        RUDORegisterLuaClass<RUDOViewport>();
        RUDORegisterLuaClass<RUDOCamera>();
    }
    RUDOLayer* LayerGlobal(const char* name) {
        lua_getglobal(L, name);
        RUDOLayer* layer = RUDOLuaState(L).GetLuaObject<RUDOLayer>(-1, false);
        lua_pop(L, 1);
        return layer;
    }
    // One frame of the render manager; the window's pixels, top row first.
    std::vector<uint8_t> Frame() {
        render->Render();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        LpReadBack* read = new LpReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kLpWidth, kLpHeight, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> out(read->bytes.size());
        // The Direct3D 10 layer reads its target top row first already.
        for (int y = 0; y < kLpHeight && !read->bytes.empty(); ++y)
            std::copy_n(&read->bytes[size_t(onDX10 ? y : kLpHeight - 1 - y) * kLpWidth * 4], kLpWidth * 4,
                        &out[size_t(y) * kLpWidth * 4]);
        read->Release();
        return out;
    }
    // The white pixels' bounding box (x0, y0, x1, y1), top row first.
    static std::vector<int> WhiteBox(const std::vector<uint8_t>& px) {
        int x0 = kLpWidth, y0 = kLpHeight, x1 = -1, y1 = -1;
        for (int y = 0; y < kLpHeight; ++y)
            for (int x = 0; x < kLpWidth; ++x)
                if (Rgb(px, x, y) == 0xFFFFFFu) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        return std::vector<int>{x0, y0, x1, y1};
    }
    static uint32_t Rgb(const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * kLpWidth + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    const bool onDX10;
};

// The same fixture with the backend as the test's parameter (true: the
// Direct3D 10 layer), named by LpBackendName.
class LayerPixelsOnBackend : public LayerPixelsTest, public testing::WithParamInterface<bool> {
protected:
    LayerPixelsOnBackend() : LayerPixelsTest(GetParam()) {}
};
inline std::string LpBackendName(bool dx10) { return dx10 ? "DX10" : "GL3"; }

}  // namespace

RUDO_LUA_FACE(LpWhiteTexture) {}
RUDO_LUA_FACE(LpSquare) {}

// Layers on a real OpenGL 3.3 context under Xvfb, drawn by the render
// manager from a render table: two layers with the default frame buffer set
// clear it once per frame; a layer's scissor rectangle clips its clear at
// the expected pixels; a quad drawn through a viewport and camera moves by
// the camera's move in pixels. Expectations come from the rectangle and
// viewport numbers, not from another backend.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderGLTest.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOFrameBuffer.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/RUDOMaterialMgr.h"
#include "rudo-gfx/RUDORenderMgr.h"
#include "rudo-gfx/RUDOShaderMgr.h"
#include "rudo-gfx/RUDOTextureBase.h"
#include "rudo-gfx/RUDOVertexFormatMgr.h"
#include "rudo-gfx/RUDOViewport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-render/RUDOScissorRect.h"
#include "rudo-render/RUDOTableViewLayer.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kLpWidth = 64, kLpHeight = 48;
const uint8_t kLpWhite[4] = {255, 255, 255, 255};

class LpWhiteTexture : public RUDOTextureBase {
public:
    RUDO_LUA_FACTORY_CLASS(LpWhiteTexture)
    LpWhiteTexture() {
        JB_RTTI_INIT(RUDOTextureBase);
        mMinFilter = mMagFilter = JGL_SAMPLE_NEAREST;
        mWidth = mHeight = 1;
    }
    ~LpWhiteTexture() override { Destroy(); }
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    bool OnGPUCreate() override {
        JBGfx* gfx = ActiveGfx();
        JBGfxTextureDesc desc;
        desc.width = desc.height = 1;
        desc.internalFormat = JGL_PIXEL_FORMAT_RGBA;
        desc.minFilter = desc.magFilter = JGL_SAMPLE_NEAREST;
        mTexture = gfx->CreateTexture(desc);
        struct Bytes : JBSharedConstBuffer {
            const void* GetConstBuffer() override { return kLpWhite; }
            uint64_t GetSize() override { return sizeof kLpWhite; }
        };
        Bytes* bytes = new Bytes();
        bytes->Retain();
        gfx->BindTexture(mTexture.Resource());
        gfx->AllocateTexture(mTexture.Resource(), bytes, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
        bytes->Release();
        return true;
    }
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
    void SetUp() override {
        OpenRenderGL("layers", kLpWidth, kLpHeight);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClass<RUDORenderMgr>();
        RUDORegisterLuaClass<RUDOLayer>();
        RUDORegisterLuaClass<RUDOTableLayer>();
        RUDORegisterLuaClass<RUDOScissorRect>();
        RUDORegisterLuaClass<LpSquare>();
        RUDORegisterLuaClass<RUDOTableViewLayer>();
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
        for (int y = 0; y < kLpHeight && !read->bytes.empty(); ++y)
            std::copy_n(&read->bytes[size_t(kLpHeight - 1 - y) * kLpWidth * 4], kLpWidth * 4,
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
};

}  // namespace

RUDO_LUA_FACE(LpWhiteTexture) {}
RUDO_LUA_FACE(LpSquare) {}

TEST_F(LayerPixelsTest, TwoLayersOnTheDefaultFrameBufferClearItOncePerFrame) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    ASSERT_EQ(Run(R"(
        a = RUDOLayer.new(); a:setClearColor(1, 0, 0, 1)
        b = RUDOLayer.new(); b:setClearColor(0, 1, 0, 1)
        RUDORenderMgr.setRender({a, b})
    )"),
              0);
    RUDOFrameBuffer* fb = mgr->GetDefaultFrameBuffer();
    RUDOLayer* a = LayerGlobal("a");
    RUDOLayer* b = LayerGlobal("b");
    ASSERT_TRUE(a && b);
    // Without a frame buffer of their own both clear: the second wins.
    std::vector<uint8_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kLpWidth * kLpHeight * 4));
    EXPECT_EQ(Rgb(px, 5, 5), 0x00FF00u);
    a->mFrameBuffer.Set(a, fb);
    b->mFrameBuffer.Set(b, fb);
    // With the default frame buffer set, only the first to draw clears.
    px = Frame();
    EXPECT_EQ(Rgb(px, 5, 5), 0xFF0000u);
    EXPECT_EQ(Rgb(px, kLpWidth - 1, kLpHeight - 1), 0xFF0000u);
    // And it clears again in the next frame.
    ASSERT_EQ(Run("a:setClearColor(0, 0, 1, 1)"), 0);
    px = Frame();
    EXPECT_EQ(Rgb(px, 30, 20), 0x0000FFu);
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(LayerPixelsTest, AScissorRectangleClipsTheLayerAtItsPixels) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    ASSERT_EQ(Run(R"(
        back = RUDOLayer.new(); back:setClearColor(1, 0, 0, 1)
        s = RUDOScissorRect.new(); s:setRect(10, 8, 30, 24)
        front = RUDOTableLayer.new(); front:setClearColor(0, 1, 0, 1); front:setScissorRect(s)
        front:setClearMode(RUDOLayer.CLEAR_ALWAYS)
        RUDORenderMgr.setRender({back, front})
    )"),
              0);
    std::vector<uint8_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kLpWidth * kLpHeight * 4));
    int wrong = 0;
    for (int y = 0; y < kLpHeight; ++y)
        for (int x = 0; x < kLpWidth; ++x) {
            bool inside = x >= 10 && x < 30 && y >= 8 && y < 24;
            if (Rgb(px, x, y) != (inside ? 0x00FF00u : 0xFF0000u)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(LayerPixelsTest, ACameraMoveShiftsTheDrawnPixels) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    RUDOViewport* vp = new RUDOViewport;
    vp->Retain();
    vp->Init(0, 0, kLpWidth, kLpHeight);
    vp->SetScale(kLpWidth, kLpHeight);  // a world unit per pixel
    RUDOCamera* cam = new RUDOCamera;
    cam->Retain();
    LpWhiteTexture* tex = new LpWhiteTexture;
    tex->Retain();
    tex->FinishInit();
    RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
    LpSquare* square = new LpSquare;
    square->viewport = vp;
    square->camera = cam;
    square->texture = tex;
    {
        RUDOScopedLuaState s(L);
        square->PushLuaUserdata(s);
        lua_setglobal(L, "square");
    }
    ASSERT_EQ(Run(R"(
        back = RUDOLayer.new(); back:setClearColor(0, 0, 0, 1)
        RUDORenderMgr.setRender({back, square})
    )"),
              0);
    struct Move {
        float x, y;
    } moves[] = {{0, 0}, {8, 4}, {-12, -6}};
    for (const Move& m : moves) {
        cam->SetLoc(m.x, m.y, 0);
        cam->ForceUpdate();
        std::vector<uint8_t> px = Frame();
        ASSERT_EQ(px.size(), size_t(kLpWidth * kLpHeight * 4));
        // The square spans world -5..5: window x from 32 - 5 - cx, window y
        // (down) from 24 - 5 + cy, ten pixels each way.
        int left = 32 - 5 - int(m.x), top = 24 - 5 + int(m.y);
        EXPECT_EQ(WhiteBox(px), (std::vector<int>{left, top, left + 9, top + 9})) << m.x << "," << m.y;
    }
    EXPECT_EQ(mgr->LogErrors(), 0u);
    ASSERT_EQ(Run("RUDORenderMgr.setRender(nil); square = nil"), 0);
    cam->Release();
    vp->Release();
    tex->Release();
}

// The same through a table view layer set up from Lua: its viewport and
// camera give the view; the layer's transform moves the viewport on the
// window; parallax halves the camera's move.
TEST_F(LayerPixelsTest, ATableViewLayerDrawsThroughItsCamera) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    LpWhiteTexture* tex = new LpWhiteTexture;
    tex->Retain();
    tex->FinishInit();
    RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
    LpSquare* square = new LpSquare;
    square->texture = tex;
    {
        RUDOScopedLuaState s(L);
        square->PushLuaUserdata(s);
        lua_setglobal(L, "square");
    }
    ASSERT_EQ(Run(R"(
        vp = RUDOViewport.new(); vp:setSize(64, 48); vp:setScale(64, 48)
        cam = RUDOCamera.new()
        layer = RUDOTableViewLayer.new(); layer:setViewport(vp); layer:setCamera(cam)
        layer:setClearColor(0, 0, 0, 1); layer:setRenderTable({square})
        RUDORenderMgr.setRender({layer})
    )"),
              0);
    RUDOCamera* cam = nullptr;
    RUDOTableViewLayer* layer = nullptr;
    {
        RUDOLuaState s(L);
        lua_getglobal(L, "cam");
        cam = s.GetLuaObject<RUDOCamera>(-1, false);
        lua_getglobal(L, "layer");
        layer = s.GetLuaObject<RUDOTableViewLayer>(-1, false);
        lua_pop(L, 2);
    }
    ASSERT_TRUE(cam && layer);
    struct Step {
        float camX, camY, parallax, layerX;
        int left, top;
    } steps[] = {
        {0, 0, 1, 0, 27, 19},
        {8, 4, 1, 0, 19, 23},
        {8, 4, 0.5f, 0, 23, 21},
        {0, 0, 1, 6, 33, 19},
    };
    for (const Step& st : steps) {
        cam->SetLoc(st.camX, st.camY, 0);
        cam->ForceUpdate();
        layer->mParallax = {st.parallax, st.parallax, 1};
        layer->SetLoc(st.layerX, 0, 0);
        layer->ForceUpdate();
        std::vector<uint8_t> px = Frame();
        ASSERT_EQ(px.size(), size_t(kLpWidth * kLpHeight * 4));
        EXPECT_EQ(WhiteBox(px), (std::vector<int>{st.left, st.top, st.left + 9, st.top + 9}))
            << st.camX << "," << st.camY << " parallax " << st.parallax << " layer " << st.layerX;
    }
    // The conversions: the camera at (8, 4) puts world (8, 4) at the centre.
    cam->SetLoc(8, 4, 0);
    cam->ForceUpdate();
    layer->SetLoc(0, 0, 0);
    layer->ForceUpdate();
    layer->mParallax = {1, 1, 1};
    EXPECT_EQ(String("return string.format('%g %g', layer:worldToWnd(8, 4, 0))"), "32 24");
    EXPECT_EQ(String("return string.format('%g %g', layer:wndToWorld(32, 24))"), "8 4");
    EXPECT_EQ(String("return string.format('%g %g', layer:wndToWorld(42, 14))"), "18 14");
    ASSERT_EQ(Run("vp:setSize(200, 200)"), 0);
    EXPECT_EQ(String("return string.format('%g %g %g', layer:getFitting(0, 0, 100, 50))"), "50 25 2");
    EXPECT_EQ(mgr->LogErrors(), 0u);
    ASSERT_EQ(Run("RUDORenderMgr.setRender(nil); square = nil"), 0);
    tex->Release();
}

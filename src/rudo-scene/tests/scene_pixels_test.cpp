// Scenes of sprite props in a partition view layer on a real OpenGL 3.3
// context under Xvfb. Two 10x10 sprites, red A and green B, overlap; each
// sort mode must draw them in the order its key rule gives, so the overlap
// shows the colour of the one drawn last, while each sprite's own part
// shows its colour at its place (one world unit per pixel, the origin at
// the window's centre, y up). The expectations come from the key rules and
// the sprite rectangles, not from another backend. A layer drawn twice in
// one frame with a kept result buffer gathers once and draws the same
// records twice.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../rudo-gfx/tests/GfxGLWindow.h"
#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/RUDOMaterialMgr.h"
#include "rudo-gfx/RUDORenderMgr.h"
#include "rudo-gfx/RUDOShaderMgr.h"
#include "rudo-gfx/RUDOTextureBase.h"
#include "rudo-gfx/RUDOVertexFormatMgr.h"
#include "rudo-gfx/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kSpW = 64, kSpH = 48;
const uint8_t kSpWhite[4] = {255, 255, 255, 255};

class SpWhiteTexture : public RUDOTextureBase {
public:
    RUDO_LUA_FACTORY_CLASS(SpWhiteTexture)
    SpWhiteTexture() {
        JB_RTTI_INIT(RUDOTextureBase);
        mMinFilter = mMagFilter = JGL_SAMPLE_NEAREST;
        mWidth = mHeight = 1;
    }
    ~SpWhiteTexture() override { Destroy(); }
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
            const void* GetConstBuffer() override { return kSpWhite; }
            uint64_t GetSize() override { return sizeof kSpWhite; }
        };
        Bytes* bytes = new Bytes();
        bytes->Retain();
        gfx->BindTexture(mTexture.Resource());
        gfx->AllocateTexture(mTexture.Resource(), bytes, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
        bytes->Release();
        return true;
    }
};

// A 10x10 white sprite deck (the texture's one pixel stretched).
class SpSquareDeck : public RUDOSpriteDeck2D {
public:
    RUDO_LUA_FACTORY_CLASS(SpSquareDeck)
    SpSquareDeck() {
        JB_RTTI_INIT(RUDOSpriteDeck2D);
        SpWhiteTexture* texture = new SpWhiteTexture;
        texture->FinishInit();
        InitFromTexture(texture);
        JBQuad quad;
        quad.Init(-5, -5, 5, 5);
        SetQuad(0, quad);
    }
};

struct SpReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

class ScenePixelsTest : public RudoLuaTest {
protected:
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        ASSERT_TRUE(gfxtest::OpenGL33Window("scene", kSpW, kSpH, &window, &glContext, &why)) << why;
        RudoLuaTest::SetUp();
        render = RUDORenderMgr::Affirm();
        RUDONodeMgr::Affirm();
        mgr = RUDOGfxMgr::Affirm();
        RUDOMaterialMgr::Affirm();
        RUDOShaderMgr::Affirm();
        RUDOVertexFormatMgr::Affirm();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDONode, RUDOTransform, RUDOColor, RUDOGraphicsProp, RUDOPartition,
                               RUDOPartitionViewLayer, RUDOViewport, RUDOCamera, SpSquareDeck>();
        JBGfxDeviceGL3::Affirm();
        JBGfxDeviceMgr::Affirm()->SelectDevice("GL3");
        testing::internal::CaptureStdout();
        mgr->OnContextDetected();
        testing::internal::GetCapturedStdout();
        mgr->SetBufferSize(kSpW, kSpH);
        RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
        ASSERT_EQ(Run(R"(
            layer = RUDOPartitionViewLayer.new()
            local vp = RUDOViewport.new()
            vp:setSize(0, 0, 64, 48)
            vp:setScale(64, 48)
            layer:setViewport(vp)
            layer:setClearColor(0, 0, 0, 1)
            deck = SpSquareDeck.new()
            local function sprite(r, g, b)
                local p = RUDOGraphicsProp.new()
                p:setDeck(deck)
                p:setColor(r, g, b, 1)
                p:setPartition(layer:getLayerPartition())
                return p
            end
            A = sprite(1, 0, 0)
            B = sprite(0, 1, 0)
            RUDORenderMgr.setRender({layer})
        )"),
                  0);
    }
    void TearDown() override {
        if (!glContext) return;
        RudoLuaTest::TearDown();
        JBContextMgr::SetCurrent(nullptr);
        SDL_GL_DeleteContext(glContext);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // One frame; the window's pixels, top row first.
    std::vector<uint8_t> Frame() {
        RUDONodeMgr::Get()->Update();
        render->Render();
        mgr->GetGfxState().FlushToGPU();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        SpReadBack* read = new SpReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kSpW, kSpH, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> out(read->bytes.size());
        for (int y = 0; y < kSpH && !read->bytes.empty(); ++y)
            std::copy_n(&read->bytes[size_t(kSpH - 1 - y) * kSpW * 4], kSpW * 4, &out[size_t(y) * kSpW * 4]);
        read->Release();
        return out;
    }
    // The colour at world point (x, y): its pixel, y up from the centre.
    static uint32_t At(const std::vector<uint8_t>& px, float x, float y) {
        int col = static_cast<int>(std::floor(kSpW / 2.0f + x)), row = static_cast<int>(std::floor(kSpH / 2.0f - y));
        const uint8_t* p = &px[(size_t(row) * kSpW + size_t(col)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    RUDORenderMgr* render = nullptr;
    RUDOGfxMgr* mgr = nullptr;
};

}  // namespace

RUDO_LUA_FACE(SpWhiteTexture) {}
RUDO_LUA_FACE(SpSquareDeck) {}

TEST_F(ScenePixelsTest, EachSortModeDrawsTheOverlapInItsOrder) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    const uint32_t kRed = 0xFF0000u, kGreen = 0x00FF00u;
    struct Case {
        const char* setup;  // places A and B and sets the sort
        float ax, ay, bx, by;
        uint32_t top;       // who the key rule draws last
    } cases[] = {
        {"A:setPriority(2) B:setPriority(1) layer:setSortMode(RUDOPartitionViewLayer.SORT_PRIORITY_ASCENDING)",
         -3, 0, 3, 0, kRed},
        {"A:setPriority(1) B:setPriority(2) layer:setSortMode(RUDOPartitionViewLayer.SORT_PRIORITY_ASCENDING)",
         -3, 0, 3, 0, kGreen},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_PRIORITY_DESCENDING)", -3, 0, 3, 0, kRed},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_X_ASCENDING)", -3, 1, 3, -1, kGreen},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_X_DESCENDING)", -3, 1, 3, -1, kRed},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_Y_ASCENDING)", -3, 1, 3, -1, kRed},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_Y_DESCENDING)", -3, 1, 3, -1, kGreen},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_VECTOR_ASCENDING) layer:setSortScale(0, 1, 0, 0)",
         -3, 1, 3, -1, kRed},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_VECTOR_ASCENDING) layer:setSortScale(1, 0, 0, 0)",
         -3, 1, 3, -1, kGreen},
        // Iso: the box lying beyond the other on z draws later, whatever the push order.
        {"A:setLoc(-3, 0, 0.5) B:setLoc(3, 0, 0) layer:setSortMode(RUDOPartitionViewLayer.SORT_ISO)", -3, 0, 3, 0, kRed},
        {"A:setLoc(-3, 0, 0) B:setLoc(3, 0, 0.5) layer:setSortMode(RUDOPartitionViewLayer.SORT_ISO)", -3, 0, 3, 0, kGreen},
    };
    for (const Case& c : cases) {
        std::string place = "A:setLoc(" + std::to_string(c.ax) + ", " + std::to_string(c.ay) + ") B:setLoc(" +
                            std::to_string(c.bx) + ", " + std::to_string(c.by) + ") ";
        ASSERT_EQ(Run((place + c.setup).c_str()), 0) << c.setup;
        std::vector<uint8_t> px = Frame();
        ASSERT_EQ(px.size(), size_t(kSpW * kSpH * 4));
        float mx = (c.ax + c.bx) / 2, my = (c.ay + c.by) / 2;
        EXPECT_EQ(At(px, mx + 0.5f, my + 0.5f), c.top) << c.setup;
        EXPECT_EQ(At(px, c.ax - 4.5f, c.ay + 0.5f), kRed) << c.setup;    // A alone
        EXPECT_EQ(At(px, c.bx + 4.0f, c.by + 0.5f), kGreen) << c.setup;  // B alone
        EXPECT_EQ(At(px, 0.5f, 20.5f), 0u) << c.setup;                   // nothing
    }
}

TEST_F(ScenePixelsTest, AKeptResultBufferDrawsTheSameRecordsTwiceInAFrame) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    ASSERT_EQ(Run("A:setLoc(-3, 0) B:setLoc(3, 0) layer:setKeepResultBuffer(true) layer:setClearColor(0, 0, 0, 0) "
                  "RUDORenderMgr.setRender({layer, layer})"),
              0);
    lua_getglobal(L, "layer");
    RUDOPartitionViewLayer* layer = RUDOLuaState(L).GetLuaObject<RUDOPartitionViewLayer>(-1, false);
    lua_pop(L, 1);
    ASSERT_TRUE(layer);
    Frame();
    EXPECT_EQ(layer->mGatherCount, 1u);
    std::vector<RUDOPartitionHull*> first;
    for (uint32_t i = 0; i < layer->mResultBuffer.GetCount(); ++i)
        first.push_back(layer->mResultBuffer.GetResults()[i].mHull);
    EXPECT_EQ(first.size(), 2u);
    std::vector<uint8_t> px = Frame();
    EXPECT_EQ(layer->mGatherCount, 2u);  // once per frame
    EXPECT_EQ(At(px, 0.5f, 0.5f), 0x00FF00u);
    ASSERT_EQ(Run("layer:setKeepResultBuffer(false)"), 0);
    Frame();
    EXPECT_EQ(layer->mGatherCount, 4u);  // twice in the frame without it
}

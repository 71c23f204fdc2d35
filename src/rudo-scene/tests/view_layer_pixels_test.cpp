// View layers on a real OpenGL 3.3 context under Xvfb, on the GL3 backend
// and on the Direct3D 10 layer, drawn by the render manager: a table view layer draws its render table through its viewport
// and camera, its transform moving the viewport on the window; as a
// graphics prop its colour tints everything it draws, a clear colour or a
// hidden layer skips the whole pass, clear included, and placed in a
// partition it is culled by its viewport. Expectations come from the
// rectangle, viewport and colour numbers, not from another backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../rudo-render/tests/LayerPixelsSupport.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-scene/RUDOTableViewLayer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The layers' window with the view layers published, and a white square
// drawn by a table view layer over a red back layer; the parameter is the
// backend (true: the Direct3D 10 layer).
class ViewLayerPixelsTest : public LayerPixelsOnBackend {
protected:
    void SetUp() override {
        LayerPixelsOnBackend::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDOTableViewLayer, RUDOPartitionViewLayer>();
    }
    void TearDown() override {
        if (tex) {
            Run("RUDORenderMgr.setRender(nil); square = nil");
            tex->Release();
        }
        LayerPixelsOnBackend::TearDown();
    }
    // back (red) and layer (a table view layer of one pixel a world unit,
    // clearing black, drawing the square) in the render table.
    void MakeScene() {
        tex = new LpWhiteTexture;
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
            back = RUDOLayer.new(); back:setClearColor(1, 0, 0, 1)
            vp = RUDOViewport.new(); vp:setSize(64, 48); vp:setScale(64, 48)
            layer = RUDOTableViewLayer.new(); layer:setViewport(vp)
            layer:setClearColor(0, 0, 0, 1); layer:setClearMode(RUDOLayer.CLEAR_ALWAYS)
            layer:setRenderTable({square})
            RUDORenderMgr.setRender({back, layer})
        )"),
                  0);
    }
    // A frame after a node update (colours and visibility are the nodes').
    std::vector<uint8_t> UpdatedFrame() {
        RUDONodeMgr::Get()->Update();
        return Frame();
    }
    LpWhiteTexture* tex = nullptr;
};

}  // namespace

TEST_P(ViewLayerPixelsTest, TheLayersColourTintsThePassAndAClearColourOrAHiddenLayerSkipsIt) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    MakeScene();
    struct Case {
        const char* script;
        uint32_t square, around;  // at the centre, and in a corner
    } cases[] = {
        {"layer:setColor(1, 1, 1, 1) layer:setVisible(true)", 0xFFFFFFu, 0x000000u},
        // Every pen colour of the pass times the layer's colour.
        {"layer:setColor(0, 1, 1, 1)", 0x00FFFFu, 0x000000u},
        {"layer:setColor(1, 0, 0, 0)", 0xFF0000u, 0x000000u},  // alpha 0 alone does not skip
        {"layer:setColor(0, 0, 0, 0)", 0xFF0000u, 0xFF0000u},  // nothing, not even the clear
        {"layer:setColor(1, 1, 1, 1) layer:setVisible(false)", 0xFF0000u, 0xFF0000u},
        {"layer:setVisible(true)", 0xFFFFFFu, 0x000000u},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.script), 0) << c.script;
        std::vector<uint8_t> px = UpdatedFrame();
        ASSERT_EQ(px.size(), size_t(kLpWidth * kLpHeight * 4));
        EXPECT_EQ(Rgb(px, 32, 24), c.square) << c.script;
        EXPECT_EQ(Rgb(px, 2, 2), c.around) << c.script;
    }
    // Half a channel: 127 or 128 by the rasteriser's rounding.
    ASSERT_EQ(Run("layer:setColor(0.5, 1, 1, 1)"), 0);
    const uint32_t half = Rgb(UpdatedFrame(), 32, 24);
    EXPECT_NEAR(double(half >> 16), 127.5, 1.0);
    EXPECT_EQ(half & 0xFFFFu, 0xFFFFu);
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_P(ViewLayerPixelsTest, AViewLayerInAPartitionIsCulledByItsViewport) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    MakeScene();
    // The view layer is a prop of an outer layer's partition: its bounds are
    // its viewport's rectangle, 0..16 x 0..12 once the viewport shrinks.
    ASSERT_EQ(Run(R"(
        vp:setSize(16, 12); vp:setScale(16, 12)
        outerCam = RUDOCamera.new()
        outerVp = RUDOViewport.new(); outerVp:setSize(64, 48); outerVp:setScale(64, 48)
        outer = RUDOPartitionViewLayer.new(); outer:setViewport(outerVp); outer:setCamera(outerCam)
        outer:setClearMode(RUDOLayer.CLEAR_NEVER)
        layer:setPartition(outer:getLayerPartition())
        RUDORenderMgr.setRender({back, outer})
        x0, y0, z0, x1, y1, z1 = layer:getBounds()
    )"),
              0);
    EXPECT_EQ(String("return string.format('%g %g %g %g %g %g', x0, y0, z0, x1, y1, z1)"), "0 0 0 16 12 0");
    struct Case {
        float cameraX;
        uint32_t inside;  // at the inner viewport's centre, window (8, 6) from the top left
    } cases[] = {{0, 0xFFFFFFu}, {100, 0xFF0000u}, {-100, 0xFF0000u}, {10, 0xFFFFFFu}};
    for (const Case& c : cases) {
        ASSERT_EQ(Run(("outerCam:setLoc(" + std::to_string(c.cameraX) + ", 0) outerCam:forceUpdate()").c_str()), 0);
        std::vector<uint8_t> px = UpdatedFrame();
        ASSERT_EQ(px.size(), size_t(kLpWidth * kLpHeight * 4));
        EXPECT_EQ(Rgb(px, 8, 6), c.inside) << c.cameraX;
    }
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

// A square through a table view layer set up from Lua: its viewport and
// camera give the view; the layer's transform moves the viewport on the
// window; parallax halves the camera's move.
TEST_P(ViewLayerPixelsTest, ATableViewLayerDrawsThroughItsCamera) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    MakeScene();
    ASSERT_EQ(Run("cam = RUDOCamera.new() layer:setCamera(cam) RUDORenderMgr.setRender({layer})"), 0);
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
}

INSTANTIATE_TEST_SUITE_P(Backends, ViewLayerPixelsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return LpBackendName(i.param); });

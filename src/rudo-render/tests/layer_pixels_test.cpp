// Layers on a real OpenGL 3.3 context under Xvfb, drawn by the render
// manager from a render table: two layers with the default frame buffer set
// clear it once per frame; a layer's scissor rectangle clips its clear at
// the expected pixels; a quad drawn through a viewport and camera moves by
// the camera's move in pixels. Expectations come from the rectangle and
// viewport numbers, not from another backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerPixelsSupport.h"
#include "rudo-gfx/RUDOFrameBuffer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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
    ASSERT_EQ(Run(kLpScissorScene), 0);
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

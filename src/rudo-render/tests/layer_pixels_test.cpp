// Layers on a real OpenGL 3.3 context under Xvfb, on the GL3 backend and on
// the Direct3D 10 layer, drawn by the render manager from a render table:
// two layers with the default frame buffer set clear it once per frame; a
// layer's scissor rectangle clips its clear at the expected pixels; a quad
// drawn through a viewport and a window, ortho or 3D camera lands where the
// camera's move and (3D) the pinhole projection put it. Expectations come
// from the rectangle, viewport and camera numbers, not from another backend.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LayerPixelsSupport.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

TEST_P(LayerPixelsOnBackend, TwoLayersOnTheDefaultFrameBufferClearItOncePerFrame) {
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

TEST_P(LayerPixelsOnBackend, AScissorRectangleClipsTheLayerAtItsPixels) {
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

TEST_P(LayerPixelsOnBackend, ACameraMoveShiftsTheDrawnPixels) {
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
    // The square spans world -5..5 around the origin. A window or ortho
    // camera shows a world unit per pixel; a 3D camera at height z (field of
    // view 60 degrees across the window's width) scales by f / z, f the
    // distance at which the window's width spans its width in world units.
    // The ortho and 3D cameras stand between their near and far planes.
    const float focal = kLpWidth / 2.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    struct Case {
        uint32_t type;
        float x, y, z;
    } cases[] = {
        {RUDOCamera::CAMERA_TYPE_WINDOW, 0, 0, 0},
        {RUDOCamera::CAMERA_TYPE_WINDOW, 8, 4, 0},
        {RUDOCamera::CAMERA_TYPE_WINDOW, -12, -6, 0},
        {RUDOCamera::CAMERA_TYPE_ORTHO, 0, 0, 100},
        {RUDOCamera::CAMERA_TYPE_ORTHO, -12, 6, 100},
        {RUDOCamera::CAMERA_TYPE_3D, 0, 0, focal},
        {RUDOCamera::CAMERA_TYPE_3D, 8, 4, focal},
        {RUDOCamera::CAMERA_TYPE_3D, 1, -3, 2 * focal},  // half size, edges on whole pixels
    };
    for (const Case& c : cases) {
        cam->mCameraType = c.type;
        cam->SetLoc(c.x, c.y, c.z);
        cam->ForceUpdate();
        std::vector<uint8_t> px = Frame();
        ASSERT_EQ(px.size(), size_t(kLpWidth * kLpHeight * 4));
        const float s = c.type == RUDOCamera::CAMERA_TYPE_3D ? focal / c.z : 1.0f;
        // Window edges (y down) of the square; pixels whose centres lie inside.
        const float left = kLpWidth / 2.0f + (-5 - c.x) * s, right = kLpWidth / 2.0f + (5 - c.x) * s;
        const float top = kLpHeight / 2.0f - (5 - c.y) * s, bottom = kLpHeight / 2.0f - (-5 - c.y) * s;
        auto first = [](float e) { return int(std::ceil(e - 0.5f)); };
        EXPECT_EQ(WhiteBox(px), (std::vector<int>{first(left), first(top), first(right) - 1, first(bottom) - 1}))
            << "type " << c.type << " at " << c.x << "," << c.y << "," << c.z;
    }
    EXPECT_EQ(mgr->LogErrors(), 0u);
    ASSERT_EQ(Run("RUDORenderMgr.setRender(nil); square = nil"), 0);
    cam->Release();
    vp->Release();
    tex->Release();
}

INSTANTIATE_TEST_SUITE_P(Backends, LayerPixelsOnBackend, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return LpBackendName(i.param); });

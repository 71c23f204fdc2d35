// The miasma field drawn from the render table on a real OpenGL 3.3
// context under Xvfb, on the OpenGL 3 backend and on the Direct3D 10
// layer, compared at frames 24 and 60 with the golden frames that
// tests/make_miasma_goldens.py computes from its own model of the field
// and its own sphere (data/miasma_frame*.ppm). World units are pixels, y
// up; one frame is one 1/30 s update followed by one draw.
// First: the GL extension loader, which must come before any OpenGL header.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "jb-stream/JBCopyOnWrite.h"
#include "../../rudo-render/tests/DrawGolden.h"
#include "../../rudo-render/tests/RenderGLTest.h"
#include "kesp-miasma/DQMiasmaFieldRenderer.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-sim/RUDOTransform.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace miasmapixels {

class MiasmaPixelsTest : public RenderGLTest {
protected:
    void SetUp() override { Open(false); }
    void Open(bool dx10) {
        onDX10 = dx10;
        OpenRenderGL("miasma", drawgolden::kSize, drawgolden::kSize, dx10);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDORenderMgr, RUDODraw, RUDONode, RUDOTransform, RUDOTexture,
                               DQMiasmaFieldRenderer>();
        // The mesh shader multiplies by the texture: the field's material
        // gets a white one.
        texture = jbtest::WhiteTexture();
        ASSERT_TRUE(texture);
        RUDOScopedLuaState s(L);
        static_cast<RUDOLuaObject*>(texture.Get())->PushLuaUserdata(s);
        lua_setglobal(L, "white");
    }
    void TearDown() override {
        if (glContext) {
            Run("RUDORenderMgr.setRender(nil) field = nil far = nil white = nil collectgarbage()");
            texture = JBStrongPtr<RUDOTexture>();
        }
        RenderGLTest::TearDown();
    }
    // The scene of make_miasma_goldens.py, drawn frame by frame.
    void ExpectGoldenFrames() {
        ASSERT_EQ(Run(R"(
            field = DQMiasmaFieldRenderer.new()
            far = RUDOTransform.new()
            far:setLoc(1000, 1000, 0)
            far:forceUpdate()
            field:reserveTargets(1)
            field:setTarget(1, far)
            field:setColor(1, 0.5, 0.25, 1)
            field:setTexture(white)
            field:forceUpdate())"),
                  0);
        DQMiasmaFieldRenderer* field = nullptr;
        {
            lua_getglobal(L, "field");
            field = RUDOLuaState(L).GetLuaObject<DQMiasmaFieldRenderer>(-1, false);
            lua_pop(L, 1);
        }
        ASSERT_TRUE(field);
        field->Seed(77);
        // Clip depth in 0.06-0.53 for spores within 200 units of y 0, so
        // neither backend's depth range cuts them.
        ASSERT_EQ(Run(R"(
            field:setParam({CellWidth = 16, CellHeight = 16})
            field:setCell(2, 2, 1, 0) field:setCell(3, 2, 1, 0) field:setCell(4, 3, 2, 0.3)
            field:setCell(2, 4, 1, 0) field:setCell(3, 4, 1, 0)
            RUDORenderMgr.setRender({function()
                RUDODraw.setViewRect()
                RUDODraw.setClearColor(0, 0, 0, 1)
                RUDODraw.clear()
                RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
                RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 1 / 32, 0, 0, -1, 0, 1 / 32, 0, -1, 0, 0, -1 / 512, 0.1)
                RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
                RUDODraw.bind()
            end, field}))"),
                  0);
        int checked = 0;
        for (int frame = 1; frame <= 60; ++frame) {
            if (frame == 30) ASSERT_EQ(Run("field:cleanCell(4, 3, 1)"), 0);
            field->OnUpdate(1.0 / 30.0);
            render->Render();
            if (frame != 24 && frame != 60) continue;
            SCOPED_TRACE("frame " + std::to_string(frame));
            const drawgolden::Rgb rgb =
                drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE), onDX10);
            EXPECT_GT(drawgolden::Lit(rgb), 200);
            drawgolden::ExpectGolden(rgb, std::string(JB_TEST_DIR) + "/data/miasma_frame" + std::to_string(frame) + ".ppm");
            ++checked;
        }
        EXPECT_EQ(checked, 2);
    }
    JBStrongPtr<RUDOTexture> texture;
    bool onDX10 = false;
};

class MiasmaPixelsDX10Test : public MiasmaPixelsTest {
protected:
    void SetUp() override { Open(true); }
};

}  // namespace miasmapixels

using miasmapixels::MiasmaPixelsDX10Test;
using miasmapixels::MiasmaPixelsTest;

TEST_F(MiasmaPixelsTest, FramesMatchTheModelsGoldens) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    ExpectGoldenFrames();
}

TEST_F(MiasmaPixelsDX10Test, FramesMatchTheModelsGoldens) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    ExpectGoldenFrames();
}

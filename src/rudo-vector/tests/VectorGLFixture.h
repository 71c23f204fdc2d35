// The window and context of the vector area's pixel tests: a 64x64 OpenGL
// 3.3 window (under Xvfb when there is no display), the managers drawing
// needs, the OpenGL 3 device, and the drawing classes published; frames
// are rendered from the render table and read back as RGB, top row first.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "../../rudo-gfx/tests/GfxGLWindow.h"
#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "../../rudo-render/tests/DrawGolden.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestDisplay.h"

class VectorGLTest : public RudoLuaTest {
protected:
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        ASSERT_TRUE(gfxtest::OpenGL33Window("vector", drawgolden::kSize, drawgolden::kSize, &window, &glContext, &why))
            << why;
        RudoLuaTest::SetUp();
        render = RUDORenderMgr::Affirm();
        RUDONodeMgr::Affirm();
        mgr = RUDOGfxMgr::Affirm();
        RUDOMaterialMgr::Affirm();
        RUDOShaderMgr::Affirm();
        RUDOVertexFormatMgr::Affirm();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw>();
        JBGfxDeviceGL3::Affirm();
        JBGfxDeviceMgr::Affirm()->SelectDevice("GL3");
        testing::internal::CaptureStdout();
        mgr->OnContextDetected();
        testing::internal::GetCapturedStdout();
        mgr->SetBufferSize(drawgolden::kSize, drawgolden::kSize);
    }
    void TearDown() override {
        if (!glContext) return;
        RudoLuaTest::TearDown();
        JBContextMgr::SetCurrent(nullptr);
        SDL_GL_DeleteContext(glContext);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The render table: one function that clears to black, sets world units
    // to pixels (y up) and runs the Lua statements given.
    int SetPixelRender(const std::string& draws) {
        const std::string chunk = R"(
            RUDORenderMgr.setRender(function()
                RUDODraw.setViewRect()
                RUDODraw.setClearColor(0, 0, 0, 1)
                RUDODraw.clear()
                RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
                RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 1 / 32, 0, -1, 0, 1 / 32, -1)
                RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
                RUDODraw.bind()
                )" + draws + R"(
            end))";
        return Run(chunk.c_str());
    }
    drawgolden::Rgb RenderFrame() {
        render->Render();
        return drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE));
    }
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    RUDORenderMgr* render = nullptr;
    RUDOGfxMgr* mgr = nullptr;
};

// The set-up of the pixel tests of the areas that draw: a window with an
// OpenGL 3.3 context, and a Lua context with the render, node, graphics,
// material, shader and vertex-format managers on the GL3 device, its
// buffer the window's size; or, with `dx10`, on the Direct3D 10 layer over
// the same window. Without a display the test is skipped.
//
//     void SetUp() override {
//         OpenRenderGL("name", width, height);
//         if (IsSkipped() || HasFatalFailure()) return;
//         RUDORegisterLuaClasses<...>();
//     }
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "../../rudo-gfx/tests/GfxGLWindow.h"
#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestDisplay.h"

class RenderGLTest : public RudoLuaTest {
protected:
    void OpenRenderGL(const char* title, int width, int height, bool dx10 = false) {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        ASSERT_TRUE(gfxtest::OpenGL33Window(title, width, height, &window, &glContext, &why)) << why;
        RudoLuaTest::SetUp();
        render = RUDORenderMgr::Affirm();
        RUDONodeMgr::Affirm();
        mgr = RUDOGfxMgr::Affirm();
        RUDOMaterialMgr::Affirm();
        RUDOShaderMgr::Affirm();
        RUDOVertexFormatMgr::Affirm();
        if (dx10) {
            ASSERT_NE(dx10Backend.Select(window, width, height), nullptr) << "the Direct3D 10 layer refused the window";
        } else {
            JBGfxDeviceGL3::Affirm();
            JBGfxDeviceMgr::Affirm()->SelectDevice("GL3");
        }
        // The driver's start-up lines are no test output.
        testing::internal::CaptureStdout();
        mgr->OnContextDetected();
        testing::internal::GetCapturedStdout();
        mgr->SetBufferSize(width, height);
    }
    void TearDown() override {
        if (!glContext) return;
        RudoLuaTest::TearDown();
        dx10Backend.Release();
        JBContextMgr::SetCurrent(nullptr);
        SDL_GL_DeleteContext(glContext);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The two-thread loop's switches, on the render manager and the
    // resource clerk.
    void SetTwoThreads(bool on) {
        render->SetAsync(on);
        mgr->GetResourceClerk().SetAsync(on);
    }
    // The two-thread loop's hand-over, where the render thread may run Lua.
    void HandOver() {
        RUDOGfxResourceClerk& clerk = mgr->GetResourceClerk();
        clerk.SetInHandOff(true);
        render->SyncRenderState();
        clerk.SetInHandOff(false);
    }

    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    RUDORenderMgr* render = nullptr;
    RUDOGfxMgr* mgr = nullptr;
    gfxtest::DX10OnWindow dx10Backend;
};

// The set-up of the pixel tests of the areas that draw: the GL fixture's
// window and drawing managers (testing/JBTestGLFixture.h) on the GL3 device,
// its buffer the window's size; or, with `dx10`, on the Direct3D 10 layer
// over the same window. Without a display the test is skipped.
//
//     void SetUp() override {
//         OpenRenderGL("name", width, height);
//         if (IsSkipped() || HasFatalFailure()) return;
//         RUDORegisterLuaClasses<...>();
//     }
#pragma once

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "testing/JBTestGLFixture.h"

class RenderGLTest : public jbtest::GLTest {
protected:
    void OpenRenderGL(const char* title, int width, int height, bool dx10 = false) {
        OpenDrawing(title, width, height, dx10 ? jbtest::GfxBackend::DX10 : jbtest::GfxBackend::GL3);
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
};

// The fixture of the tests that draw on a real context: a hidden window with
// an OpenGL 3.3 core context on the test display (JBTestGLWindow.h), the
// base fixture's set-up (by default RudoLuaTest: a context with the Lua
// runtime open), the graphics managers, and the backend chosen: OpenGL 3 or
// the Direct3D 10 layer on the same window. Without a display the test is
// skipped; without a context it fails.
//
//     class MyPixelsTest : public jbtest::GLTest {
//         void SetUp() override {
//             OpenDrawing("name", width, height);   // or GfxBackend::DX10
//             if (IsSkipped() || HasFatalFailure()) return;
//             RUDORegisterLuaClasses<...>();
//         }
//     };
//
// A test that makes managers of its own first opens with OpenWindow, then
// StartDrawing; one that builds less (only the render and graphics
// managers, its backend chosen in the test) with OpenWindow, AffirmGfx,
// SelectBackend and DetectContext. Another base fixture that derives from
// RudoLuaTest goes in as GLTestOn<Base>; its SetUp runs once the window is
// open, and its TearDown before the window closes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../rudo-lua/tests/RudoLuaTestFixture.h"
#include "testing/JBTestDisplay.h"
#include "testing/JBTestGLWindow.h"
#include "testing/JBTestGraphics.h"

namespace jbtest {

template <class Base>
class GLTestOn : public Base, protected GLWindow {
protected:
    // The window of width x height on the display, then the base fixture's
    // set-up. Skips the test when there is no display (the caller checks
    // IsSkipped() and HasFatalFailure() before going on).
    void OpenWindow(const char* title, int width, int height) {
        std::string why;
        if (!EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        ASSERT_TRUE(GLWindow::Open(title, width, height, &why)) << why;
        Base::SetUp();
    }
    // The render and graphics managers.
    void AffirmGfx() {
        render = RUDORenderMgr::Affirm();
        mgr = RUDOGfxMgr::Affirm();
    }
    // Every manager a frame draws with (AffirmDrawingMgrs).
    void AffirmDrawing() {
        render = RUDORenderMgr::Affirm();
        mgr = AffirmDrawingMgrs();
    }
    // The backend selected on the window (the Direct3D 10 layer at the
    // window's size); null when the layer refuses the window.
    JBGfxDevice* SelectBackend(GfxBackend backend) { return jbtest::SelectBackend(backend, *this, dx10Backend); }
    JBGfxDeviceDX10* SelectDX10() { return dx10Backend.Select(window, Width(), Height()); }
    // The graphics manager told of the context; the driver's start-up
    // lines are no test output.
    void DetectContext() {
        testing::internal::CaptureStdout();
        mgr->OnContextDetected();
        testing::internal::GetCapturedStdout();
    }
    // On the open window: every drawing manager, the backend, the context
    // detected and the buffer the window's size.
    void StartDrawing(GfxBackend backend = GfxBackend::GL3) {
        AffirmDrawing();
        if (backend == GfxBackend::DX10) ASSERT_NE(SelectDX10(), nullptr) << "the Direct3D 10 layer refused the window";
        else SelectGL3();
        DetectContext();
        mgr->SetBufferSize(Width(), Height());
    }
    // The window and the drawing on it.
    void OpenDrawing(const char* title, int width, int height, GfxBackend backend = GfxBackend::GL3) {
        OpenWindow(title, width, height);
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        StartDrawing(backend);
    }
    void TearDown() override {
        if (!glContext) return;
        Base::TearDown();
        dx10Backend.Release();
        JBContextMgr::SetCurrent(nullptr);
        GLWindow::Close();
    }

    RUDORenderMgr* render = nullptr;
    RUDOGfxMgr* mgr = nullptr;
    DX10OnWindow dx10Backend;
};

using GLTest = GLTestOn<RudoLuaTest>;

}  // namespace jbtest

// The window and context of the vector area's pixel tests: the GL fixture's
// 64x64 window with the drawing managers on the OpenGL 3 device, and the
// drawing classes published; frames are rendered from the render table and
// read back as RGB, top row first.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "jb-stream/JBCopyOnWrite.h"
#include "../../rudo-render/tests/DrawGolden.h"
#include "rudo-render/RUDODraw.h"
#include "testing/JBTestGLFixture.h"

class VectorGLTest : public jbtest::GLTest {
protected:
    void SetUp() override {
        OpenDrawing("vector", drawgolden::kSize, drawgolden::kSize);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw>();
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
};

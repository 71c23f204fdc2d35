// What the scene's pixel tests share: a real OpenGL 3.3 window (under Xvfb
// when there is no display) with the graphics managers on the GL3 device, or
// on the Direct3D 10 layer over the same window, and the deck shader ready;
// one frame rendered and read back as RGBA, top row first.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../rudo-render/tests/RenderGLTest.h"

namespace scenetest {

struct ReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

class GLSceneTest : public RenderGLTest {
protected:
    GLSceneTest(int w, int h, bool onDX10 = false) : width(w), height(h), dx10(onDX10) {}
    // Skips without a display; the classes are published by the caller.
    void SetUp() override {
        OpenRenderGL("scene", width, height, dx10);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
    }
    void TearDown() override {
        if (glContext) Run("RUDORenderMgr.setRender(nil)");
        RenderGLTest::TearDown();
    }
    // One frame after a node update; the window's pixels, RGBA, top row first.
    std::vector<uint8_t> Frame() {
        RUDONodeMgr::Get()->Update();
        render->Render();
        mgr->GetGfxState().FlushToGPU();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        ReadBack* read = new ReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, width, height, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> out(read->bytes.size());
        const size_t row = size_t(width) * 4;
        // The Direct3D 10 layer reads its target top row first already.
        if (out.size() == row * size_t(height))
            for (int y = 0; y < height; ++y)
                std::copy_n(&read->bytes[size_t(dx10 ? y : height - 1 - y) * row], row, &out[size_t(y) * row]);
        read->Release();
        return out;
    }
    int width, height;
    bool dx10;
};

}  // namespace scenetest

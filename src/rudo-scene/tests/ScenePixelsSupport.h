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

#include "../../rudo-gfx/tests/GfxGLWindow.h"
#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/RUDOMaterialMgr.h"
#include "rudo-gfx/RUDORenderMgr.h"
#include "rudo-gfx/RUDOShaderMgr.h"
#include "rudo-gfx/RUDOVertexFormatMgr.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestDisplay.h"

namespace scenetest {

struct ReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

class GLSceneTest : public RudoLuaTest {
protected:
    GLSceneTest(int w, int h, bool onDX10 = false) : width(w), height(h), dx10(onDX10) {}
    // Skips without a display; the classes are published by the caller.
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        ASSERT_TRUE(gfxtest::OpenGL33Window("scene", width, height, &window, &glContext, &why)) << why;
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
        testing::internal::CaptureStdout();
        mgr->OnContextDetected();
        testing::internal::GetCapturedStdout();
        mgr->SetBufferSize(width, height);
        RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
    }
    void TearDown() override {
        if (!glContext) return;
        Run("RUDORenderMgr.setRender(nil)");
        RudoLuaTest::TearDown();
        dx10Backend.Release();
        JBContextMgr::SetCurrent(nullptr);
        SDL_GL_DeleteContext(glContext);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
    template <class T>
    T* Global(const char* name) {
        lua_getglobal(L, name);
        T* object = RUDOLuaState(L).GetLuaObject<T>(-1, false);
        lua_pop(L, 1);
        return object;
    }
    int width, height;
    bool dx10;
    gfxtest::DX10OnWindow dx10Backend;
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    RUDORenderMgr* render = nullptr;
    RUDOGfxMgr* mgr = nullptr;
};

}  // namespace scenetest

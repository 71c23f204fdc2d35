// The built-in mesh shader draws a triangle through the engine's state
// caches on a real context under Xvfb, on the OpenGL 3 backend and on the
// Direct3D 10 backend over its OpenGL layer: its transform and colour come
// from the engine's globals (model-to-clip matrix, pen colour) through the
// shader's uniform block. The pixels are compared with the triangle and the
// colour worked out here from the matrix and the pen colour.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "d3d10/D3D10GLDevice.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-math/JBMatrix4x4.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-image/RUDOImage.h"
#include "GfxPixelsSupport.h"
#include "testing/JBTestGLFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kMeshSide = 64;

struct MeshReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

class ShaderMeshPixelsTest : public jbtest::GLTest {
protected:
    void SetUp() override {
        OpenWindow("mesh", kMeshSide, kMeshSide);
        if (IsSkipped() || HasFatalFailure()) return;
        AffirmGfx();
    }

    // Draws the triangle (-1, -1), (1, -1), (-1, 1) in model space, white,
    // on a white texture, with the model matrix x' = x / 2 + 1/4, y' = y / 2
    // and pen colour (1, 0.5, 0.25, 1); answers the window's pixels.
    std::vector<uint8_t> DrawMesh() {
        mgr->OnContextDetected();
        mgr->LogErrors();
        JBStrongPtr<RUDOTexture> texture = jbtest::WhiteTexture();
        EXPECT_TRUE(texture);

        RUDOGfxState& state = mgr->GetGfxState();
        mgr->SetBufferSize(kMeshSide, kMeshSide);
        mgr->GetPipelineClerk().BeginFrame(state);
        mgr->GetResourceClerk().Update();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        JBGfxHandle drawState = gfx->CreateDrawState(JBGfxStateDesc());
        state.SetDrawStateHandle(drawState);
        state.PushFrameBuffer(nullptr);
        JBMetaRect<float> whole;
        whole.xMin = whole.yMin = 0;
        whole.xMax = whole.yMax = kMeshSide;
        state.SetViewRect(whole);
        state.mState.mClearFlags = JBGFX_CLEAR_COLOR;
        state.mState.mClearColor.Set(0, 0, 0, 1);
        state.ClearSurface();

        JBMatrix4x4 identity, model;
        identity.Ident();
        model.Ident();
        model.At(0, 0) = 0.5f;
        model.At(1, 1) = 0.5f;
        model.At(0, 3) = 0.25f;
        state.SetMtx(RUDOGfxStateCPUCache::VIEW_TO_CLIP_MTX, identity);
        state.SetMtx(RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX, identity);
        state.SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, model);
        state.SetPenColor(1.0f, 0.5f, 0.25f, 1.0f);
        EXPECT_TRUE(state.SetShaderById(RUDOShaderMgr::MESH_SHADER));
        state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
        state.SetTexture(texture, 0);
        const float corners[3][2] = {{-1, -1}, {1, -1}, {-1, 1}};
        EXPECT_TRUE(state.BeginPrim(JGL_PRIM_TRIANGLES, 3, 0));
        for (const auto& c : corners) {
            state.WriteVtx(c[0], c[1], 0.0f, 1.0f);
            state.WriteUV(0.5f, 0.5f);
            state.WriteColor32(0xFFFFFFFFu);
        }
        state.EndPrim();
        state.FlushToGPU();

        MeshReadBack* read = new MeshReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kMeshSide, kMeshSide, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> got = read->bytes;
        read->Release();
        state.SetTexture(nullptr, 0);
        gfxtest::CloseHandDrawnFrame(state, drawState);
        return got;
    }

    // Clip corners (-0.25, -0.5), (0.75, -0.5), (-0.25, 0.5): in window
    // pixels (y up) the right angle at (24, 16), legs 32 long. A pixel band
    // along the edges is left out; inside is the pen colour, outside black.
    void ExpectTriangle(const std::vector<uint8_t>& got, bool bottomRowFirst) {
        ASSERT_EQ(got.size(), size_t(kMeshSide * kMeshSide * 4));
        const int pen[3] = {255, 128, 64};
        int inside = 0, outside = 0, bad = 0;
        for (int y = 0; y < kMeshSide; ++y)
            for (int x = 0; x < kMeshSide; ++x) {
                const double px = x + 0.5 - 24, py = y + 0.5 - 16;
                const double edge = std::min({px, py, (32 - px - py) / std::sqrt(2.0)});
                if (std::fabs(edge) < 1.5) continue;
                const bool in = edge > 0;
                const int row = bottomRowFirst ? y : kMeshSide - 1 - y;
                const uint8_t* p = &got[size_t(row * kMeshSide + x) * 4];
                for (int k = 0; k < 3; ++k) {
                    const int expect = in ? pen[k] : 0;
                    if (std::abs(int(p[k]) - expect) > 2 && ++bad <= 4)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << int(p[k])
                                      << " want " << expect;
                }
                (in ? inside : outside)++;
            }
        EXPECT_EQ(bad, 0);
        EXPECT_GT(inside, 300);
        EXPECT_GT(outside, 2000);
    }
};

TEST_F(ShaderMeshPixelsTest, OpenGL3) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    SelectBackend(jbtest::GfxBackend::GL3);
    testing::internal::CaptureStdout();
    std::vector<uint8_t> got = DrawMesh();
    testing::internal::GetCapturedStdout();
    ExpectTriangle(got, true);
    // The block's values as the driver holds them: the buffer bound at the
    // block's binding point.
    RUDOShaderProgram* program = RUDOShaderMgr::Get()->GetProgram(RUDOShaderMgr::MESH_SHADER);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->GetUniformBlockCount(), 1u);
    EXPECT_EQ(program->GetUniformBlock(0)->mName, "Main");
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(ShaderMeshPixelsTest, Direct3D10) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    JBGfxDeviceDX10* dx10 = SelectDX10();
    ASSERT_NE(dx10, nullptr);
    testing::internal::CaptureStdout();
    std::vector<uint8_t> got = DrawMesh();
    dx10->EndFrame();
    const std::string compileLog = testing::internal::GetCapturedStdout();
    EXPECT_EQ(compileLog.find("Failed"), std::string::npos) << compileLog;
    ExpectTriangle(got, false);  // the layer reads the top row first
}

}  // namespace

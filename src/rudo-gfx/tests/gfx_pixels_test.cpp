// A few hundred textured quads batched by the vertex cache and drawn
// through the graphics manager in a real context under Xvfb, on the
// OpenGL 3 backend and on the Direct3D 10 backend over its OpenGL layer;
// the read-back is compared with an image computed here from the quads'
// layout, the texels, the pen colours and the blend equation (not with
// another backend's output). Also on a real context: context detection
// raises its event once, and the error queue is drained and counted.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "d3d10/D3D10GLDevice.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "GfxPixelsSupport.h"
#include "testing/JBTestGLFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kSize = 64;
constexpr int kGrid = 16;  // 16 x 16 quads of 3 x 3 pixels, one pixel apart

// The 2x2 texture: red, green, blue, and white at half alpha.
const uint8_t kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

class PixelsTestTexture : public jbtest::TexelTexture {
public:
    RUDO_LUA_FACTORY_CLASS(PixelsTestTexture)
    PixelsTestTexture() : TexelTexture(kTexels, 2, 2) { JB_RTTI_INIT(jbtest::TexelTexture); }
};

// Quad (i, j): window pixels x 4i..4i+2, y 4j..4j+2 (y down); texel and
// pen colour chosen by its index, so neighbours differ and the pattern is
// asymmetric in both axes.
int QuadTexel(int i, int j) { return (i + 2 * j + (i * j) % 3) % 4; }
uint8_t QuadPenAlpha(int i, int j) { return (i + j) % 5 == 0 ? 127 : 255; }
uint8_t QuadPenGreen(int i, int) { return i < kGrid / 2 ? 255 : 153; }
const uint8_t kClear[4] = {0, 51, 102, 255};

// The expected image, top row first: the clear colour, and inside each quad
// the texel times the pen colour blended over it with (source alpha, one
// minus source alpha).
std::vector<int> ExpectedImage() {
    std::vector<int> img(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 4; ++c) img[(y * kSize + x) * 4 + c] = kClear[c];
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            const uint8_t* t = kTexels + 4 * QuadTexel(i, j);
            const double pen[4] = {1.0, QuadPenGreen(i, j) / 255.0, 1.0, QuadPenAlpha(i, j) / 255.0};
            double src[4];
            for (int c = 0; c < 4; ++c) src[c] = t[c] / 255.0 * pen[c];
            const double a = src[3];
            for (int y = 4 * j; y < 4 * j + 3; ++y)
                for (int x = 4 * i; x < 4 * i + 3; ++x)
                    for (int c = 0; c < 4; ++c) {
                        int& d = img[(y * kSize + x) * 4 + c];
                        const double src255 = src[c] * 255.0;
                        d = static_cast<int>(src255 * a + d * (1.0 - a) + 0.5);
                    }
        }
    return img;
}

class GfxPixelsTest : public jbtest::GLTest {
protected:
    void SetUp() override {
        OpenWindow("gfx pixels", kSize, kSize);
        if (IsSkipped() || HasFatalFailure()) return;
        AffirmGfx();
        RUDORegisterLuaClass<RUDOGfxMgr>();
        ASSERT_EQ(Run("detected = 0; RUDOGfxMgr.setListener(RUDOGfxMgr.EVENT_CONTEXT_DETECT, function() "
                      "detected = detected + 1 end)"),
                  0);
    }
    int Detected() {
        lua_getglobal(L, "detected");
        int v = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return v;
    }

    // One frame as the render manager draws it; the quads go through the
    // graphics state's vertex cache. Returns the read-back (RGBA8).
    std::vector<uint8_t> DrawQuads() {
        RUDOGfxState& state = mgr->GetGfxState();
        mgr->SetBufferSize(kSize, kSize);
        mgr->GetPipelineClerk().BeginFrame(state);
        mgr->GetResourceClerk().Update();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        state.PushFrameBuffer(nullptr);
        JBMetaRect<float> whole;
        whole.xMin = whole.yMin = 0;
        whole.xMax = whole.yMax = kSize;
        state.SetViewRect(whole);
        state.mState.mClearFlags = JBGFX_CLEAR_COLOR;
        state.mState.mClearColor.Set(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f);
        state.ClearSurface();

        JBStrongPtr<PixelsTestTexture> texture(new PixelsTestTexture());
        texture->FinishInit();
        JBGfxHandle drawState = gfx->CreateDrawState(JBGfxStateDesc());
        state.SetDrawStateHandle(drawState);
        state.SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
        state.SetTexture(texture, 0);
        state.SetBlendMode(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
        // Window pixels (y down) to clip space.
        JBMatrix4x4 toClip;
        toClip.Ident();
        toClip.At(0, 0) = 2.0f / kSize;
        toClip.At(1, 1) = -2.0f / kSize;
        toClip.At(0, 3) = -1.0f;
        toClip.At(1, 3) = 1.0f;
        state.SetVertexTransformMtx(toClip);
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const int t = QuadTexel(i, j);
                // A small range well inside the texel (nearest sampling).
                const float u0 = (t % 2) * 0.5f + 0.15f, v0 = (t / 2) * 0.5f + 0.15f;
                const float x0 = 4.0f * i, y0 = 4.0f * j, x1 = x0 + 3, y1 = y0 + 3;
                const float corners[16] = {x0, y0, 0, 1, x1, y0, 0, 1, x1, y1, 0, 1, x0, y1, 0, 1};
                const float uvs[8] = {u0, v0, u0 + 0.2f, v0, u0 + 0.2f, v0 + 0.2f, u0, v0 + 0.2f};
                state.SetPenColorRGBA(0xFFu | (uint32_t(QuadPenGreen(i, j)) << 8) | (0xFFu << 16) |
                                      (uint32_t(QuadPenAlpha(i, j)) << 24));
                state.WriteQuad(corners, uvs);
            }
        state.FlushToGPU();
        gfxtest::ReadBack* read = new gfxtest::ReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kSize, kSize, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> out = read->bytes;
        read->Release();
        state.PopFrameBuffer();
        state.FinishFrame();
        state.SetDrawStateHandle(JBGfxHandle());
        RUDOGfxResourceClerk::DeleteOrDiscard(drawState, true);
        return out;
    }

    // Rows of the read-back in window order (top first) against the
    // expectation; red, green and blue only (the window has no alpha plane,
    // so its alpha reads back 1 everywhere).
    void Compare(const std::vector<uint8_t>& got, bool bottomRowFirst) {
        ASSERT_EQ(got.size(), size_t(kSize * kSize * 4));
        const std::vector<int> want = ExpectedImage();
        int worst = 0, bad = 0;
        for (int y = 0; y < kSize; ++y) {
            const int row = bottomRowFirst ? kSize - 1 - y : y;
            for (int x = 0; x < kSize * 4; ++x) {
                if (x % 4 == 3) continue;
                const int d = std::abs(int(got[size_t(row) * kSize * 4 + x]) - want[size_t(y) * kSize * 4 + x]);
                if (d > worst) worst = d;
                if (d > 2 && ++bad <= 5)
                    ADD_FAILURE() << "pixel " << x / 4 << "," << y << " channel " << x % 4 << ": "
                                  << int(got[size_t(row) * kSize * 4 + x]) << " want "
                                  << want[size_t(y) * kSize * 4 + x];
            }
        }
        EXPECT_LE(worst, 2) << bad << " channel values off by more than 2";
    }
};

}  // namespace

RUDO_LUA_FACE(PixelsTestTexture) {}

TEST_F(GfxPixelsTest, OpenGL3) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    SelectBackend(jbtest::GfxBackend::GL3);
    DetectContext();
    EXPECT_EQ(Detected(), 1);
    mgr->LogErrors();  // whatever start-up left
    // One error queued by hand: drained, counted, gone.
    glEnable(0xFFFF);
    BeginCapture();
    EXPECT_EQ(mgr->LogErrors(), 1u);
    std::string log = EndCapture();
    EXPECT_NE(log.find("OPENGL ERROR: JGL_ERROR_INVALID_ENUM"), std::string::npos) << log;
    EXPECT_EQ(mgr->LogErrors(), 0u);

    Compare(DrawQuads(), true);  // OpenGL reads the bottom row first
    EXPECT_EQ(mgr->LogErrors(), 0u);
    EXPECT_EQ(Detected(), 1);
}

TEST_F(GfxPixelsTest, Direct3D10) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    JBGfxDeviceDX10* dx10 = SelectDX10();
    ASSERT_NE(dx10, nullptr);
    testing::internal::CaptureStdout();
    mgr->OnContextDetected();
    EXPECT_EQ(Detected(), 1);
    std::vector<uint8_t> got = DrawQuads();
    dx10->EndFrame();
    std::string compileLog = testing::internal::GetCapturedStdout();
    EXPECT_EQ(compileLog.find("Failed compile shader"), std::string::npos) << compileLog;
    Compare(got, false);  // Direct3D reads the top row first
}

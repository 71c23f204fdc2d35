// Blend modes through materials, on a real context under Xvfb (OpenGL 3,
// and Direct3D 10 over its OpenGL layer): in each cell of the window two
// overlapping quads, the first replacing what is there (one, zero), the
// second drawn with the cell's blend mode; each quad's material is pushed
// inside an outer material that gives the texture and shader. The read-back
// of four places per cell (first quad alone, both, second quad alone, the
// cleared background) is compared with the blend equation computed here
// from the colours, in doubles, with the target's 8-bit storage.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "GfxPixelsSupport.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "testing/JBTestGLFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kCell = 16, kCols = 6, kRows = 3;
constexpr int kWidth = kCell * kCols, kHeight = kCell * kRows;

class BlendPixelsTexture : public jbtest::TexelTexture {
public:
    RUDO_LUA_FACTORY_CLASS(BlendPixelsTexture)
    BlendPixelsTexture() : TexelTexture(jbtest::kWhiteTexel, 1, 1) { JB_RTTI_INIT(jbtest::TexelTexture); }
};

struct BlendCase {
    uint32_t equation, source, dest;
};
// Every equation, and every factor on each side at least once.
const BlendCase kBlendCases[] = {
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_DST_COLOR, JGL_BLEND_FACTOR_ZERO},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE_MINUS_DST_COLOR, JGL_BLEND_FACTOR_ONE},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_SRC_COLOR, JGL_BLEND_FACTOR_ONE_MINUS_SRC_COLOR},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_DST_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_DST_ALPHA},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_SRC_ALPHA_SATURATE, JGL_BLEND_FACTOR_ONE},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ZERO, JGL_BLEND_FACTOR_SRC_COLOR},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE_MINUS_DST_ALPHA, JGL_BLEND_FACTOR_DST_ALPHA},
    {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_DST_COLOR},
    {JGL_BLEND_MODE_SUBTRACT, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE},
    {JGL_BLEND_MODE_SUBTRACT, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_SRC_ALPHA},
    {JGL_BLEND_MODE_REVERSE_SUBTRACT, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE},
    {JGL_BLEND_MODE_REVERSE_SUBTRACT, JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_DST_COLOR},
    {JGL_BLEND_MODE_MIN, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE},
    {JGL_BLEND_MODE_MAX, JGL_BLEND_FACTOR_ZERO, JGL_BLEND_FACTOR_ZERO},
};
static_assert(sizeof kBlendCases / sizeof kBlendCases[0] == kCols * kRows, "one case per cell");

// The colours as bytes (what the pen and the clear store exactly).
const uint8_t kFirst[4] = {204, 77, 140, 179};
const uint8_t kSecond[4] = {64, 230, 128, 102};
const uint8_t kClearBytes[4] = {51, 102, 153, 153};

// --- the expectation: the blend equation as the graphics library defines it
// (per channel; the alpha channel uses the alpha form of each factor;
// saturate gives min(As, 1 - Ad) for colours, 1 for alpha) ---------------

double BlendFactorOf(uint32_t f, int c, const double* s, const double* d) {
    switch (f) {
        case JGL_BLEND_FACTOR_ZERO: return 0;
        case JGL_BLEND_FACTOR_ONE: return 1;
        case JGL_BLEND_FACTOR_SRC_COLOR: return s[c];
        case JGL_BLEND_FACTOR_ONE_MINUS_SRC_COLOR: return 1 - s[c];
        case JGL_BLEND_FACTOR_DST_COLOR: return d[c];
        case JGL_BLEND_FACTOR_ONE_MINUS_DST_COLOR: return 1 - d[c];
        case JGL_BLEND_FACTOR_SRC_ALPHA: return s[3];
        case JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA: return 1 - s[3];
        case JGL_BLEND_FACTOR_DST_ALPHA: return d[3];
        case JGL_BLEND_FACTOR_ONE_MINUS_DST_ALPHA: return 1 - d[3];
        case JGL_BLEND_FACTOR_SRC_ALPHA_SATURATE: return c == 3 ? 1 : std::min(s[3], 1 - d[3]);
    }
    return -1000;  // makes any comparison fail
}

// The stored bytes after drawing `src` with `mode` over the stored `dst`.
// A target without alpha reads 1 for it and keeps 255.
void BlendStore(const BlendCase& mode, const uint8_t* src, uint8_t* dst, bool targetAlpha) {
    double s[4], d[4], out[4];
    for (int c = 0; c < 4; ++c) {
        s[c] = src[c] / 255.0;
        d[c] = dst[c] / 255.0;
    }
    if (!targetAlpha) d[3] = 1;
    for (int c = 0; c < 4; ++c) {
        const double fs = BlendFactorOf(mode.source, c, s, d), fd = BlendFactorOf(mode.dest, c, s, d);
        double v = 0;
        switch (mode.equation) {
            case JGL_BLEND_MODE_ADD: v = s[c] * fs + d[c] * fd; break;
            case JGL_BLEND_MODE_SUBTRACT: v = s[c] * fs - d[c] * fd; break;
            case JGL_BLEND_MODE_REVERSE_SUBTRACT: v = d[c] * fd - s[c] * fs; break;
            case JGL_BLEND_MODE_MIN: v = std::min(s[c], d[c]); break;
            case JGL_BLEND_MODE_MAX: v = std::max(s[c], d[c]); break;
        }
        out[c] = std::clamp(v, 0.0, 1.0);
    }
    for (int c = 0; c < 4; ++c) dst[c] = static_cast<uint8_t>(std::lround(out[c] * 255.0));
    if (!targetAlpha) dst[3] = 255;
}

class MaterialBlendPixelsTest : public jbtest::GLTest {
protected:
    void SetUp() override {
        OpenWindow("material blend", kWidth, kHeight);
        if (IsSkipped() || HasFatalFailure()) return;
        AffirmGfx();
        mats = RUDOMaterialMgr::Affirm();
    }

    void Quad(float x0, float y0, float x1, float y1, const uint8_t* rgba) {
        RUDOGfxState& state = mgr->GetGfxState();
        const float corners[16] = {x0, y0, 0, 1, x1, y0, 0, 1, x1, y1, 0, 1, x0, y1, 0, 1};
        const float uvs[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        state.SetPenColorRGBA(uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 |
                              uint32_t(rgba[3]) << 24);
        state.WriteQuad(corners, uvs);
    }

    // One frame: the cleared window, the two quads of every cell; the read-back (RGBA8).
    std::vector<uint8_t> DrawCells() {
        RUDOGfxState& state = mgr->GetGfxState();
        mgr->SetBufferSize(kWidth, kHeight);
        mgr->GetPipelineClerk().BeginFrame(state);
        JBStrongPtr<BlendPixelsTexture> texture(new BlendPixelsTexture());
        texture->FinishInit();
        RUDOShaderMgr::Affirm()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
        mgr->GetResourceClerk().Update();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        state.PushFrameBuffer(nullptr);
        JBMetaRect<float> whole;
        whole.xMin = whole.yMin = 0;
        whole.xMax = kWidth;
        whole.yMax = kHeight;
        state.SetViewRect(whole);
        state.mState.mClearFlags = JBGFX_CLEAR_COLOR;
        state.mState.mClearColor.Set(kClearBytes[0] / 255.0f, kClearBytes[1] / 255.0f, kClearBytes[2] / 255.0f,
                                     kClearBytes[3] / 255.0f);
        state.ClearSurface();
        // The Direct3D 10 backend builds a draw-state object once per handle,
        // from the state of its first draw: each quad gets a handle of its own.
        std::vector<JBGfxHandle> drawStates;
        auto freshDrawState = [&] {
            drawStates.push_back(gfx->CreateDrawState(JBGfxStateDesc()));
            state.SetDrawStateHandle(drawStates.back());
        };
        state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
        JBMatrix4x4 toClip;
        toClip.Ident();
        toClip.At(0, 0) = 2.0f / kWidth;
        toClip.At(1, 1) = -2.0f / kHeight;
        toClip.At(0, 3) = -1.0f;
        toClip.At(1, 3) = 1.0f;
        state.SetVertexTransformMtx(toClip);

        // The pass's material: texture and shader for everything inside it.
        RUDOMaterial pass;
        pass.SetTexture(texture);
        pass.SetShader(RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER));
        mats->Push(&pass);
        RUDOMaterial replace;
        RUDOBlendMode one;
        one.SetBlend(JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO);
        replace.SetBlendMode(one);
        for (int i = 0; i < kCols * kRows; ++i) {
            const float ox = float(kCell * (i % kCols)), oy = float(kCell * (i / kCols));
            mats->Push(&replace);
            freshDrawState();
            EXPECT_TRUE(mats->LoadGfxState());
            Quad(ox + 1, oy + 1, ox + 10, oy + 10, kFirst);
            mats->Pop();
            RUDOMaterial blended;
            RUDOBlendMode mode;
            mode.SetBlend(kBlendCases[i].equation, kBlendCases[i].source, kBlendCases[i].dest);
            blended.SetBlendMode(mode);
            mats->Push(&blended);
            freshDrawState();
            EXPECT_TRUE(mats->LoadGfxState());
            Quad(ox + 6, oy + 6, ox + 15, oy + 15, kSecond);
            mats->Pop();
        }
        mats->Pop();
        state.FlushToGPU();
        gfxtest::ReadBack* read = new gfxtest::ReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kWidth, kHeight, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> out = read->bytes;
        read->Release();
        state.PopFrameBuffer();
        state.FinishFrame();
        state.SetDrawStateHandle(JBGfxHandle());
        for (JBGfxHandle& h : drawStates) RUDOGfxResourceClerk::DeleteOrDiscard(h, true);
        return out;
    }

    void Compare(const std::vector<uint8_t>& got, bool bottomRowFirst) {
        ASSERT_EQ(got.size(), size_t(kWidth * kHeight * 4));
        auto at = [&](int x, int y) {
            const int row = bottomRowFirst ? kHeight - 1 - y : y;
            return &got[(size_t(row) * kWidth + size_t(x)) * 4];
        };
        // Whether the target keeps alpha: the cleared background tells.
        const bool targetAlpha = at(kWidth - 3, 2)[3] != 255;
        if (targetAlpha) {
            EXPECT_NEAR(at(kWidth - 3, 2)[3], kClearBytes[3], 1);
        }
        int worst = 0;
        for (int i = 0; i < kCols * kRows; ++i) {
            const BlendCase& mode = kBlendCases[i];
            const int ox = kCell * (i % kCols), oy = kCell * (i / kCols);
            const BlendCase replace = {JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO};
            uint8_t first[4], both[4], second[4], clear[4];
            std::copy(kClearBytes, kClearBytes + 4, first);
            std::copy(kClearBytes, kClearBytes + 4, second);
            std::copy(kClearBytes, kClearBytes + 4, clear);
            if (!targetAlpha) clear[3] = 255;
            BlendStore(replace, kFirst, first, targetAlpha);
            std::copy(first, first + 4, both);
            BlendStore(mode, kSecond, both, targetAlpha);
            BlendStore(mode, kSecond, second, targetAlpha);
            const struct {
                const char* where;
                int x, y;
                const uint8_t* want;
            } places[] = {{"first alone", 3, 3, first},
                          {"both", 8, 8, both},
                          {"second alone", 13, 13, second},
                          {"background", 13, 2, clear}};
            for (const auto& p : places) {
                const uint8_t* px = at(ox + p.x, oy + p.y);
                for (int c = 0; c < 4; ++c) {
                    const int d = std::abs(int(px[c]) - int(p.want[c]));
                    worst = std::max(worst, d);
                    EXPECT_LE(d, 2) << "cell " << i << " (" << std::hex << mode.equation << " " << mode.source << " "
                                    << mode.dest << std::dec << ") " << p.where << " channel " << c << ": "
                                    << int(px[c]) << " want " << int(p.want[c]);
                }
            }
        }
        EXPECT_LE(worst, 2);
    }

    RUDOMaterialMgr* mats = nullptr;
};

}  // namespace

RUDO_LUA_FACE(BlendPixelsTexture) {}

TEST_F(MaterialBlendPixelsTest, OpenGL3) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    SelectBackend(jbtest::GfxBackend::GL3);
    DetectContext();
    mgr->LogErrors();
    Compare(DrawCells(), true);  // OpenGL reads the bottom row first
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(MaterialBlendPixelsTest, Direct3D10) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    JBGfxDeviceDX10* dx10 = SelectDX10();
    ASSERT_NE(dx10, nullptr);
    testing::internal::CaptureStdout();
    mgr->OnContextDetected();
    std::vector<uint8_t> got = DrawCells();
    dx10->EndFrame();
    std::string compileLog = testing::internal::GetCapturedStdout();
    EXPECT_EQ(compileLog.find("Failed compile shader"), std::string::npos) << compileLog;
    Compare(got, false);  // Direct3D reads the top row first
}

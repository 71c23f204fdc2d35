// A text label drawn on a real OpenGL 3.3 context under Xvfb: "Hello,
// world" in DejaVu Sans with a colour tag, through a partition view layer,
// read back and compared with the picture label_pixels_oracle.py makes
// with FreeType (python3-freetype) from the font's own metrics, kerning
// and anti-aliased glyph images, laid out on a line independently of the
// engine. Where FreeType puts ink the window must show it, in the tag's
// colour from "world" on and white before; away from any ink it must stay
// black.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "LabelSceneSupport.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-text/RUDODynamicGlyphCache.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"
#include "rudo-text/RUDOTextLabel.h"
#include "testing/JBTestGLFixture.h"
#include "testing/JBTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kLpW = 200, kLpH = 48;
// The label's origin: the first glyph box's left edge and the baseline.
constexpr int kLpLeft = 10, kLpBaseline = 30;

struct LpReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

class LabelPixelsTest : public jbtest::GLTest {
protected:
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        if (!jbtest::PythonHas("freetype")) GTEST_SKIP() << "no python3-freetype";
        OpenWindow("label", kLpW, kLpH);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORenderMgr::Affirm();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDOSim::Affirm();
        StartDrawing();
        RUDOImageFormatPngInstall();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDONode, RUDOTransform, RUDOColor, RUDOPartition, RUDOPartitionViewLayer,
                               RUDOViewport, RUDOCamera, RUDOFont, RUDOFreeTypeFontReader, RUDODynamicGlyphCache,
                               RUDOTextStyle, RUDOTextLabel>();
        RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::FONT_SNAPPING_SHADER)->GetProgram()->FinishInit();
    }
    // One frame; the window's pixels, top row first.
    std::vector<uint8_t> Frame() {
        RUDONodeMgr::Get()->Update();
        render->Render();
        mgr->GetGfxState().FlushToGPU();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        LpReadBack* read = new LpReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kLpW, kLpH, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> out(read->bytes.size());
        for (int y = 0; y < kLpH && !read->bytes.empty(); ++y)
            std::copy_n(&read->bytes[size_t(kLpH - 1 - y) * kLpW * 4], kLpW * 4, &out[size_t(y) * kLpW * 4]);
        read->Release();
        return out;
    }
    void CheckHelloWorld(bool loadOnly);
};

// "Hello, <c:f00>world" drawn and compared with FreeType's picture; with
// `loadOnly` the font is set up by "load" alone.
void LabelPixelsTest::CheckHelloWorld(bool loadOnly) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    lua_pushstring(L, font.c_str());
    lua_setglobal(L, "fontPath");
    // World units are pixels, y up, the origin at the window's centre; the
    // label's y-flip turns text space (y down) into it.
    char place[128];
    snprintf(place, sizeof place, "label:setLoc(%d, %d)", kLpLeft - kLpW / 2, kLpH / 2 - kLpBaseline);
    ASSERT_EQ(Run(labelscene::SceneChunk(kLpW, kLpH, kLpH, 24, loadOnly).c_str()), 0);
    ASSERT_EQ(Run(R"(
        label:setText("Hello, <c:f00>world")
        label:setYFlip(true)
        label:setAlignment(RUDOTextLabel.LEFT_JUSTIFY, RUDOTextLabel.BASELINE_JUSTIFY)
    )"), 0);
    ASSERT_EQ(Run(place), 0);
    std::vector<uint8_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kLpW * kLpH * 4));
    EXPECT_EQ(Number("return label:getLineCount()"), 1);

    std::string out;
    ASSERT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-text/tests/label_pixels_oracle.py",
                                {font, "24", "Hello, world", "7", std::to_string(kLpW), std::to_string(kLpH),
                                 std::to_string(kLpLeft), std::to_string(kLpBaseline)},
                                &out),
              0)
        << out;
    std::vector<int> cover(kLpW * kLpH), klass(kLpW * kLpH);
    std::istringstream rows(out);
    std::string row;
    for (int y = 0; y < kLpH && std::getline(rows, row); ++y)
        for (int x = 0; x < kLpW && size_t(x * 3 + 2) < row.size(); ++x) {
            cover[y * kLpW + x] = std::stoi(row.substr(size_t(x) * 3, 2), nullptr, 16);
            klass[y * kLpW + x] = row[size_t(x) * 3 + 2] - '0';
        }
    // Ink near a pixel (within two pixels), and the class of the nearest ink.
    auto near = [&](int x, int y, int& nearClass) {
        int best = 0;
        nearClass = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u < 0 || v < 0 || u >= kLpW || v >= kLpH) continue;
                if (cover[v * kLpW + u] > best) {
                    best = cover[v * kLpW + u];
                    nearClass = klass[v * kLpW + u];
                }
            }
        return best;
    };
    int inked = 0, inkedLit = 0, clear = 0, clearDark = 0, lit[3] = {0, 0, 0}, litRight[3] = {0, 0, 0};
    for (int y = 0; y < kLpH; ++y)
        for (int x = 0; x < kLpW; ++x) {
            const uint8_t* p = &px[size_t(y * kLpW + x) * 4];
            const int brightest = std::max({p[0], p[1], p[2]});
            int nearClass = 0;
            if (cover[y * kLpW + x] >= 192) {
                ++inked;
                if (brightest >= 96) ++inkedLit;
            }
            if (near(x, y, nearClass) == 0) {
                ++clear;
                if (brightest <= 16) ++clearDark;
            } else if (brightest >= 128) {
                ++lit[nearClass];
                const bool white = p[0] >= 128 && p[1] >= 128 && p[2] >= 128;
                const bool red = p[0] >= 128 && p[1] <= 40 && p[2] <= 40;
                if ((nearClass == 1 && white) || (nearClass == 2 && red)) ++litRight[nearClass];
            }
        }
    ASSERT_GT(inked, 300);
    EXPECT_GE(inkedLit, inked * 95 / 100) << "ink FreeType puts down is missing";
    EXPECT_GE(clearDark, clear * 99 / 100) << "ink where FreeType has none";
    EXPECT_GT(lit[1], 100);
    EXPECT_GT(lit[2], 100);
    EXPECT_GE(litRight[1], lit[1] * 95 / 100) << "Hello, is not white";
    EXPECT_GE(litRight[2], lit[2] * 95 / 100) << "world is not red";
}

TEST_F(LabelPixelsTest, HelloWorldWithAColourTagMatchesFreeType) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    CheckHelloWorld(false);
}

// The shortest label a script writes: a font given only its file draws
// through the FreeType reader and a dynamic cache it gets by default.
TEST_F(LabelPixelsTest, AFontGivenOnlyItsFileDraws) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    CheckHelloWorld(true);
    EXPECT_TRUE(Bool("return font:getReader() ~= nil and font:getCache() ~= nil"));
    // A reader or cache the script set first is kept.
    EXPECT_TRUE(Bool(R"(
        local f, r, c = RUDOFont.new(), RUDOFreeTypeFontReader.new(), RUDODynamicGlyphCache.new()
        f:setReader(r) f:setCache(c) f:load(fontPath)
        return f:getReader() == r and f:getCache() == c)"));
}

}  // namespace

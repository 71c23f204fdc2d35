// A particle system of many sprites drawn on a real OpenGL 3.3 context
// under Xvfb, on both backends and in both loops: about 1900 sprites, more
// than one batch of the vertex cache holds, pushed from Lua into a
// partition view layer of one world unit per pixel. A grid of 2x2 squares
// in one colour, the same squares again turned by 90 degrees in another
// (drawn later, so they must win), squares of zero width (never drawn) and
// diamonds (squares turned by 45 degrees and scaled by 2) over some cells.
// The expectation is the colour of the last sprite whose turned, scaled
// square holds each pixel's centre, computed here from the numbers pushed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "../../rudo-scene/tests/ScenePixelsSupport.h"
#include "ParticleSparkDeck.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-particles/RUDOParticleSystem.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kPbW = 64, kPbH = 48;

// One pushed sprite: centre, rotation (degrees), scale and colour.
struct PbSprite {
    float x, y, rot, sx, sy;
    float r, g, b;
};

// The scene's sprites in push order (the draw order), on cells of 2x2
// pixels centred at (-31 + 2i, -23 + 2j).
std::vector<PbSprite> PbSprites() {
    std::vector<PbSprite> out;
    for (int pass = 0; pass < 4; ++pass)
        for (int j = 0; j < 24; ++j)
            for (int i = 0; i < 32; ++i) {
                const float x = -31.0f + 2 * i, y = -23.0f + 2 * j, r = i / 31.0f, g = j / 23.0f;
                if (pass == 0) out.push_back({x, y, 0, 1, 1, r, g, 0});
                if (pass == 1) out.push_back({x, y, 90, 1, 1, r, g, 1});
                if (pass == 2 && (i + j) % 3 == 0) out.push_back({x, y, 0, 0, 1, 1, 1, 1});
                if (pass == 3 && (i * 7 + j * 3) % 11 == 0) out.push_back({x, y, 45, 2, 2, 1, 0.5f, 0});
            }
    return out;
}

// Whether the sprite's quad (-1..1 square, scaled, turned, moved) holds the
// world point (px, py). No pixel centre lies on an edge in this scene.
bool PbHolds(const PbSprite& s, float px, float py) {
    if (s.sx < 0.00001f || s.sy < 0.00001f) return false;  // too thin to draw
    const double a = s.rot * 3.14159265358979 / 180.0, dx = px - s.x, dy = py - s.y;
    const double u = (std::cos(a) * dx + std::sin(a) * dy) / s.sx, v = (-std::sin(a) * dx + std::cos(a) * dy) / s.sy;
    return std::fabs(u) < 1 && std::fabs(v) < 1;
}

// Parameters: the backend (true: the Direct3D 10 layer), the two-thread loop.
class ParticleBatchPixelsTest : public scenetest::GLSceneTest,
                                public testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    ParticleBatchPixelsTest() : GLSceneTest(kPbW, kPbH, std::get<0>(GetParam())) {}
    void SetUp() override {
        GLSceneTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDORenderMgr, RUDONode, RUDOTransform, RUDOPartition, RUDOPartitionViewLayer,
                               RUDOViewport, RUDOParticleSystem, ParticleSparkDeck>();
        SetTwoThreads(std::get<1>(GetParam()));
    }
    void TearDown() override {
        if (glContext) SetTwoThreads(false);
        GLSceneTest::TearDown();
    }
};

}  // namespace

// The deck's and its texture's faces are defined once in the area's test
// program, by particle_pixels_test.cpp.

TEST_P(ParticleBatchPixelsTest, ManySpritesDrawInTheirOrderWithTheirTransformsAndColours) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    const std::vector<PbSprite> sprites = PbSprites();
    ASSERT_GT(sprites.size(), 1800u);
    std::string code = R"(
        layer = RUDOPartitionViewLayer.new()
        local vp = RUDOViewport.new(); vp:setSize(0, 0, 64, 48); vp:setScale(64, 48)
        layer:setViewport(vp); layer:setClearColor(0, 0, 0, 1)
        sys = RUDOParticleSystem.new(); sys:setDeck(ParticleSparkDeck.new())
        sys:reserveSprites(4096); sys:setPartition(layer:getLayerPartition())
        RUDORenderMgr.setRender({layer})
        function push(x, y, rot, sx, sy, r, g, b) sys:pushSprite(x, y, rot, sx, sy); sys:setSpriteColor(r, g, b, 1) end
    )";
    for (const PbSprite& s : sprites) {
        char line[160];
        std::snprintf(line, sizeof line, "push(%g, %g, %g, %g, %g, %.9g, %.9g, %.9g)\n", s.x, s.y, s.rot, s.sx, s.sy,
                      s.r, s.g, s.b);
        code += line;
    }
    ASSERT_EQ(Run(code.c_str()), 0);
    if (std::get<1>(GetParam())) {
        RUDONodeMgr::Get()->Update();
        HandOver();
    }
    const std::vector<uint8_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kPbW * kPbH * 4));
    int wrong = 0, lit = 0;
    std::string first;
    for (int row = 0; row < kPbH; ++row)
        for (int col = 0; col < kPbW; ++col) {
            // The pixel's centre in the world: y up from the window's centre.
            const float wx = col + 0.5f - kPbW / 2.0f, wy = kPbH / 2.0f - row - 0.5f;
            int want[3] = {0, 0, 0};
            for (const PbSprite& s : sprites)
                if (PbHolds(s, wx, wy)) {
                    want[0] = int(std::lround(s.r * 255)), want[1] = int(std::lround(s.g * 255));
                    want[2] = int(std::lround(s.b * 255));
                }
            const uint8_t* p = &px[(size_t(row) * kPbW + size_t(col)) * 4];
            if (p[0] || p[1] || p[2]) ++lit;
            if (std::abs(p[0] - want[0]) > 2 || std::abs(p[1] - want[1]) > 2 || std::abs(p[2] - want[2]) > 2) {
                if (!wrong++)
                    first = "pixel " + std::to_string(col) + "," + std::to_string(row) + ": " + std::to_string(p[0]) +
                            "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + " want " +
                            std::to_string(want[0]) + "," + std::to_string(want[1]) + "," + std::to_string(want[2]);
            }
        }
    EXPECT_EQ(wrong, 0) << first;
    EXPECT_GT(lit, kPbW * kPbH - 10);
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, ParticleBatchPixelsTest, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>>& i) {
                             return std::string(std::get<0>(i.param) ? "DX10" : "GL3") +
                                    (std::get<1>(i.param) ? "TwoThreads" : "OneThread");
                         });

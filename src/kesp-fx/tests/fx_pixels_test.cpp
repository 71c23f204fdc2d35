// The effect systems drawn on a real OpenGL 3.3 context under Xvfb, on the
// OpenGL 3 backend and on the Direct3D 10 layer:
// - metaball particles at fixed steps against make_metaball_golden.py,
//   which evaluates the field's outline from the scene's description
//   (back faces culled, so a triangle wound the wrong way shows as a hole);
// - the coverage grid of a known sprite layout against the cells of the
//   frame that hold lit pixels.
// Each test draws one frame, the first its system's buffers are drawn in;
// frames across hand-overs and rebuilds are fx_handover_pixels_test.cpp's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../rudo-render/tests/DrawGolden.h"
#include "../../rudo-render/tests/RenderGLTest.h"
#include "../../rudo-particles/tests/ParticleSparkDeck.h"
#include "FxTestSupport.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-scene/RUDOGraphicsProp.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

RUDO_LUA_FACE(ParticleWhiteTexture) {}
RUDO_LUA_FACE(ParticleSparkDeck) {}

namespace {

using drawgolden::kSize;

// The backend (Direct3D 10 layer or not) and, for the metaballs, the step.
class FxPixelsTest : public RenderGLTest, public ::testing::WithParamInterface<std::tuple<bool, int>> {
protected:
    void SetUp() override {
        OpenRenderGL("fx", kSize, kSize, OnDX10());
        if (IsSkipped() || HasFatalFailure()) return;
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw, RUDOPartitionViewLayer, RUDOViewport, RUDOGraphicsProp,
                               RUDOGrid, RUDOParticleSystem, RUDOParticleScript, RUDOParticleState, DQParticleSystemEx,
                               DQMetaballParticleSystem, ParticleWhiteTexture, ParticleSparkDeck>();
        // The mesh shader multiplies by the texture: a white one stands in for none.
        white = JBStrongPtr<ParticleWhiteTexture>(new ParticleWhiteTexture());
        white->FinishInit();
        mgr->GetGfxState().SetDefaultTexture(white);
        // `setView(sx, sy, tx, ty)`: world to clip space as x * sx + tx.
        ASSERT_EQ(Run(R"(
            function scene(sx, sy, tx, ty, system)
                RUDORenderMgr.setRender({function()
                    RUDODraw.setViewRect()
                    RUDODraw.setClearColor(0, 0, 0, 1)
                    RUDODraw.clear()
                    RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
                    RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, sx, 0, tx, 0, sy, ty)
                    RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
                    RUDODraw.bind()
                end, system})
            end)"),
                  0);
    }
    void TearDown() override {
        if (glContext) {
            Run("RUDORenderMgr.setRender(nil) sys = nil grid = nil layer = nil collectgarbage()");
            mgr->GetGfxState().SetDefaultTexture(nullptr);
            white = JBStrongPtr<ParticleWhiteTexture>();
        }
        RenderGLTest::TearDown();
    }
    static bool OnDX10() { return std::get<0>(GetParam()); }
    drawgolden::Rgb Frame() {
        RUDONodeMgr::Get()->Update();
        render->Render();
        return drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE), OnDX10());
    }
    JBStrongPtr<ParticleWhiteTexture> white;
    static bool LitAt(const drawgolden::Rgb& f, int col, int row) {
        const uint8_t* p = &f[(size_t(row) * kSize + col) * 3];
        return p[0] > 96 || p[1] > 96 || p[2] > 96;
    }
};

}  // namespace

TEST_P(FxPixelsTest, MetaballParticlesMatchTheFieldAtFixedSteps) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    // The mesher's 28-byte vertices (three floats of position, the normal,
    // the colour) are not the built-in shader's own packing (a float4
    // position, uv at 16, colour at 24): each backend must read them where
    // the vertex format says, or the normal's x becomes position w.
    const int n = 16;
    // Two particles moving toward each other: apart at step 5, one blob at 15.
    const int stop = std::get<1>(GetParam());
    {
        ASSERT_EQ(Run((std::string(kFxTwoMetaballsLua) + R"(
            -- The mesher's space is clip space.
            scene(1, 1, 0, 0, sys)
        )")
                          .c_str()),
                  0);
        DQMetaballParticleSystem* sys = Global<DQMetaballParticleSystem>("sys");
        ASSERT_TRUE(sys);
        for (int step = 0; step < stop; ++step) sys->OnUpdate(1.0 / 30.0);
        ASSERT_EQ(sys->GetMesher()->GetBalls().size(), 2u);
        const drawgolden::Rgb frame = Frame();
        const std::string golden = dir.file("golden.txt");
        const std::string cmd = "/usr/bin/python3 '" + std::string(JB_TEST_DIR) + "/make_metaball_golden.py' " +
                                std::to_string(n) + " " + std::to_string(stop) + " '" + golden + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(golden);
        int inside = 0, lit = 0, mismatched = 0;
        std::string first;
        for (int row = 0; row < kSize; ++row) {
            std::string line;
            ASSERT_TRUE(std::getline(in, line)) << row;
            std::istringstream cells(line);
            for (int col = 0; col < kSize; ++col) {
                std::string cell;
                ASSERT_TRUE(cells >> cell);
                const bool on = LitAt(frame, col, row);
                lit += on ? 1 : 0;
                if (cell == "-") continue;
                inside += cell == "1" ? 1 : 0;
                if (on != (cell == "1") && !mismatched++)
                    first = std::to_string(col) + "," + std::to_string(row) + " want " + cell;
            }
        }
        EXPECT_GT(inside, 250);
        EXPECT_GE(lit, inside);
        EXPECT_EQ(mismatched, 0) << first;
    }
}

TEST_P(FxPixelsTest, CoverageGridMatchesTheCellsOfLitPixels) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    // An 8 x 8 grid of 8-pixel cells over the 64-pixel window, seen through
    // a view layer's viewport (world units are pixels, the origin at the
    // centre, y up; the layer gives the display matrix). Square sprites of half-size s (the
    // deck's item is 2 units wide, scaled by s) whose edges stay a pixel or
    // more inside the cells they reach, so that the cells they touch are
    // exactly the cells holding their lit pixels. One more, too faint to
    // mark, still draws (white under the premultiplied blend).
    ASSERT_EQ(Run(R"(
        grid = RUDOGrid.new()
        grid:setSize(8, 8)
        grid:fill(0)
        sys = DQParticleSystemEx.new()
        sys:setDeck(ParticleSparkDeck.new())
        sys:reserveSprites(16)
        sys:setScreenCoverageGrid(grid)
        local sprites = {
            {12.5, 20.3, 3}, {30, 30, 5}, {47, 10.6, 2.5}, {62, 60, 6},
            {4, 59, 2.5}, {43, 45, 1.2}, {20, 4, 2.8},
        }
        -- (x, y from the bottom left corner)
        for _, s in ipairs(sprites) do sys:pushSprite(s[1] - 32, s[2] - 32, 0, s[3], s[3]) end
        sys:pushSprite(44 - 32, 20 - 32, 0, 3, 3)
        sys:setSpriteColor(1, 1, 1, 0.005)   -- drawn in cell (5, 2), too faint to mark
        layer = RUDOPartitionViewLayer.new()
        local vp = RUDOViewport.new()
        vp:setSize(0, 0, 64, 64)
        vp:setScale(64, 64)
        layer:setViewport(vp)
        layer:setClearColor(0, 0, 0, 1)
        sys:setPartition(layer:getLayerPartition())
        RUDORenderMgr.setRender({layer})
    )"),
              0);
    RUDOGrid* grid = Global<RUDOGrid>("grid");
    ASSERT_TRUE(grid);
    const drawgolden::Rgb frame = Frame();
    int marked = 0, covered = 0;
    std::vector<std::string> disagree;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            bool any = false;
            // Grid row 0 is the bottom of the display; the frame's rows run from the top.
            for (int y = 0; y < 8 && !any; ++y)
                for (int x = 0; x < 8 && !any; ++x) any = LitAt(frame, col * 8 + x, kSize - 1 - (row * 8 + y));
            const bool mark = grid->GetTile(col, row) == 1u;
            marked += mark ? 1 : 0;
            covered += any ? 1 : 0;
            if (mark != any)
                disagree.push_back(std::to_string(col) + "," + std::to_string(row) + (mark ? " marked" : " lit"));
        }
    EXPECT_EQ(disagree, std::vector<std::string>{"5,2 lit"});
    EXPECT_EQ(covered, 13);
    EXPECT_EQ(marked, 12);  // 1 + 4 + 2 + 2 + 1 + 1 + 1, counted by hand from the layout
}

// One frame per test (a window of its own each).
INSTANTIATE_TEST_SUITE_P(Backends, FxPixelsTest,
                         ::testing::Combine(::testing::Values(false, true), ::testing::Values(5, 15)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "DX10" : "GL3") + "_step" +
                                    std::to_string(std::get<1>(info.param));
                         });

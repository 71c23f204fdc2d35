// The effect systems drawn on a real OpenGL 3.3 context under Xvfb, on the
// OpenGL 3 backend and on the Direct3D 10 layer:
// - metaball particles at fixed steps against make_metaball_golden.py,
//   which evaluates the field's outline from the scene's description
//   (back faces culled, so a triangle wound the wrong way shows as a hole);
// - the coverage grid of a known sprite layout against the cells of the
//   frame that hold lit pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../rudo-render/tests/DrawGolden.h"
#include "../../rudo-render/tests/RenderGLTest.h"
#include "../../rudo-particles/tests/ParticleSparkDeck.h"
#include "FxTestSupport.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-scene/RUDOGraphicsProp.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

RUDO_LUA_FACE(ParticleWhiteTexture) {}
RUDO_LUA_FACE(ParticleSparkDeck) {}

namespace {

using drawgolden::kSize;

class FxPixelsTest : public RenderGLTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        OpenRenderGL("fx", kSize, kSize, GetParam());
        if (IsSkipped() || HasFatalFailure()) return;
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw, RUDOGraphicsProp, RUDOGrid, RUDOParticleSystem,
                               RUDOParticleScript, RUDOParticleState, DQParticleSystemEx, DQMetaballParticleSystem,
                               ParticleWhiteTexture, ParticleSparkDeck>();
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
        if (glContext) Run("RUDORenderMgr.setRender(nil) sys = nil grid = nil collectgarbage()");
        RenderGLTest::TearDown();
    }
    drawgolden::Rgb Frame() {
        render->Render();
        return drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE), GetParam());
    }
    template <class T>
    T* Global(const char* name) {
        lua_getglobal(L, name);
        T* t = RUDOLuaState(L).GetLuaObject<T>(-1, false);
        lua_pop(L, 1);
        return t;
    }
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
    const int n = 16;
    ASSERT_EQ(Run(R"(
        local program = RUDOParticleScript.new()
        program:sprite()
        local state = RUDOParticleState.new()
        state:setTerm(100)
        state:setRenderScript(program)
        sys = DQMetaballParticleSystem.new()
        sys:reserveParticles(4, 0)
        sys:reserveSprites(4)
        sys:reserveStates(1)
        sys:setState(1, state)
        sys:init(16)
        sys:setCullMode(RUDOGraphicsProp.CULL_BACK)
        sys:setBlendMode(RUDOGraphicsProp.GL_ONE, RUDOGraphicsProp.GL_ZERO)  -- the mesh's colour has alpha 0
        sys:pushParticle(-70, 6, 90, 0)
        sys:pushParticle(70, -6, -90, 0)
        -- The mesher's space is clip space.
        scene(1, 1, 0, 0, sys)
    )"),
              0);
    DQMetaballParticleSystem* sys = Global<DQMetaballParticleSystem>("sys");
    ASSERT_TRUE(sys);
    int done = 0;
    for (int stop : {5, 15}) {
        for (; done < stop; ++done) sys->OnUpdate(1.0 / 30.0);
        SCOPED_TRACE("step " + std::to_string(stop));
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
        EXPECT_GT(inside, 300);
        EXPECT_GE(lit, inside);
        EXPECT_EQ(mismatched, 0) << first;
    }
}

TEST_P(FxPixelsTest, CoverageGridMatchesTheCellsOfLitPixels) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    // An 8 x 8 grid of 8-pixel cells over the 64-pixel window; world units
    // are pixels from the bottom left. Square sprites of half-size s (the
    // deck's item is 2 units wide, scaled by s) whose edges stay a pixel or
    // more inside the cells they reach, so that the cells they touch are
    // exactly the cells holding their lit pixels.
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
        for _, s in ipairs(sprites) do sys:pushSprite(s[1], s[2], 0, s[3], s[3]) end
        sys:pushSprite(44, 20, 0, 3, 3)
        sys:setSpriteColor(1, 1, 1, 0.005)   -- drawn, too faint to count or to mark
        scene(1 / 32, 1 / 32, -1, -1, sys)
    )"),
              0);
    RUDOGrid* grid = Global<RUDOGrid>("grid");
    ASSERT_TRUE(grid);
    const drawgolden::Rgb frame = Frame();
    int marked = 0, covered = 0, disagree = 0;
    std::string first;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            bool any = false;
            // Grid row 0 is the bottom of the display; the frame's rows run from the top.
            for (int y = 0; y < 8 && !any; ++y)
                for (int x = 0; x < 8 && !any; ++x) any = LitAt(frame, col * 8 + x, kSize - 1 - (row * 8 + y));
            const bool mark = grid->GetTile(col, row) == 1u;
            marked += mark ? 1 : 0;
            covered += any ? 1 : 0;
            if (mark != any && !disagree++)
                first = "cell " + std::to_string(col) + "," + std::to_string(row) + (mark ? " marked" : " lit");
        }
    EXPECT_EQ(disagree, 0) << first;
    EXPECT_EQ(marked, covered);
    EXPECT_EQ(marked, 12);  // 1 + 4 + 2 + 2 + 1 + 1 + 1, counted by hand from the layout
}

INSTANTIATE_TEST_SUITE_P(Backends, FxPixelsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "DX10" : "GL3"; });

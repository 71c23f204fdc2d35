// Metaball particles drawn in the two-thread loop's order under Xvfb: the
// update work of each frame (the particle step that rebuilds the mesh) on a
// thread of its own, then the render-state hand-over, then the frame drawn
// from what the hand-over collected, as the host's two-thread loop runs
// them; the one-thread loop's order beside it. Every third frame is read
// back and compared with make_metaball_golden.py at its step, so a mesh
// that draws an old build, or nothing (black: the default texture not bound
// again after the frame's reset), after its buffers were created or refilled
// at a hand-over shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../../rudo-render/tests/DrawGolden.h"
#include "../../rudo-render/tests/RenderGLTest.h"
#include "../../rudo-particles/tests/ParticleSparkDeck.h"
#include "FxTestSupport.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-scene/RUDOGraphicsProp.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using drawgolden::kSize;

class FxHandOverTest : public RenderGLTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        OpenRenderGL("fx-handover", kSize, kSize, false);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw, RUDOGraphicsProp, RUDOParticleSystem, RUDOParticleScript,
                               RUDOParticleState, DQMetaballParticleSystem>();
        white = JBStrongPtr<ParticleWhiteTexture>(new ParticleWhiteTexture());
        white->FinishInit();
        mgr->GetGfxState().SetDefaultTexture(white);
    }
    void TearDown() override {
        if (glContext) {
            SetTwoThreads(false);
            Run("RUDORenderMgr.setRender(nil) sys = nil collectgarbage()");
            mgr->GetGfxState().SetDefaultTexture(nullptr);
            white = JBStrongPtr<ParticleWhiteTexture>();
        }
        RenderGLTest::TearDown();
    }
    void SetTwoThreads(bool on) {
        render->SetAsync(on);
        mgr->GetResourceClerk().SetAsync(on);
    }
    // One frame of the two-thread loop: the update pass on its own thread
    // (the render thread waits for it here, which is one of the orders the
    // loop allows), the hand-over, then the frame.
    drawgolden::Rgb Frame(DQMetaballParticleSystem* sys) {
        std::thread update([sys] {
            sys->OnUpdate(1.0 / 30.0);
            RUDONodeMgr::Get()->Update();
        });
        update.join();
        if (GetParam()) {
            RUDOGfxResourceClerk& clerk = mgr->GetResourceClerk();
            clerk.SetInHandOff(true);
            render->SyncRenderState();
            clerk.SetInHandOff(false);
        }
        render->Render();
        return drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE), false);
    }
    static bool LitAt(const drawgolden::Rgb& f, int col, int row) {
        const uint8_t* p = &f[(size_t(row) * kSize + col) * 3];
        return p[0] > 96 || p[1] > 96 || p[2] > 96;
    }
    // Pixels that disagree with the golden outline at `step` (its inside
    // count in `inside`); the first one described in `first`.
    int Mismatches(const drawgolden::Rgb& frame, int n, int step, int* inside, std::string* first) {
        const std::string golden = dir.file("golden" + std::to_string(step) + ".txt");
        const std::string cmd = "/usr/bin/python3 '" + std::string(JB_TEST_DIR) + "/make_metaball_golden.py' " +
                                std::to_string(n) + " " + std::to_string(step) + " '" + golden + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(golden);
        int mismatched = 0;
        *inside = 0;
        for (int row = 0; row < kSize; ++row) {
            std::string line;
            if (!std::getline(in, line)) return -1;
            std::istringstream cells(line);
            for (int col = 0; col < kSize; ++col) {
                std::string cell;
                if (!(cells >> cell)) return -1;
                if (cell == "-") continue;
                *inside += cell == "1" ? 1 : 0;
                if (LitAt(frame, col, row) != (cell == "1") && !mismatched++)
                    *first = std::to_string(col) + "," + std::to_string(row) + " want " + cell;
            }
        }
        return mismatched;
    }
    JBStrongPtr<ParticleWhiteTexture> white;
};

}  // namespace

TEST_P(FxHandOverTest, MetaballsRebuiltEveryUpdateDrawTheirLatestMeshEveryFrame) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    const int n = 16;
    SetTwoThreads(GetParam());
    // Made on the update side: its buffers are created by the first hand-over.
    ASSERT_EQ(Run((std::string(kFxTwoMetaballsLua) + R"(
        RUDORenderMgr.setRender({function()
            RUDODraw.setViewRect()
            RUDODraw.setClearColor(0, 0, 0, 1)
            RUDODraw.clear()
            RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
            RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 1, 0, 0, 0, 1, 0)
            RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
            RUDODraw.bind()
        end, sys})
    )")
                      .c_str()),
              0);
    DQMetaballParticleSystem* sys = Global<DQMetaballParticleSystem>("sys");
    ASSERT_TRUE(sys);
    for (int step = 1; step <= 15; ++step) {
        const drawgolden::Rgb frame = Frame(sys);
        // Checked every third frame from the third on (the particles' first
        // step, when they are born, is not the golden's whole step).
        if (step % 3 != 0) continue;
        int inside = 0;
        std::string first;
        const int mismatched = Mismatches(frame, n, step, &inside, &first);
        EXPECT_GT(inside, 250) << "step " << step;
        EXPECT_EQ(mismatched, 0) << "step " << step << ": " << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, FxHandOverTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "TwoThreads" : "OneThread");
});

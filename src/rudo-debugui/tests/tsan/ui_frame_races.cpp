// The debug interface prop on the two-thread loop: the update thread runs
// its frames (a script callback building a window whose widget count
// changes from step to step) and node updates, which rewrite the prop's
// draw-data copy, while the render thread draws the copy of the last
// hand-over; at each hand-over (the update thread waiting) the render
// thread syncs, which captures the prop.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxRetained.h"
#include "rudo-debugui/RUDOImGui.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"

namespace {

RUDOImGui* gRacesUi = nullptr;

void UiRacesCapture() {
    if (gRacesUi) gRacesUi->CaptureRenderState();
}

const char* const kUiRacesScript = R"(
    ui = RUDOImGui.new()
    ui:init()
    ui:setSize(640, 480)
    step = 0
    ui:setCallback(function(ui)
        step = step + 1
        ui.SetNextWindowPos(0, 0, RUDOImGui.Cond_Always)
        ui.SetNextWindowSize(600, 440, RUDOImGui.Cond_Always)
        ui.Begin('races')
        for i = 1, 5 + (step * 7) % 40 do
            if i % 2 == 0 then ui.Button('b' .. i) else ui.Text('line ' .. i .. ' of step ' .. step) end
        end
        ui.End()
    end)
)";

TEST(UiFrameRaces, FramesAndNodeUpdatesBesideTheRenderThread) {
    JBContext* context = JBContextMgr::Create();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    {
        RUDOScopedLuaState opened;
        runtime->Open(opened);
    }
    runtime->OpenStandardLibs();
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim* sim = RUDOSim::Affirm();
    RUDOGfxMgr* mgr = RUDOGfxMgr::Affirm();
    RUDOMaterialMgr::Affirm();
    RUDOShaderMgr::Affirm();
    RUDOVertexFormatMgr::Affirm();
    RUDORenderMgr* render = RUDORenderMgr::Affirm();
    RUDORegisterLuaClasses<RUDOImGui>();
    JBGfxRetained recorder;
    mgr->SetActiveGfx(&recorder);
    {
        RUDOScopedLuaState L;
        runtime->GetScopedState(L);
        ASSERT_EQ(luaL_dostring(L, kUiRacesScript), 0) << lua_tostring(L, -1);
        lua_getglobal(L, "ui");
        gRacesUi = L.GetLuaObject<RUDOImGui>(-1, false);
    }
    ASSERT_NE(gRacesUi, nullptr);
    RUDOImGui* ui = gRacesUi;
    // The first frame and hand-over before the threads start: the render
    // thread has a copy to draw from its first frame.
    sim->mSimTime = 0;
    ui->StepFrame();
    ui->Update();
    render->mFlushRenderGroup = UiRacesCapture;
    render->SetAsync(true);
    render->SyncRenderState();

    constexpr int kSteps = 60;
    std::mutex m;
    std::condition_variable cv;
    int phase = 0;  // even: a step and a frame side by side; odd: the hand-over
    int stepsDone = 0, framesDone = 0;
    size_t drawnLists = 0;
    std::thread update([&] {
        for (int step = 0; step < kSteps; ++step) {
            sim->mSimTime = (step + 1) / 60.0;
            ui->StepFrame();
            ui->Update();  // the node update: the frame's lists into the prop's copy
            std::unique_lock<std::mutex> lock(m);
            ++stepsDone;
            cv.notify_all();
            cv.wait(lock, [&] { return phase > 2 * step; });  // the hand-over is done
        }
    });
    for (int frame = 0; frame < kSteps; ++frame) {
        // The frame: the hand-over copy drawn while the update thread steps.
        ui->Draw(0);
        mgr->GetGfxState().FlushToGPU();
        drawnLists += ui->mRenderDrawData.mLists.size();
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return stepsDone > frame; });
        render->SyncRenderState();  // the update thread waits here
        ++framesDone;
        phase = 2 * frame + 1;
        cv.notify_all();
    }
    update.join();
    EXPECT_EQ(framesDone, kSteps);
    EXPECT_GT(drawnLists, size_t(kSteps) / 2);  // the frames drew the window, not nothing
    EXPECT_EQ(ui->mUnbalancedFrames, 0u);
    render->SetAsync(false);
    render->mFlushRenderGroup = nullptr;
    gRacesUi = nullptr;
    {
        RUDOScopedLuaState L;
        runtime->GetScopedState(L);
        luaL_dostring(L, "ui = nil collectgarbage() collectgarbage()");
    }
    mgr->SetActiveGfx(nullptr);
    runtime->Close();
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
}

}  // namespace

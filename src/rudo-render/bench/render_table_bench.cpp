// Frame time of a render table: n drawables (a quad each) walked and drawn
// by the render manager, beside the same quads written straight into the
// graphics manager's state in one loop over the same frame set-up (the
// reference). Both the single-thread loop (the Lua table walked in the
// frame) and the two-thread loop (the table collected at the hand-over,
// the frame drawing the stack; hand-over and frame timed apart) are shown.
// Draws go to a recording command interface emptied after each frame, so
// the figures are the engine's CPU cost without a driver.
//
//   rudo-render_table_bench [repetitions]   (default 20; JB_BENCH_SMOKE: 100 drawables, 2 repetitions)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../rudo-gfx/bench/GfxBenchContext.h"
#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-gfx/JBGfxRetained.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "testing/JBBenchTiming.h"

namespace {

void TableBenchQuad(RUDOGfxState& state, int i) {
    const float x = float(i % 100), y = float(i / 100);
    const float corners[16] = {x, y, 0, 1, x + 1, y, 0, 1, x + 1, y + 1, 0, 1, x, y + 1, 0, 1};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    state.SetPenColorRGBA(0xFF000000u | uint32_t(i));
    state.WriteQuad(corners, uvs);
}

class TableBenchQuadDrawable : public RUDOLuaObject, public RUDODrawable {
public:
    RUDO_LUA_ENGINE_CLASS(TableBenchQuadDrawable)
    TableBenchQuadDrawable() { JB_RTTI_INIT(RUDOLuaObject, RUDODrawable); }
    void Draw(int32_t) override {
        RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
        // The first of the table sets what the direct loop sets ahead of its quads.
        if (index == 0) {
            state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
            state.SetShader(RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER));
        }
        TableBenchQuad(state, index);
    }
    int index = 0;
};

}  // namespace

RUDO_LUA_FACE(TableBenchQuadDrawable) {}

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int runs = argc > 1 ? std::atoi(argv[1]) : smoke ? 2 : 20;
    if (runs <= 0) return 1;
    gfxbench::RecordingContext opened = gfxbench::OpenRecordingContext();
    JBContext* context = opened.context;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    RUDORenderMgr* render = RUDORenderMgr::Affirm();
    RUDOGfxMgr* mgr = opened.mgr;
    gfxbench::Recorder& recorder = *opened.recorder;
    RUDOGfxState& state = mgr->GetGfxState();
    state.GetDefaultFrameBuffer()->SetBufferSize(640, 480);
    RUDOMaterialMgr::Affirm();
    RUDOVertexFormatMgr::Affirm();
    RUDOShaderMgr::Affirm()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
    mgr->GetResourceClerk().Update();
    RUDORegisterLuaClass<TableBenchQuadDrawable>();

    std::vector<int> sizes = smoke ? std::vector<int>{100} : std::vector<int>{1000, 10000};
    for (int n : sizes) {
        {
            RUDOScopedLuaState s;
            runtime->GetScopedState(s);
            lua_createtable(s, n, 0);
            for (int i = 0; i < n; ++i) {
                TableBenchQuadDrawable* d = new TableBenchQuadDrawable;
                d->index = i;
                d->PushLuaUserdata(s);
                lua_rawseti(s, -2, i + 1);
            }
            render->mRenderTable.SetRef(s, -1);
            lua_pop(s, 1);
        }
        runtime->DropUserDataHolds();
        auto begin = [&] {
            state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
            state.SetShader(RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER));
        };
        auto frame = [&] {
            render->Render();
            recorder.GetStream().Clear();
        };
        auto direct = [&] {
            mgr->GetPipelineClerk().BeginFrame(state);
            mgr->GetResourceClerk().Update();
            mgr->GetDefaultFrameBuffer()->SetNeedsClear(true);
            state.PushFrameBuffer(mgr->GetDefaultFrameBuffer());
            begin();
            for (int i = 0; i < n; ++i) TableBenchQuad(state, i);
            state.PopFrameBuffer();
            state.FinishFrame();
            recorder.GetStream().Clear();
        };
        render->SetAsync(false);
        double tWalk = 0, tDirect = 0;
        jbbench::BestPair(runs, frame, direct, &tWalk, &tDirect);
        std::printf("%6d drawables, single-thread frame (Lua walk + draws): engine %8.3f ms   direct draws %8.3f ms   ratio %.2f\n",
                    n, tWalk * 1e3, tDirect * 1e3, tWalk / tDirect);
        render->SetAsync(true);
        double tSync = jbbench::BestSeconds(runs, [&] { render->SyncRenderState(); });
        double tStack = 0;
        jbbench::BestPair(runs, frame, direct, &tStack, &tDirect);
        std::printf("%6d drawables, two-thread frame (stack draws):        engine %8.3f ms   direct draws %8.3f ms   ratio %.2f\n",
                    n, tStack * 1e3, tDirect * 1e3, tStack / tDirect);
        std::printf("%6d drawables, two-thread hand-over (collect walk):   engine %8.3f ms\n", n, tSync * 1e3);
        std::fflush(stdout);
        render->SetAsync(false);
        render->mRenderTable.Clear();
        render->SyncRenderState();  // gives back the stack's counts
        {
            RUDOScopedLuaState s;
            runtime->GetScopedState(s);
            lua_gc(s, LUA_GCCOLLECT, 0);
        }
    }
    mgr->SetActiveGfx(nullptr);
    runtime->Close();
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
    return 0;
}

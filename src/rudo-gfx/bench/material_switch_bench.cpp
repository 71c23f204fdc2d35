// Material switches per second: what a frame pays each time the material
// changes from one drawable to the next. The engine's path is the one props
// and decks take: push the batch holder's batch on the material stack, the
// built-in shader unless set, LoadGfxState, the state applied, the pop. The
// reference sets the same state straight on the GPU cache with its raw
// setters and applies it. Two holders alternate (blend mode, cull mode and
// depth test differ). The state goes to a recording command interface that
// is emptied every thousand switches; both paths record the same bytes
// (checked). Also the same without applying (the CPU side alone).
//
//   rudo-gfx_material_switch_bench [switches [repetitions]]   (defaults 1000000 and 5)
//   (JB_BENCH_SMOKE set: 2000 switches, 1 repetition, a run check only)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GfxBenchContext.h"
#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-gfx/JBGfxRetained.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "testing/JBBenchTiming.h"

namespace {

void PrintSwitchRatio(const char* what, double engine, const char* reference, double ref) {
    std::printf("%-46s engine %12.0f   %s %12.0f   ratio %.2f\n", what, engine, reference, ref, engine / ref);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const long n = argc > 1 ? std::atol(argv[1]) : smoke ? 2000 : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    if (n <= 0 || runs <= 0) return 1;

    gfxbench::RecordingContext opened = gfxbench::OpenRecordingContext();
    JBContext* context = opened.context;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    RUDOGfxMgr* mgr = opened.mgr;
    gfxbench::Recorder& recorder = *opened.recorder;
    RUDOGfxState& gpu = mgr->GetGfxState();
    RUDOMaterialMgr* mats = RUDOMaterialMgr::Affirm();
    RUDOShader* deck = RUDOShaderMgr::Affirm()->GetShader(RUDOShaderMgr::DECK2D_SHADER);
    deck->GetProgram()->FinishInit();
    mgr->GetResourceClerk().Update();

    // Two holders whose material 1 differs in blend, cull and depth test.
    JBStrongPtr<RUDOMaterialBatchHolder> holders[2] = {new RUDOMaterialBatchHolder(), new RUDOMaterialBatchHolder()};
    RUDOBlendMode modes[2];
    modes[0].SetBlend(JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    modes[1].SetBlend(JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE);
    const uint32_t culls[2] = {JGL_CULL_BACK, 0};
    const uint32_t depths[2] = {0, JGL_DEPTH_LESS};
    for (int i = 0; i < 2; ++i) {
        RUDOMaterial* m = holders[i]->AffirmMaterialBatch()->Affirm(0);
        m->SetBlendMode(modes[i]);
        m->SetCullMode(culls[i]);
        m->SetDepthTest(depths[i]);
    }

    auto engine = [&](long count, bool apply) {
        for (long k = 0; k < count; ++k) {
            RUDOMaterialBatchHolder& h = *holders[k & 1];
            mats->PushBatch(h.GetMaterialBatch() ? static_cast<RUDOMaterialBatchBase*>(h.GetMaterialBatch())
                                                 : h.GetParentMaterialBatch(),
                            0);
            mats->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
            mats->LoadGfxState(gpu);
            if (apply) gpu.ApplyStateChanges();
            mats->Pop();
            if ((k & 1023) == 1023) recorder.GetStream().Clear();
        }
    };
    const RUDOStencilMode stencil;
    auto raw = [&](long count, bool apply) {
        for (long k = 0; k < count; ++k) {
            const int i = static_cast<int>(k & 1);
            gpu.SetBlendMode(modes[i]);
            gpu.SetCullFunc(culls[i]);
            gpu.SetDepthMask(false);
            gpu.SetDepthFunc(depths[i]);
            gpu.SetTexture(nullptr, 0);
            gpu.SetColorMask(15);
            gpu.SetStencilMode(stencil);
            gpu.SetShader(deck);
            if (apply) gpu.ApplyStateChanges();
            if ((k & 1023) == 1023) recorder.GetStream().Clear();
        }
    };

    // Both paths send the same commands.
    engine(2, true);
    recorder.GetStream().Clear();
    engine(64, true);
    const uint64_t engineBytes = recorder.GetStream().GetLength();
    recorder.GetStream().Clear();
    raw(64, true);
    const uint64_t rawBytes = recorder.GetStream().GetLength();
    recorder.GetStream().Clear();
    if (engineBytes != rawBytes || engineBytes == 0) {
        std::printf("material_switch_bench: the paths record %llu and %llu bytes\n",
                    static_cast<unsigned long long>(engineBytes), static_cast<unsigned long long>(rawBytes));
        return 1;
    }

    double te = 0, tr = 0;
    jbbench::BestPair(
        runs, [&] { engine(n, true); }, [&] { raw(n, true); }, &te, &tr);
    std::printf("%ld material switches, best of %d runs:\n", n, runs);
    PrintSwitchRatio("switches/s, state applied (recorded):", n / te, "raw GPU-cache sets", n / tr);
    jbbench::BestPair(
        runs, [&] { engine(n, false); }, [&] { raw(n, false); }, &te, &tr);
    PrintSwitchRatio("switches/s, setters only (not applied):", n / te, "raw GPU-cache sets", n / tr);

    for (auto& h : holders) h.Release();
    mgr->SetActiveGfx(nullptr);
    runtime->Close();
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
    return 0;
}

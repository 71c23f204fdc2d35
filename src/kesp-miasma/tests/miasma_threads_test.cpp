// The field drawn on one thread while another changes it, as with
// rendering on a thread of its own: scripts set, clean and remove cells,
// resize the target list and run the update while the draw walks the cells,
// draws random numbers for fading ones and writes spores and targets. The
// draw runs to its end on the recording device of the graphics benches (no
// window needed). Without the field's lock the draw walks freed cells and
// spores (the sanitizers report it, or the program crashes).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../../rudo-gfx/bench/GfxBenchDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "kesp-miasma/tests/MiasmaTestSupport.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"

TEST_F(MiasmaTest, DrawingWhileScriptsChangeTheFieldIsSafe) {
    gfxbench::RecordingDevice::Affirm();
    JBGfxDeviceMgr::Affirm()->SelectDevice("RECORDING");
    gfxbench::Recorder recorder;
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    RUDOMaterialMgr::Affirm();
    RUDOShaderMgr::Affirm();
    mgr->SetActiveGfx(&recorder);
    struct Detach {
        RUDOGfxMgr* mgr;
        ~Detach() { mgr->SetActiveGfx(nullptr); }
    } detach{mgr};
    mgr->OnContextDetected();
    mgr->GetGfxState().SetMtxIdentity(RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX);
    // The plane z = 0 in the middle of the depth range of either convention.
    JBMatrix4x4 proj;
    proj.Ident();
    proj.At(2, 2) = 0.25f;
    proj.At(2, 3) = 0.5f;
    mgr->GetGfxState().SetMtx(RUDOGfxStateCPUCache::VIEW_TO_CLIP_MTX, proj);
    // The view is -1..1 in x and y, so 0.1-unit cells.
    Expect(R"(
        field = DQMiasmaFieldRenderer.new()
        field:setParam({CellWidth = 0.1, CellHeight = 0.1, CleanFadeSpeed = 20})
        a = RUDOTransform.new() b = RUDOTransform.new()
        field:reserveTargets(2) field:setTarget(1, a) field:setTarget(2, b)
        for r = 1, 10 do for c = 1, 10 do field:setCell(c, r, 1, -1) end end
        field:forceUpdate())");
    DQMiasmaFieldRenderer* field = Global<DQMiasmaFieldRenderer>("field");
    RUDOTransformBase* targets[2] = {Global<RUDOTransformBase>("a"), Global<RUDOTransformBase>("b")};
    ASSERT_TRUE(field);
    // The spores are drawn: a first draw on this thread grows them.
    for (int i = 0; i < 20; ++i) {
        mgr->GetResourceClerk().Update();  // as each frame does: creates what is pending
        field->Draw(-1);
    }
    ASSERT_GT(recorder.GetRecordCount(), 0u);
    ASSERT_GT(field->FindCell({3, 3})->mSpores[0].mScale, 0.2f) << "the draw reaches the cells";

    std::atomic<bool> done{false};
    std::atomic<int> draws{0};
    std::thread render([&] {
        while (!done.load() && draws.load() < 400) {
            field->Draw(-1);
            draws.fetch_add(1);
        }
    });
    for (int i = 0; i < 3000 || draws.load() < 50; ++i) {
        const int c = i % 10, r = (i / 10) % 10;
        field->SetCell({c, r}, 1 + i % 3, -1.0f);
        if (i % 7 == 0) field->CleanCell({(c + 3) % 10, r}, 0.01f);
        if (i % 13 == 0) field->RemoveCol((c + 5) % 10);
        if (i % 17 == 0) field->RemoveRow((r + 5) % 10);
        if (i % 11 == 0) field->RemoveCell({c, (r + 1) % 10});
        if (i % 19 == 0) {
            field->ReserveTargets(static_cast<uint32_t>(i % 3));
            field->ReserveTargets(2);
            field->SetTarget(0, targets[0]);
            field->SetTarget(1, targets[1]);
        }
        field->OnUpdate(0.01);
    }
    done.store(true);
    render.join();
    EXPECT_GE(draws.load(), 50);
}

// What the graphics benches open first: a context with the script runtime
// open, the recording device selected and the graphics manager writing into
// a recorder (its commands go nowhere; only their bytes count), with eight
// texture units.
#pragma once

#include <memory>

#include "GfxBenchDevice.h"
#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"

namespace gfxbench {

struct RecordingContext {
    JBContext* context = nullptr;
    RUDOGfxMgr* mgr = nullptr;
    std::unique_ptr<Recorder> recorder;
};

inline RecordingContext OpenRecordingContext() {
    RecordingContext opened;
    opened.context = JBContextMgr::Create();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    {
        RUDOScopedLuaState state;
        runtime->Open(state);
    }
    RecordingDevice::Affirm();
    JBGfxDeviceMgr::Affirm()->SelectDevice("RECORDING");
    RUDORenderMgr::Affirm();
    opened.mgr = RUDOGfxMgr::Affirm();
    opened.recorder.reset(new Recorder);
    opened.mgr->SetActiveGfx(opened.recorder.get());
    opened.mgr->OnContextDetected();
    opened.mgr->GetGfxState().SetMaxTextureUnits(8);
    return opened;
}

}  // namespace gfxbench

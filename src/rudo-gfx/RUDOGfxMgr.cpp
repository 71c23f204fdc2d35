#include "rudo-gfx/RUDOGfxMgr.h"

#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"

RUDOGfxMgr::~RUDOGfxMgr() { delete mImmediate; }

void RUDOGfxMgr::OnContextDetected() {
    if (JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice()) {
        device->Init();
        if (!mImmediate) mImmediate = device->CreateImmediate();
    }
    mClerk.RenewResources();
    InvokeListener(EVENT_CONTEXT_DETECT);
}

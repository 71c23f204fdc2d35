/*
 * Keeps unowned device pointers by name and resolves the selection once, so registering another
 * device under the same name leaves the current one in place until SelectDevice runs again.
 */
#include "jb-gfx/JBGfxDeviceMgr.h"

#include "jb-gfx/JBGfxDevice.h"

void JBGfxDeviceMgr::Register(JBGfxDevice* device) {
    if (!device) return;
    const char* name = device->GetName();
    mDevices[name ? name : ""] = device;
}

JBGfxDevice* JBGfxDeviceMgr::FindDevice(const char* name) const {
    if (!name) return nullptr;
    auto it = mDevices.find(name);
    return it == mDevices.end() ? nullptr : it->second;
}

void JBGfxDeviceMgr::SelectDevice(const char* name) { mCurrent = FindDevice(name); }

JBGfxDevice* JBGfxDeviceMgr::GetCurrentDevice() {
    JBGfxDeviceMgr* mgr = Get();
    return mgr ? mgr->mCurrent : nullptr;
}

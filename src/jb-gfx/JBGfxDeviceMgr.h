// The per-context registry of graphics devices and the device selected for
// the context. It does not own the devices (the context does).
#pragma once

#include <map>
#include <string>

#include "jb-core/JBContext.h"

class JBGfxDevice;

class JBGfxDeviceMgr : public JBContextClass<JBGfxDeviceMgr, RTTIBase> {
public:
    JBGfxDeviceMgr() { JB_RTTI_INIT(RTTIBase); }
    JB_RTTI_TYPENAME(JBGfxDeviceMgr)

    // Stores the device under its name; a later device of the same name wins.
    void Register(JBGfxDevice* device);
    // The device of exactly that name (byte-wise), or null.
    JBGfxDevice* FindDevice(const char* name) const;
    // The current device becomes FindDevice(name): null for an unknown name.
    void SelectDevice(const char* name);
    JBGfxDevice* GetSelected() const { return mCurrent; }

    // The current device of the current context's registry, or null.
    static JBGfxDevice* GetCurrentDevice();

private:
    std::map<std::string, JBGfxDevice*> mDevices;
    JBGfxDevice* mCurrent = nullptr;
};

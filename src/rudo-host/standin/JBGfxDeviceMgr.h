// Stand-in for the graphics device registry: devices enter it by name when
// they are created as per-context singletons; the context selects one. The
// graphics device layer replaces it (with the devices' command factories).
#pragma once

#include <string>
#include <vector>

#include "jb-core/JBContext.h"

class JBGfxDevice {
public:
    virtual ~JBGfxDevice() = default;
    virtual const char* GetName() const = 0;
};

class JBGfxDeviceMgr : public JBContextClass<JBGfxDeviceMgr, RTTIBase> {
public:
    JBGfxDeviceMgr() { JB_RTTI_INIT(RTTIBase); }
    JB_RTTI_TYPENAME(JBGfxDeviceMgr)

    void RegisterDevice(JBGfxDevice* device) {
        if (device) mDevices.push_back(device);
    }
    // Selects the registered device with that name; false (selection kept) when none has it.
    bool SelectDevice(const char* name) {
        for (JBGfxDevice* d : mDevices) {
            if (name && d->GetName() == std::string(name)) {
                mSelected = d;
                return true;
            }
        }
        return false;
    }
    JBGfxDevice* GetSelected() const { return mSelected; }

private:
    std::vector<JBGfxDevice*> mDevices;  // owned by the context table
    JBGfxDevice* mSelected = nullptr;
};

// The classic OpenGL device, "GL".
class JBGfxDeviceGL : public JBContextClass<JBGfxDeviceGL, RTTIBase>, public JBGfxDevice {
public:
    JBGfxDeviceGL() { JB_RTTI_INIT(RTTIBase); }
    JB_RTTI_TYPENAME(JBGfxDeviceGL)
    const char* GetName() const override { return "GL"; }
    void OnGlobalsInitialize() override {
        if (JBGfxDeviceMgr* mgr = JBGfxDeviceMgr::Get()) mgr->RegisterDevice(this);
    }
};

// The per-context joystick manager: polls SDL for joysticks (SDL's joystick
// events stay off), opens new ones, gives each an input-device id from a
// pool (1-8 at start-up; device 0 is the keyboard and mouse), keeps one
// RUDOJoystickInstanceSDL per open joystick and tells a script callback
// about joysticks that come ("add") and go ("remove").
//
// The host's event pump calls Update at its end, once per pump, on the
// window thread (inside the hand-off in the two-thread loop, so the
// callback runs while the update thread waits).
// Script face: RUDOJoystickManagerSDLLua.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <SDL2/SDL_joystick.h>

#include "jb-core/JBContext.h"
#include "rudo-joystick/RUDOJoystickInstanceSDL.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOJoystickManagerSDL : public JBContextClass<RUDOJoystickManagerSDL, RUDOGlobalEventSource> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOJoystickManagerSDL)
    RUDOJoystickManagerSDL() { JB_RTTI_INIT(RUDOGlobalEventSource); }

    // Starts SDL's joystick and haptic subsystems with joystick events off.
    static void InitSubsystems();
    // The free ids first .. last, first handed out first.
    void InitDeviceIdPool(uint32_t first, uint32_t last);
    // Hot-plug scan, then a poll of every attached joystick in ascending
    // SDL instance id.
    void Update();
    void ScanDevices();

    int32_t GetJoystickCount() const { return mJoystickCount; }
    // The instance of an SDL instance id; null when it is gone or unknown.
    RUDOJoystickInstanceSDL* GetInstance(SDL_JoystickID id) const;
    size_t GetPoolSize() const { return mDeviceIdPool.size(); }

    // Called with ("add" or "remove", instance).
    RUDOLuaStrongRef mDeviceCallback;

private:
    void CallDeviceCallback(const char* what, RUDOJoystickInstanceSDL* instance);

    int32_t mJoystickCount = 0;
    uint32_t mFirstDeviceID = 0;
    uint32_t mLastDeviceID = 0;
    // One entry per joystick ever seen; null once it is gone.
    std::map<SDL_JoystickID, RUDOJoystickInstanceSDL*> mInstances;
    std::vector<uint32_t> mDeviceIdPool;  // the back is handed out next
};

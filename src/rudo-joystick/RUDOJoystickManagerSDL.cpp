/*
 * Keeps an instance for each joystick it could open by comparing SDL's device list with a map on
 * every Update. ScanDevices first retires the unplugged ones and returns their ids to the pool,
 * then sets up the new ones; polling comes last, so a new pad's held controls are queued in the
 * same pass. InitDeviceIdPool has to run before the first scan, since an empty pool turns new
 * joysticks away.
 */
#include "rudo-joystick/RUDOJoystickManagerSDL.h"

#include <SDL2/SDL.h>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-input/RUDOInputCall.h"

void RUDOJoystickManagerSDL::InitSubsystems() {
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC);
    SDL_JoystickEventState(SDL_IGNORE);
}

void RUDOJoystickManagerSDL::InitDeviceIdPool(uint32_t first, uint32_t last) {
    mFirstDeviceID = first;
    mLastDeviceID = last;
    if (last < first) return;
    mDeviceIdPool.reserve(mDeviceIdPool.size() + (last - first + 1));
    // Ids are taken from the back, so they are pushed from last down to first. The exit test sits
    // inside the loop so that first = 0 ends it before the unsigned id wraps.
    for (uint32_t id = last;; --id) {
        mDeviceIdPool.push_back(id);
        if (id == first) break;
    }
}

RUDOJoystickInstanceSDL* RUDOJoystickManagerSDL::GetInstance(SDL_JoystickID id) const {
    auto found = mInstances.find(id);
    return found == mInstances.end() ? nullptr : found->second;
}

void RUDOJoystickManagerSDL::CallDeviceCallback(const char* what, RUDOJoystickInstanceSDL* instance) {
    RUDOInputCall(mDeviceCallback, what, static_cast<RUDOLuaObject*>(instance));
}

void RUDOJoystickManagerSDL::Update() {
    ScanDevices();
    for (auto& entry : mInstances)
        if (entry.second) entry.second->Poll();
}

void RUDOJoystickManagerSDL::ScanDevices() {
    SDL_JoystickUpdate();

    bool removed = false;
    for (auto& entry : mInstances) {
        RUDOJoystickInstanceSDL* instance = entry.second;
        if (!instance || SDL_JoystickGetAttached(instance->GetJoystick())) continue;
        // Cleared before the callback, so GetInstance already answers null, while the instance
        // passed along keeps its device and id until Detach.
        entry.second = nullptr;
        CallDeviceCallback("remove", instance);
        mDeviceIdPool.push_back(instance->GetDeviceID());
        SDL_JoystickClose(instance->GetJoystick());
        instance->Detach();
        LuaRelease(instance);
        removed = true;
    }
    if (removed) SDL_JoystickUpdate();

    mJoystickCount = SDL_NumJoysticks();
    for (int index = 0; index < mJoystickCount; ++index) {
        // SDL counts opens and returns the same handle for a joystick already open, so each path
        // that does not keep this one closes it once.
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (!joystick) continue;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        RUDOJoystickInstanceSDL* known = GetInstance(id);
        if (known && known->GetJoystick() == joystick) {
            SDL_JoystickClose(joystick);  // balances this scan's open
            continue;
        }
        if (!SDL_JoystickGetAttached(joystick)) {
            SDL_JoystickClose(joystick);
            continue;
        }
        if (mDeviceIdPool.empty()) {
            jb_printf(" no more input device id in joystick manager pool\n");
            SDL_JoystickClose(joystick);
            continue;
        }
        const uint32_t deviceID = mDeviceIdPool.back();
        mDeviceIdPool.pop_back();
        auto* instance = new RUDOJoystickInstanceSDL;
        instance->Setup(joystick, deviceID);
        mInstances[id] = instance;
        LuaRetain(instance);
        CallDeviceCallback("add", instance);
    }
}

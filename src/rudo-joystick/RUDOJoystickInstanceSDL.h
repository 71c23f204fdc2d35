// One open joystick: its input device (id 1-8) with the sensors
//   0          "buttons"   keyboard sensor, key = button index
//   1 .. H     "h0" ..     keyboard sensor per hat, keys 0 up, 1 right, 2 down, 3 left
//   H+1 .. H+A "a0" ..     wheel sensor per axis, the position in -1 .. 32767/32768
//   H+A+1      "FFB"       the rumble control
// and the polled state it turns into input records when it changes.
//
// After its joystick is unplugged the instance is emptied (no joystick, no
// device, id 0) but stays valid for scripts that still hold it.
// Script face: RUDOJoystickInstanceSDLLua.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <SDL2/SDL_joystick.h>

#include "rudo-input/RUDOInputDevice.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOJoystickInstanceSDL : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOJoystickInstanceSDL)
    RUDOJoystickInstanceSDL() { JB_RTTI_INIT(RUDOLuaObject); }

    // Binds the open joystick to input device `deviceID` and builds its sensors.
    void Setup(SDL_Joystick* joystick, uint32_t deviceID);
    // Queues a record for every button, hat direction and axis that changed
    // since the last poll.
    void Poll();
    // Forgets the joystick after it was closed: no joystick, device or id.
    void Detach();

    uint32_t GetDeviceID() const { return mDeviceID; }
    RUDOInputDevice* GetInputDevice() const { return mInputDevice; }
    SDL_Joystick* GetJoystick() const { return mJoystick; }
    const std::string& GetName() const { return mName; }
    const std::string& GetGUID() const { return mGUID; }
    uint32_t GetButtonCount() const { return mButtonCount; }
    uint32_t GetHatCount() const { return mHatCount; }
    uint32_t GetAxisCount() const { return mAxisCount; }
    bool HasFFB() const { return mHasFFB; }
    int32_t GetButtonsSensor() const { return mButtonsSensor; }
    uint32_t GetFirstHatSensor() const { return mFirstHatSensor; }
    uint32_t GetFirstAxisSensor() const { return mFirstAxisSensor; }
    int32_t GetFFBSensor() const { return mFFBSensor; }

private:
    uint32_t mDeviceID = 0;
    RUDOInputDevice* mInputDevice = nullptr;  // the input manager's
    SDL_Joystick* mJoystick = nullptr;
    std::string mName;
    std::string mGUID;
    uint32_t mButtonCount = 0, mHatCount = 0, mAxisCount = 0;
    bool mHasFFB = false;
    int32_t mButtonsSensor = -1;
    uint32_t mFirstAxisSensor = 0;
    int32_t mFFBSensor = -1;
    uint32_t mFirstHatSensor = 0;
    std::vector<bool> mButtonStates;
    std::vector<float> mAxisValues;
    std::vector<uint32_t> mHatValues;
};

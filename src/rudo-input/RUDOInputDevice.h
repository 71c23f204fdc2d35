// One slot of the input manager's device table: the keyboard-and-mouse
// device or one joystick. It owns its sensors, addressed by a byte id, and
// publishes each under its name as a field of its script object
// (device.keyboard). Script face: RUDOInputDeviceLua.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOInputDevice : public virtual RUDOLuaObject {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOInputDevice)
    RUDOInputDevice() { JB_RTTI_INIT(RUDOLuaObject); }

    // Exactly `count` empty slots; sensors already held are let go.
    void ReserveSensors(uint8_t count);
    // Names the sensor and puts it into the slot (letting the old one go),
    // then publishes it under the name. An id outside the slots takes
    // nothing (a sensor no one holds yet is deleted).
    void SetSensor(uint8_t sensorID, const char* name, RUDOSensor* sensor);
    RUDOSensor* GetSensor(uint8_t sensorID) const {
        return sensorID < mSensors.size() ? mSensors[sensorID].Get() : nullptr;
    }
    size_t GetSensorCount() const { return mSensors.size(); }
    void ClearSensorState();
    void ResetSensors();
    void StartSensorPlayback();

    std::string mName;
    std::string mHardwareInfo;

private:
    std::vector<RUDOLuaSharedPtr<RUDOSensor>> mSensors;
};

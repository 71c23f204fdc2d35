// Stand-in for the input manager: device and sensor slots, their Lua
// publication, and the event queue the host writes input records into.
// The input subsystem replaces it (with the nine sensor classes, playback
// and the drain into the sensors).
//
// A record is: u8 device id, u8 sensor id, f64 seconds since the manager's
// base time, then the sensor's payload (little-endian, packed).
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOSensor : public virtual RUDOLuaObject {
public:
    enum Kind : uint8_t { BUTTON = 1, KEYBOARD, POINTER, TOUCH, WHEEL };

    RUDO_LUA_ENGINE_CLASS(RUDOSensor)
    RUDOSensor() { JB_RTTI_INIT(RUDOLuaObject); }

    uint8_t mKind = 0;
};

class RUDOInputDevice : public virtual RUDOLuaObject {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOInputDevice)
    RUDOInputDevice() { JB_RTTI_INIT(RUDOLuaObject); }

    void ReserveSensors(uint8_t count);
    // Replaces sensor slot `id` with a new sensor of the kind, published under
    // `name` on this device; nothing when the id lies outside the slots.
    void SetSensor(uint8_t id, uint8_t kind, const char* name);
    RUDOSensor* GetSensor(uint8_t id) const { return id < mSensors.size() ? mSensors[id].Get() : nullptr; }

private:
    std::vector<RUDOLuaSharedPtr<RUDOSensor>> mSensors;
};

class RUDOInputMgr : public JBContextClass<RUDOInputMgr, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOInputMgr)
    RUDOInputMgr();
    ~RUDOInputMgr() override;

    void ReserveDevices(uint8_t count);
    void ReserveSensors(uint8_t deviceId, uint8_t count);
    void SetConfigurationName(const char* name);
    void SetDevice(uint8_t deviceId, const char* name);
    void SetSensor(uint8_t deviceId, uint8_t sensorId, uint8_t kind, const char* name);
    RUDOInputDevice* GetDevice(uint8_t id) const { return id < mDevices.size() ? mDevices[id].Get() : nullptr; }

    // Writes the header after the acceptance checks; false (nothing written)
    // while playing back or suspended, or without a sensor of that kind.
    bool WriteEventHeader(uint8_t deviceId, uint8_t sensorId, uint8_t kind);
    template <class V>
    void Write(V value) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        mQueue.insert(mQueue.end(), p, p + sizeof(V));
    }
    void WriteBytes(const void* bytes, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        mQueue.insert(mQueue.end(), p, p + size);
    }

    std::vector<uint8_t> mQueue;
    bool mPlayingBack = false;
    bool mSuspended = false;

private:
    std::vector<RUDOLuaSharedPtr<RUDOInputDevice>> mDevices;
    std::chrono::steady_clock::time_point mBaseTime;
};

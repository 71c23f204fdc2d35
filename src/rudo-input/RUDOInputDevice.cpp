/*
 * Keeps a device's sensors in slots indexed by id. ReserveSensors has to come before SetSensor,
 * which checks ids against the slot count; the bulk calls pass over empty slots.
 */
#include "rudo-input/RUDOInputDevice.h"

#include "rudo-input/RUDOInputPublish.h"

void RUDOInputDevice::ReserveSensors(uint8_t count) {
    // Clearing first empties every slot; resize alone would keep the sensors below the new count.
    mSensors.clear();
    mSensors.resize(count);
}

void RUDOInputDevice::SetSensor(uint8_t sensorID, const char* name, RUDOSensor* sensor) {
    if (!sensor) return;
    // With 3 slots, ids 0 to 2 fit and 3 is refused.
    if (sensorID >= mSensors.size()) {
        // Nobody holds it: retain and release once so it goes the usual way.
        sensor->Retain();
        sensor->Release();
        return;
    }
    sensor->mName = name ? name : "";
    mSensors[sensorID].Set(this, sensor);
    RUDOInputPublish(sensor, name, [this](RUDOLuaState& s) { return PushMemberTable(s); });
}

void RUDOInputDevice::ClearSensorState() {
    for (auto& sensor : mSensors)
        if (sensor.Get()) sensor.Get()->ClearState();
}

void RUDOInputDevice::ResetSensors() {
    for (auto& sensor : mSensors)
        if (sensor.Get()) sensor.Get()->Reset();
}

void RUDOInputDevice::StartSensorPlayback() {
    for (auto& sensor : mSensors)
        if (sensor.Get()) sensor.Get()->StartPlayback();
}

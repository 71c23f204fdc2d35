/*
 * Holds input devices and their sensors in numbered slots, publishes them to Lua by name, and
 * writes the header of each input record. Slots must be reserved before they are set, since
 * setting an id outside them does nothing. A header is accepted only if its device and sensor
 * slots are filled and the kinds agree.
 */
#include "rudo-host/standin/RUDOInputMgr.h"

#include "rudo-lua/RUDOLuaRuntime.h"

namespace {

// Publishes the object's userdata as table[name] of the table pushed by `pushTable`.
template <class PushTable>
void Publish(RUDOLuaObject* object, const char* name, PushTable pushTable) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime || !name || !*name) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    // pushTable must leave the table on top of the stack; the userdata goes above it, hence index
    // -2 below.
    if (!pushTable(state) || lua_type(state, -1) != LUA_TTABLE) return;
    if (!object->PushLuaUserdata(state)) return;
    lua_setfield(state, -2, name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Sensors and devices

void RUDOInputDevice::ReserveSensors(uint8_t count) {
    // Clearing first drops the old sensors, so that resize yields only empty slots.
    mSensors.clear();
    mSensors.resize(count);
}

void RUDOInputDevice::SetSensor(uint8_t id, uint8_t kind, const char* name) {
    if (id >= mSensors.size()) return;
    auto* sensor = new RUDOSensor;
    sensor->mKind = kind;
    // The slot takes the sensor before Publish, which may return early without a runtime or a
    // name; the sensor then still works by id.
    mSensors[id].Set(this, sensor);
    Publish(sensor, name, [this](RUDOLuaState& s) { return PushMemberTable(s); });
}

// ---------------------------------------------------------------------------
// The manager

RUDOInputMgr::RUDOInputMgr() : mBaseTime(std::chrono::steady_clock::now()) { JB_RTTI_INIT(RUDOLuaObject); }

RUDOInputMgr::~RUDOInputMgr() { ReserveDevices(0); }

void RUDOInputMgr::ReserveDevices(uint8_t count) {
    mDevices.clear();
    // Rounds up to a multiple of eight: 0 stays 0, 1 gives 8, 9 gives 16. Ids past the requested
    // count are therefore settable up to that multiple.
    mDevices.resize((static_cast<size_t>(count) + 7) / 8 * 8);
}

void RUDOInputMgr::ReserveSensors(uint8_t deviceId, uint8_t count) {
    if (RUDOInputDevice* device = GetDevice(deviceId)) device->ReserveSensors(count);
}

void RUDOInputMgr::SetConfigurationName(const char* name) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!PushClassTable(state) || lua_type(state, -1) != LUA_TTABLE) return;
    state.Push(name);
    lua_setfield(state, -2, "configuration");
}

void RUDOInputMgr::SetDevice(uint8_t deviceId, const char* name) {
    if (deviceId >= mDevices.size()) return;
    auto* device = new RUDOInputDevice;
    mDevices[deviceId].Set(this, device);
    Publish(device, name, [this](RUDOLuaState& s) { return PushMemberTable(s); });
}

void RUDOInputMgr::SetSensor(uint8_t deviceId, uint8_t sensorId, uint8_t kind, const char* name) {
    if (RUDOInputDevice* device = GetDevice(deviceId)) device->SetSensor(sensorId, kind, name);
}

bool RUDOInputMgr::WriteEventHeader(uint8_t deviceId, uint8_t sensorId, uint8_t kind) {
    if (mPlayingBack || mSuspended) return false;
    RUDOInputDevice* device = GetDevice(deviceId);
    RUDOSensor* sensor = device ? device->GetSensor(sensorId) : nullptr;
    // The kind must match because the payload that follows is laid out by it.
    if (!sensor || sensor->mKind != kind) return false;
    // Ten bytes in all: two ids and a double. The caller appends the payload next, before another
    // header is written.
    Write(deviceId);
    Write(sensorId);
    Write(std::chrono::duration<double>(std::chrono::steady_clock::now() - mBaseTime).count());
    return true;
}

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
    if (!pushTable(state) || lua_type(state, -1) != LUA_TTABLE) return;
    if (!object->PushLuaUserdata(state)) return;
    lua_setfield(state, -2, name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Sensors and devices

void RUDOSensor::FillClassTable(RUDOLuaState& state) {
    lua_pushcfunction(state, &RUDOLuaObject::NewUnsupported);
    lua_setfield(state, -2, "new");
}

void RUDOInputDevice::FillClassTable(RUDOLuaState& state) {
    lua_pushcfunction(state, &RUDOLuaObject::NewUnsupported);
    lua_setfield(state, -2, "new");
}

RUDOInputDevice::~RUDOInputDevice() {
    for (RUDOSensor*& sensor : mSensors) {
        RUDOSensor* old = sensor;
        sensor = nullptr;
        LuaRelease(old);
    }
}

void RUDOInputDevice::ReserveSensors(uint8_t count) {
    for (RUDOSensor* sensor : mSensors) LuaRelease(sensor);
    mSensors.assign(count, nullptr);
}

void RUDOInputDevice::SetSensor(uint8_t id, uint8_t kind, const char* name) {
    if (id >= mSensors.size()) return;
    auto* sensor = new RUDOSensor;
    sensor->mKind = kind;
    LuaRetain(sensor);
    RUDOSensor* old = mSensors[id];
    mSensors[id] = sensor;
    LuaRelease(old);
    Publish(sensor, name, [this](RUDOLuaState& s) { return PushMemberTable(s); });
}

// ---------------------------------------------------------------------------
// The manager

RUDOInputMgr::RUDOInputMgr() : mBaseTime(std::chrono::steady_clock::now()) { JB_RTTI_INIT(RUDOLuaObject); }

RUDOInputMgr::~RUDOInputMgr() { ReserveDevices(0); }

void RUDOInputMgr::ReserveDevices(uint8_t count) {
    for (RUDOInputDevice*& device : mDevices) {
        RUDOInputDevice* old = device;
        device = nullptr;
        LuaRelease(old);
    }
    size_t rounded = (static_cast<size_t>(count) + 7) / 8 * 8;
    mDevices.assign(rounded, nullptr);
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
    LuaRetain(device);
    RUDOInputDevice* old = mDevices[deviceId];
    mDevices[deviceId] = device;
    LuaRelease(old);
    Publish(device, name, [this](RUDOLuaState& s) { return PushMemberTable(s); });
}

void RUDOInputMgr::SetSensor(uint8_t deviceId, uint8_t sensorId, uint8_t kind, const char* name) {
    if (RUDOInputDevice* device = GetDevice(deviceId)) device->SetSensor(sensorId, kind, name);
}

bool RUDOInputMgr::WriteEventHeader(uint8_t deviceId, uint8_t sensorId, uint8_t kind) {
    if (mPlayingBack || mSuspended) return false;
    RUDOInputDevice* device = GetDevice(deviceId);
    RUDOSensor* sensor = device ? device->GetSensor(sensorId) : nullptr;
    if (!sensor || sensor->mKind != kind) return false;
    Write(deviceId);
    Write(sensorId);
    Write(std::chrono::duration<double>(std::chrono::steady_clock::now() - mBaseTime).count());
    return true;
}

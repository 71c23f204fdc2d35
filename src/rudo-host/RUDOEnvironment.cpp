/*
 * Stores facts about the machine in the class's Lua table and tells the script's listener about
 * each store. The typed setters push key and value on the active runtime's stack and hand over to
 * the one function that stores and notifies. Detection feeds its four facts through the same path.
 */
#include "rudo-host/RUDOEnvironment.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <vector>

#include "rudo-host/JBDeviceId.h"
#include "rudo-lua/RUDOLuaRuntime.h"

// ---------------------------------------------------------------------------
// Storing values

void RUDOEnvironment::SetValue(lua_State* L) {
    RUDOLuaState state(L);
    int top = lua_gettop(L);
    if (top < 2) return;
    // Absolute indexes stay right while more is pushed: with top 5, key is 4 and value 5.
    int key = top - 1, value = top;
    if (PushClassTable(state) && lua_type(L, -1) == LUA_TTABLE) {
        lua_pushvalue(L, key);
        lua_pushvalue(L, value);
        lua_settable(L, -3);
    }
    // Drops whatever the table lookup left. The listener is called even if no table was found, and
    // after the store, so it can read the new value.
    lua_settop(L, top);
    if (PushListener(EVENT_VALUE_CHANGED, state)) {
        lua_pushvalue(L, key);
        lua_pushvalue(L, value);
        state.DebugCall(2, 0);
    }
    lua_settop(L, top);
}

void RUDOEnvironment::SetValueInt(const char* key, int value) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime || !key) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_pushstring(state, key);
    lua_pushnumber(state, value);
    SetValue(state);
}

void RUDOEnvironment::SetValueString(const char* key, const char* value) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime || !key) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_pushstring(state, key);
    // Nil still fills the value's slot; storing it removes the key, and the listener gets nil.
    if (value) lua_pushstring(state, value);
    else lua_pushnil(state);
    SetValue(state);
}

void SetEnvironmentValue(RUDOEnvironment* environment, const char* key, const char* value) {
    if (environment) environment->SetValueString(key, value);
}

// ---------------------------------------------------------------------------
// Detection

std::string RUDOEnvironment::DetectOSVersion() {
    utsname info;
    if (uname(&info) != 0) return "Linux";
    return std::string(info.sysname) + " " + info.release;
}

std::string RUDOEnvironment::DetectDocumentDirectory() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no limit to give; 16384 is then the starting size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    int rc;
    // From 16384, six doublings reach the 1048576 cap; ERANGE there ends the loop and yields an
    // empty result.
    while ((rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // An unknown user gives rc 0 with found null, so both are tested.
    if (rc != 0 || !found || !found->pw_dir || !*found->pw_dir) return std::string();
    // Copied because pw_dir points into the local buffer.
    std::string home = found->pw_dir;
    if (home.back() != '/') home.push_back('/');
    return home + "Documents";
}

void RUDOEnvironment::DetectEnvironment() {
    SetValueString("osBrand", "Linux");
    SetValueString("udid", GetMACAddress().c_str());
    SetValueString("documentDirectory", DetectDocumentDirectory().c_str());
    SetValueString("osVersion", DetectOSVersion().c_str());
}

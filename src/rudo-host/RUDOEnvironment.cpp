#include "rudo-host/RUDOEnvironment.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "rudo-host/JBDeviceId.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaBinding.h"

// ---------------------------------------------------------------------------
// Storing values

void RUDOEnvironment::SetValue(lua_State* L) {
    RUDOLuaState state(L);
    int top = lua_gettop(L);
    if (top < 2) return;
    int key = top - 1, value = top;
    if (PushClassTable(state) && lua_type(L, -1) == LUA_TTABLE) {
        lua_pushvalue(L, key);
        lua_pushvalue(L, value);
        lua_settable(L, -3);
    }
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
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    int rc;
    while ((rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || !found || !found->pw_dir || !*found->pw_dir) return std::string();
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

// ---------------------------------------------------------------------------
// Lua face

void RUDOEnvironment::FillClassTable(RUDOLuaState& state) {
    RUDOGlobalEventSource::FillClassTable(state);
    RUDOSetConstant(state, "EVENT_VALUE_CHANGED", EVENT_VALUE_CHANGED);
    RUDOSetConstant(state, "CONNECTION_TYPE_NONE", 0);
    RUDOSetConstant(state, "CONNECTION_TYPE_WIFI", 1);
    RUDOSetConstant(state, "CONNECTION_TYPE_WWAN", 2);
    RUDOSetConstant(state, "OS_BRAND_AMAZON", "Amazon");
    RUDOSetConstant(state, "OS_BRAND_ANDROID", "Android");
    RUDOSetConstant(state, "OS_BRAND_IOS", "iOS");
    RUDOSetConstant(state, "OS_BRAND_LINUX", "Linux");
    RUDOSetConstant(state, "OS_BRAND_NOOK", "Nook");
    RUDOSetConstant(state, "OS_BRAND_OSX", "OSX");
    RUDOSetConstant(state, "OS_BRAND_WINDOWS", "Windows");
    RUDOSetConstant(state, "OS_BRAND_UNAVAILABLE", "Unavailable");
    static const luaL_Reg funcs[] = {
        {"setValue", &_setValue},
        {"generateGUID", &_generateGUID},
        {"getMACAddress", &_getMACAddress},
        {nullptr, nullptr},
    };
    luaL_register(state, nullptr, funcs);
    RUDOGlobalEventSource::FillListenerFunctions<RUDOEnvironment>(state);
}

int RUDOEnvironment::_setValue(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) return 0;
    RUDOEnvironment* environment = RUDOEnvironment::Get();
    if (environment && lua_gettop(L) >= 2) environment->SetValue(L);
    return 0;
}

int RUDOEnvironment::_generateGUID(lua_State* L) {
    std::string guid;
    try {
        guid = GenerateGUID();
    } catch (const std::exception& e) {
        // The random source is missing: report it, give no identifier.
        RUDOLogMgr::LogF(L, LOG_ERROR, "%s\n", e.what());
        return 0;
    }
    lua_pushlstring(L, guid.data(), guid.size());
    return 1;
}

int RUDOEnvironment::_getMACAddress(lua_State* L) {
    std::string id = GetMACAddress();
    lua_pushlstring(L, id.data(), id.size());
    return 1;
}

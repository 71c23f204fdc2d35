// The per-context table of facts about the machine, the display and the
// build, shared by the host and the scripts: the values live in the class
// table of the singleton, so scripts read RUDOEnvironment.osBrand etc.; every
// store also calls the script's EVENT_VALUE_CHANGED listener with (key, value).
//
// On this platform: osBrand "Linux", osVersion the kernel's name and release
// from uname ("Linux 6.1.0-18-amd64"), udid the machine id of JBDeviceId.h,
// documentDirectory the user's home folder (from the password database, not
// from an environment variable) plus "/Documents" — or empty when there is no
// such user. The values are Lua values by design: a store without an active
// runtime has nowhere to go and does nothing. Script face: RUDOEnvironmentLua.cpp.
#pragma once

#include <string>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

struct lua_State;

class RUDOEnvironment : public JBContextClass<RUDOEnvironment, RUDOGlobalEventSource> {
public:
    enum : uint32_t { EVENT_VALUE_CHANGED = 0 };

    RUDO_LUA_SINGLETON_CLASS(RUDOEnvironment)
    RUDOEnvironment() { JB_RTTI_INIT(RUDOGlobalEventSource); }

    // Key and value on top of L's stack: class table[key] = value, then the
    // listener with (key, value). Both stay on the stack for the caller.
    void SetValue(lua_State* L);
    void SetValueInt(const char* key, int value);
    void SetValueString(const char* key, const char* value);  // null stores nil
    void DetectEnvironment();

    // The detected values, also usable without Lua.
    static std::string DetectOSVersion();
    static std::string DetectDocumentDirectory();
};

void SetEnvironmentValue(RUDOEnvironment* environment, const char* key, const char* value);

// The classes a context publishes to its scripts, as the sweep and the
// letters check walk them: each one's class object, the name its class
// table answers and whether it is a singleton, sorted by name.
#pragma once

#include <string>
#include <vector>

#include "rudo-lua/object/RUDOLuaClass.h"

struct SweepPublishedClass {
    std::string name;
    RUDOLuaClass* object = nullptr;
    bool singleton = false;
};

std::vector<SweepPublishedClass> SweepPublishedClasses(lua_State* L);

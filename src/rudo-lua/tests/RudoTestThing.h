// A minimal Lua-visible factory class for the runtime's tests: it counts the
// live instances and records the order in which they are destroyed.
#pragma once

#include <vector>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RudoTestThing : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RudoTestThing)
    RudoTestThing() {
        JB_RTTI_INIT(RUDOLuaObject);
        mSerial = NextSerial()++;
        ++Alive();
    }
    ~RudoTestThing() override {
        --Alive();
        Destroyed().push_back(mSerial);
    }
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
    static int& NextSerial() {
        static int next = 0;
        return next;
    }
    static std::vector<int>& Destroyed() {
        static std::vector<int> order;
        return order;
    }
    int mSerial;
};

// A second class, for the histogram and the bad-cast report.
class RudoOtherThing : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RudoOtherThing)
    RudoOtherThing() { JB_RTTI_INIT(RUDOLuaObject); }
};

// A class whose name is longer than the histogram's 32-character column.
class RudoTestThingWithAVeryLongClassNameForReports : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RudoTestThingWithAVeryLongClassNameForReports)
    RudoTestThingWithAVeryLongClassNameForReports() { JB_RTTI_INIT(RUDOLuaObject); }
};

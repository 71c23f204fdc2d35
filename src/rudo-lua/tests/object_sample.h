// Small sample classes for the object-model tests: a factory class with a
// 3-number location, a held member and events, a class scripts cannot
// create, and a singleton that fires events.
#pragma once

#include <atomic>

#include "RudoLuaTestFixture.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

// Instances alive right now (native count, independent of the runtime's).
inline std::atomic<int>& SampleLiveCount() {
    static std::atomic<int> count{0};
    return count;
}

class RUDOSampleThing : public virtual RUDOInstanceEventSource {
public:
    enum : uint32_t { EVENT_PING = 3 };

    RUDO_LUA_FACTORY_CLASS(RUDOSampleThing)
    RUDOSampleThing() {
        JB_RTTI_INIT(RUDOInstanceEventSource);
        ++SampleLiveCount();
        static uint64_t serials = 0;
        serial = ++serials;
    }
    ~RUDOSampleThing() override { --SampleLiveCount(); }

    // Fires EVENT_PING with (self, n).
    void Fire(double n) { FireListenerWithSelf(EVENT_PING, n); }

    float x = 0, y = 0, z = 0;
    uint64_t serial = 0;
    RUDOLuaSharedPtr<RUDOSampleThing> mOther;
    RUDOLuaSharedList<RUDOSampleThing> mChildren;
};

// A subclass without a class of its own: presents itself as its base.
class RUDOSampleQuiet : public RUDOSampleThing {
public:
    RUDOSampleQuiet() { JB_RTTI_INIT(RUDOSampleThing); }
};

// Three levels: each lists only its own rows and answers all of them.
class RUDOSampleChild : public RUDOSampleThing {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSampleChild)
    RUDOSampleChild() { JB_RTTI_INIT(RUDOSampleThing); }
    int childValue = 7;
};
class RUDOSampleGrandChild : public RUDOSampleChild {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSampleGrandChild)
    RUDOSampleGrandChild() { JB_RTTI_INIT(RUDOSampleChild); }
};

class RUDOSampleEngineOnly : public virtual RUDOLuaObject {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOSampleEngineOnly)
    RUDOSampleEngineOnly() { JB_RTTI_INIT(RUDOLuaObject); }
};

class RUDOSampleMgr : public JBContextClass<RUDOSampleMgr, RUDOGlobalEventSource> {
public:
    enum : uint32_t { EVENT_TICK = 5 };
    RUDO_LUA_SINGLETON_CLASS(RUDOSampleMgr)
    RUDOSampleMgr() { JB_RTTI_INIT(RUDOGlobalEventSource); }
    int answer = 42;
};

// The fixture: a context with the sample classes registered.
class ObjectTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDORegisterLuaClasses<RUDOSampleThing, RUDOSampleChild, RUDOSampleGrandChild, RUDOSampleEngineOnly,
                               RUDOSampleMgr>();
    }
    void TearDown() override {
        RudoLuaTest::TearDown();
        EXPECT_EQ(SampleLiveCount().load(), 0) << "sample objects outlived their context";
    }
    void FullGC() {
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    // Pushes a native object and returns its Lua global name's value set.
    void SetGlobal(const char* name, RUDOLuaObject* object) {
        RUDOLuaState state(L);
        state.Push(object);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
};

// Small sample classes for the object-model tests: a factory class with a
// 3-number location, a held member and events, a class scripts cannot
// create, and a singleton that fires events.
#pragma once

#include <atomic>

#include "RudoLuaTestFixture.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaBinding.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

// Instances alive right now (native count, independent of the runtime's).
inline std::atomic<int>& SampleLiveCount() {
    static std::atomic<int> count{0};
    return count;
}

class RUDOSampleThing : public virtual RUDOInstanceEventSource {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSampleThing)
    RUDOSampleThing() {
        JB_RTTI_INIT(RUDOInstanceEventSource);
        ++SampleLiveCount();
        static uint64_t serials = 0;
        serial = ++serials;
    }
    ~RUDOSampleThing() override {
        mOther.Set(this, nullptr);
        --SampleLiveCount();
    }

    void FillClassTable(RUDOLuaState& state) override { RUDOSetConstant(state, "EVENT_PING", 3); }
    void FillInterfaceTable(RUDOLuaState& state) override {
        RUDOInstanceEventSource::FillInterfaceTable(state);
        static const luaL_Reg methods[] = {
            {"setLoc", &_setLoc}, {"getLoc", &_getLoc},       {"setOther", &_setOther}, {"getOther", &_getOther},
            {"ping", &_ping},     {"getSerial", &_getSerial}, {nullptr, nullptr},
        };
        luaL_register(state, nullptr, methods);
    }

    static int _setLoc(lua_State* L) {
        RUDOLuaState state(L);
        RUDOSampleThing* self = RUDOLuaSelf<RUDOSampleThing>(state, "UNNN");
        if (!self) return 0;
        self->x = state.GetValue<float>(2, 0.0f);
        self->y = state.GetValue<float>(3, 0.0f);
        self->z = state.GetValue<float>(4, 0.0f);
        return 0;
    }
    static int _getLoc(lua_State* L) {
        RUDOLuaState state(L);
        RUDOSampleThing* self = RUDOLuaSelf<RUDOSampleThing>(state, "U");
        if (!self) return 0;
        state.Push(self->x);
        state.Push(self->y);
        state.Push(self->z);
        return 3;
    }
    static int _setOther(lua_State* L) {
        RUDOLuaState state(L);
        RUDOSampleThing* self = RUDOLuaSelf<RUDOSampleThing>(state, "U");
        if (!self) return 0;
        self->mOther.Set(self, state.GetLuaObject<RUDOSampleThing>(2, true));
        return 0;
    }
    static int _getOther(lua_State* L) {
        RUDOLuaState state(L);
        RUDOSampleThing* self = RUDOLuaSelf<RUDOSampleThing>(state, "U");
        if (!self) return 0;
        state.Push(static_cast<RUDOLuaObject*>(self->mOther.Get()));
        return 1;
    }
    static int _getSerial(lua_State* L) {
        RUDOLuaState state(L);
        RUDOSampleThing* self = RUDOLuaSelf<RUDOSampleThing>(state, "U");
        if (!self) return 0;
        state.Push(static_cast<double>(self->serial));
        return 1;
    }
    // ping(self, n): fires EVENT_PING with (self, n) from native code.
    static int _ping(lua_State* L) {
        RUDOLuaState state(L);
        RUDOSampleThing* self = RUDOLuaSelf<RUDOSampleThing>(state, "U");
        if (!self) return 0;
        self->Fire(state.GetValue<double>(2, 0.0));
        return 0;
    }
    void Fire(double n) {
        RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
        if (!runtime) return;
        RUDOScopedLuaState state;
        runtime->GetScopedState(state);
        if (PushListenerAndSelf(3, state)) {
            state.Push(n);
            state.DebugCall(2, 0);
        }
    }

    float x = 0, y = 0, z = 0;
    uint64_t serial = 0;
    RUDOLuaSharedPtr<RUDOSampleThing> mOther;
};

// A subclass without a class of its own: presents itself as its base.
class RUDOSampleQuiet : public RUDOSampleThing {
public:
    RUDOSampleQuiet() { JB_RTTI_INIT(RUDOSampleThing); }
};

class RUDOSampleEngineOnly : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSampleEngineOnly)
    RUDOSampleEngineOnly() { JB_RTTI_INIT(RUDOLuaObject); }
    void FillClassTable(RUDOLuaState& state) override {
        lua_pushcfunction(state, &RUDOLuaObject::NewUnsupported);
        lua_setfield(state, -2, "new");
    }
};

class RUDOSampleMgr : public JBContextClass<RUDOSampleMgr, RUDOGlobalEventSource> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOSampleMgr)
    RUDOSampleMgr() { JB_RTTI_INIT(RUDOGlobalEventSource); }
    void FillClassTable(RUDOLuaState& state) override {
        RUDOSetConstant(state, "EVENT_TICK", 5);
        static const luaL_Reg funcs[] = {{"answer", &_answer}, {nullptr, nullptr}};
        luaL_register(state, nullptr, funcs);
        RUDOGlobalEventSource::FillListenerFunctions<RUDOSampleMgr>(state);
    }
    static int _answer(lua_State* L) {
        lua_pushnumber(L, 42);
        return 1;
    }
};

// The fixture: a context with the sample classes registered.
class ObjectTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDORegisterLuaClass<RUDOSampleThing>();
        RUDORegisterLuaClass<RUDOSampleEngineOnly>();
        RUDORegisterLuaClass<RUDOSampleMgr>();
    }
    void TearDown() override {
        RudoLuaTest::TearDown();
        EXPECT_EQ(SampleLiveCount().load(), 0) << "sample objects outlived their context";
    }
    void FullGC() {
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    double Number(const char* code) {
        Eval(code);
        double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    std::string String(const char* code) {
        Eval(code);
        const char* s = lua_tostring(L, -1);
        std::string out = s ? s : "<not a string>";
        lua_pop(L, 1);
        return out;
    }
    bool Bool(const char* code) {
        Eval(code);
        bool b = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return b;
    }
    // Pushes a native object and returns its Lua global name's value set.
    void SetGlobal(const char* name, RUDOLuaObject* object) {
        RUDOLuaState state(L);
        state.Push(object);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
};

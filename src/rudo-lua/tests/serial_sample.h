// The fixture of the save tests: a context with the serializer, the
// deserializer and a small engine class that saves its own state (two
// numbers and a partner object, written as the partner's id).
#pragma once

#include <string>

#include "RudoLuaTestFixture.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"

// Gives the save tests small engine classes whose state can be written and read back, and
// registers them with the Lua context. Both classes work on the table at the top of the stack:
// SerializeOut sets fields in it, and SerializeIn pushes each field, reads it and pops it again,
// so the stack ends level. A partner travels as an id, which means that it has to be registered
// with the deserializer before SerializeIn looks it up.
class RudoSaveThing : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RudoSaveThing)
    RudoSaveThing() { JB_RTTI_INIT(RUDOLuaObject); }

    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override {
        state.SetField(-1, "mLoc.mX", x);
        state.SetField(-1, "mLoc.mY", y);
        if (mPartner.Get()) state.SetField(-1, "mPartner", serializer.RegisterObject(mPartner.Get(), true));
    }
    void SerializeIn(RUDOLuaState& state, RUDODeserializer& deserializer) override {
        state.PushField(-1, "mLoc.mX");
        // The fallback is -1, not the initial 0, so a coordinate absent from the save shows up as
        // a change.
        x = state.GetValue<double>(-1, -1);
        state.Pop(1);
        state.PushField(-1, "mLoc.mY");
        y = state.GetValue<double>(-1, -1);
        state.Pop(1);
        state.PushField(-1, "mPartner");
        // An absent partner reads as id 0, which leads to no partner below.
        uint32_t id = state.GetValue<unsigned int>(-1, 0);
        state.Pop(1);
        RUDOLuaObject* partner = deserializer.GetObjectByID(id);
        mPartner.Set(this, partner ? AsType<RudoSaveThing>(partner) : nullptr);
        // Counted so that tests can tell one restore from none or several.
        ++restored;
    }

    double x = 0, y = 0;
    int restored = 0;
    RUDOLuaSharedPtr<RudoSaveThing> mPartner;
};

// A singleton in a saved graph.
class RudoSaveMgr : public JBContextClass<RudoSaveMgr, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RudoSaveMgr)
    RudoSaveMgr() { JB_RTTI_INIT(RUDOLuaObject); }
    void SerializeOut(RUDOLuaState& state, RUDOSerializer&) override { state.SetField(-1, "level", level); }
    void SerializeIn(RUDOLuaState& state, RUDODeserializer&) override {
        state.PushField(-1, "level");
        level = state.GetValue<double>(-1, 0);
        state.Pop(1);
    }
    double level = 0;
};

class SerialTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RegisterCoreClasses();
        RUDORegisterLuaClasses<RUDOSerializer, RUDODeserializer, RudoSaveThing, RudoSaveMgr>();
    }
};

// Class objects: building the class and interface tables, publishing the
// global, and the "extend" closures that derive classes in Lua.
//
// Sections: tables of a class object; factory classes; singleton classes;
// the Lua closures.
#include "rudo-lua/object/RUDOLuaClass.h"

#include <vector>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/object/RUDOLuaObject.h"

namespace {

int ReturnUpvalue(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// A factory class's interface table is filled with its rows when it is
// first read (the class's first instance, "getInterfaceTable", "extend"),
// not when the class is published: a game uses a few dozen of the hundreds
// of classes, and the rows of the others would hold most of the heap the
// state starts with. The tables still to be filled are kept in the
// registry (under this variable's address): interface table -> the type
// record whose faces fill it.
char gPendingInterfacesKey;

void PushPendingInterfaces(lua_State* L) { RUDOLuaState::PushRegistryTable(L, &gPendingInterfacesKey); }

void DeferInterface(lua_State* L, int table, const RTTITypeRecord* record) {
    PushPendingInterfaces(L);
    lua_pushvalue(L, table);
    lua_pushlightuserdata(L, const_cast<RTTITypeRecord*>(record));
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Fills the interface table at `table` (an absolute index) if it is still
// waiting for its rows.
void AffirmInterface(lua_State* L, int table) {
    if (lua_type(L, table) != LUA_TTABLE) return;
    PushPendingInterfaces(L);
    lua_pushvalue(L, table);
    lua_rawget(L, -2);
    const auto* record = static_cast<const RTTITypeRecord*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!record) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, table);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    RUDOLuaState state(L);
    std::vector<const RUDOLuaFace*> faces;
    RUDOLuaFace::CollectFaces(record, faces);
    lua_pushvalue(L, table);
    for (const RUDOLuaFace* face : faces) face->FillInterface(state);
    lua_pop(L, 1);
}

// "getInterfaceTable" of a factory class: upvalue I, filled first.
int ReturnInterface(lua_State* L) {
    AffirmInterface(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// Whether the prototype's own FillInterfaceTable adds anything: such a class
// is filled at once, as those additions need the prototype.
bool FillsInterfaceItself(RUDOLuaObject* prototype, RUDOLuaState& state) {
    lua_State* L = state;
    int top = lua_gettop(L);
    lua_newtable(L);
    prototype->FillInterfaceTable(state);
    lua_settop(L, top + 1);
    lua_pushnil(L);
    bool any = lua_next(L, -2) != 0;
    lua_settop(L, top);
    return any;
}

void SetUpvalueGetter(lua_State* L, int table, const char* name, int valueIdx) {
    lua_pushvalue(L, valueIdx);
    lua_pushcclosure(L, &ReturnUpvalue, 1);
    lua_setfield(L, table, name);
}

// Sets the global named by the value at nameIdx (the empty name when it is
// not a string) to the value on top, which is popped.
void SetNamedGlobal(lua_State* L, int nameIdx) {
    const char* name = lua_type(L, nameIdx) == LUA_TSTRING ? lua_tostring(L, nameIdx) : "";
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

int ExtendFactory(lua_State* L);
int ExtendSingleton(lua_State* L);

// The extended constructor: upvalues I2, base "new".
int ExtendedNew(lua_State* L) {
    RUDOLuaState state(L);
    if (lua_type(L, lua_upvalueindex(2)) != LUA_TFUNCTION) return 0;
    int top = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    if (state.DebugCall(0, 1) != 0) {
        lua_settop(L, top);
        lua_pushnil(L);
        return 1;
    }
    if (lua_type(L, -1) == LUA_TUSERDATA) RUDOLuaObject::BuildOwnTables(state, -1);
    if (lua_type(L, -1) == LUA_TUSERDATA && lua_getmetatable(L, -1)) {
        if (lua_getmetatable(L, -1)) {
            lua_pushvalue(L, lua_upvalueindex(1));
            lua_setmetatable(L, -2);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    return 1;
}

// "extend" of a factory class: upvalues C, I; arguments name, init.
int ExtendFactory(lua_State* L) {
    RUDOLuaState state(L);
    lua_settop(L, 2);
    const int name = 1, init = 2;
    const int C = lua_upvalueindex(1), I = lua_upvalueindex(2);
    AffirmInterface(L, I);

    state.PushTableCopy(C);  // 3: C2
    const int C2 = 3;
    SetUpvalueGetter(L, C2, "getClassName", name);

    state.PushTableCopy(I);  // 4: I2
    const int I2 = 4;
    lua_pushvalue(L, I2);
    lua_setfield(L, I2, "__index");
    SetUpvalueGetter(L, I2, "getClass", C2);
    SetUpvalueGetter(L, I2, "getClassName", name);

    lua_pushvalue(L, I2);
    lua_getfield(L, C, "new");
    lua_pushcclosure(L, &ExtendedNew, 2);
    lua_setfield(L, C2, "new");

    lua_pushvalue(L, C2);
    lua_pushvalue(L, I2);
    lua_pushcclosure(L, &ExtendFactory, 2);
    lua_setfield(L, C2, "extend");

    SetUpvalueGetter(L, C2, "getInterfaceTable", I2);

    if (lua_type(L, init) == LUA_TFUNCTION) {
        lua_pushvalue(L, init);
        lua_pushvalue(L, I2);
        lua_pushvalue(L, C2);
        lua_pushvalue(L, I);
        lua_pushvalue(L, C);
        state.DebugCall(4, 0);
        lua_settop(L, 4);
    }
    lua_pushvalue(L, C2);
    SetNamedGlobal(L, name);
    return 0;
}

// "extend" of a singleton class: upvalues U, C; arguments name, init.
int ExtendSingleton(lua_State* L) {
    RUDOLuaState state(L);
    lua_settop(L, 2);
    const int name = 1, init = 2;
    const int U = lua_upvalueindex(1), C = lua_upvalueindex(2);

    RUDOLuaObject* singleton = state.GetUserDataObject(U);
    state.PushPtrUserData(singleton);  // 3: U2
    const int U2 = 3;

    state.PushTableCopy(C);  // 4: C2 (with C's metatable)
    const int C2 = 4;
    lua_pushvalue(L, C2);
    lua_setfield(L, C2, "__index");
    lua_pushvalue(L, C2);
    lua_setfield(L, C2, "__newindex");
    SetUpvalueGetter(L, C2, "getClassName", name);

    lua_pushvalue(L, U2);
    lua_pushvalue(L, C2);
    lua_pushcclosure(L, &ExtendSingleton, 2);
    lua_setfield(L, C2, "extend");

    if (lua_type(L, init) == LUA_TFUNCTION) {
        lua_pushvalue(L, init);
        lua_pushvalue(L, C2);
        lua_pushvalue(L, C);
        state.DebugCall(2, 0);
        lua_settop(L, 4);
    }
    lua_pushvalue(L, C2);
    lua_setmetatable(L, U2);
    lua_pushvalue(L, U2);
    SetNamedGlobal(L, name);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables of a class object

RUDOLuaClass::~RUDOLuaClass() {
    mInstanceMetatableRef.Clear();
    mSingletonRefTableRef.Clear();
    mInterfaceTableRef.Clear();
    mClassTableRef.Clear();
}

bool RUDOLuaClass::PushInterfaceTable(RUDOLuaState& state) {
    if (!mInterfaceTableRef.PushRef(state)) return false;
    AffirmInterface(state, lua_gettop(state));
    return true;
}

bool RUDOLuaClass::PushClassTable(RUDOLuaState& state) { return mClassTableRef.PushRef(state); }

bool RUDOLuaClass::PushInstanceMetatable(RUDOLuaState& state) {
    lua_State* L = state;
    if (mInstanceMetatableRef.PushRef(state)) return true;
    lua_pop(L, 1);
    if (!PushInterfaceTable(state) || lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        return false;
    }
    RUDOLuaObject::PushSharedMetatable(state, lua_gettop(L));
    lua_remove(L, -2);
    mInstanceMetatableRef.SetRef(state, -1);
    return true;
}

void RUDOLuaClass::PushSingletonRefTable(RUDOLuaState& state) {
    if (mSingletonRefTableRef.PushRef(state)) return;
    lua_pop(state, 1);
    lua_newtable(state);
    mSingletonRefTableRef.SetRef(state, -1);
}

// ---------------------------------------------------------------------------
// Factory classes

void RUDOLuaClass::InitFactoryClass(RUDOLuaObject* prototype, RUDOLuaState& state) {
    lua_State* L = state;
    int top = lua_gettop(L);
    mTypeRecord = static_cast<RTTIBase*>(prototype)->typeRecord;

    lua_newtable(L);
    int I = lua_gettop(L);
    lua_pushvalue(L, I);
    lua_setfield(L, I, "__index");
    if (FillsInterfaceItself(prototype, state)) {
        RUDOLuaFace::FillInterfaceFor(prototype, state);
        prototype->FillInterfaceTable(state);
        lua_settop(L, I);
    } else {
        DeferInterface(L, I, mTypeRecord);
    }
    mInterfaceTableRef.SetRef(state, I);

    lua_newtable(L);
    int C = lua_gettop(L);
    RegisterClassFuncs(state);
    lua_settop(L, C);
    RUDOLuaFace::FillClassFor(prototype, state, false);
    lua_settop(L, C);
    prototype->FillClassTable(state);
    lua_settop(L, C);

    lua_pushvalue(L, C);
    lua_pushvalue(L, I);
    lua_pushcclosure(L, &ExtendFactory, 2);
    lua_setfield(L, C, "extend");
    lua_pushvalue(L, I);
    lua_pushcclosure(L, &ReturnInterface, 1);
    lua_setfield(L, C, "getInterfaceTable");

    mClassTableRef.SetRef(state, C);
    lua_pushvalue(L, C);
    lua_setfield(L, LUA_GLOBALSINDEX, prototype->TypeName());
    lua_settop(L, top);
}

// ---------------------------------------------------------------------------
// Singleton classes

void RUDOLuaClass::InitSingletonClass(RUDOLuaObject* singleton, RUDOLuaState& state) {
    lua_State* L = state;
    int top = lua_gettop(L);
    mTypeRecord = static_cast<RTTIBase*>(singleton)->typeRecord;

    lua_newtable(L);
    int C = lua_gettop(L);
    RegisterClassFuncs(state);
    lua_settop(L, C);
    RUDOLuaFace::FillClassFor(singleton, state, true);
    lua_settop(L, C);
    singleton->FillClassTable(state);
    lua_settop(L, C);

    PushSingletonRefTable(state);
    lua_setmetatable(L, C);

    state.PushPtrUserData(singleton);  // bare: it only serves "extend"
    lua_pushvalue(L, C);
    lua_pushcclosure(L, &ExtendSingleton, 2);
    lua_setfield(L, C, "extend");

    mClassTableRef.SetRef(state, C);
    lua_pushvalue(L, C);
    lua_setfield(L, C, "__index");
    lua_pushvalue(L, C);
    lua_setfield(L, C, "__newindex");

    lua_pushvalue(L, C);
    lua_setfield(L, LUA_GLOBALSINDEX, singleton->TypeName());
    lua_settop(L, top);
}

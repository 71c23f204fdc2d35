// Per-class registration: the class-object templates and the few lines each
// Lua-visible class writes.
//
// A factory class (scripts call "new"):
//
//     class RUDOThing : public virtual RUDOLuaObject {
//     public:
//         RUDO_LUA_FACTORY_CLASS(RUDOThing)
//         RUDOThing() { JB_RTTI_INIT(RUDOLuaObject); }
//     };
//
// A class whose instances only the engine makes ("new" is refused):
// RUDO_LUA_ENGINE_CLASS(RUDOThing) in its place.
//
// A singleton class (one per context; scripts reach it through its class table):
//
//     class RUDOThingMgr : public JBContextClass<RUDOThingMgr, RUDOLuaObject> {
//     public:
//         RUDO_LUA_SINGLETON_CLASS(RUDOThingMgr)
//         RUDOThingMgr() { JB_RTTI_INIT(RUDOLuaObject); }
//     };
//
// Each of these declares the class's face, defined by RUDO_LUA_FACE in the
// class's own RUDOThingLua.cpp (RUDOLuaFace.h): its methods, functions and
// constants. The virtual FillClassTable / FillInterfaceTable stay for what a
// table cannot say; they run after the faces and need not chain to a base.
//
// Registration (module start-up; a factory class also registers itself when
// its first instance is pushed):
//
//     RUDORegisterLuaClass<RUDOThing>();      // factory: builds tables and global once
//     RUDORegisterLuaClass<RUDOThingMgr>();   // singleton: creates it, publishes its table
//
// The default constructor must be cheap and free of side effects: it runs for
// the registration prototype and for every "getClassName" of a factory class.
//
// Ids: T::GetTypeID() (from 1) and the context-class ids (from 0) are drawn
// once per process in first-use order (jb-core/JBContext.h).
#pragma once

#include <type_traits>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaClass.h"
#include "rudo-lua/object/RUDOLuaObject.h"

namespace rudo_class_detail {
// Set by RUDO_LUA_ENGINE_CLASS in the class itself (not inherited).
template <class T, class = void>
struct EngineCreated : std::false_type {};
template <class T>
struct EngineCreated<T, std::void_t<typename T::LuaEngineCreatedOwner>>
    : std::is_same<typename T::LuaEngineCreatedOwner, T> {};
}  // namespace rudo_class_detail

template <class T>
class RUDOLuaFactoryClass : public RUDOLuaClass {
public:
    using Ops = JBContextClassOps<RUDOLuaFactoryClass<T>>;

    RUDOLuaFactoryClass() { mIsSingleton = false; }

    // The class object in the current context; the first call in a context
    // creates it and registers the class into that context's Lua state.
    static RUDOLuaFactoryClass* Get() {
        if (RUDOLuaFactoryClass* existing = Ops::Get()) return existing;
        RUDOLuaFactoryClass* classObject = Ops::Affirm();
        if (!classObject) return nullptr;
        if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) {
            RUDOScopedLuaState state;
            runtime->GetScopedState(state);
            T prototype;
            classObject->InitFactoryClass(static_cast<RUDOLuaObject*>(&prototype), state);
        }
        return classObject;
    }

    void RegisterClassFuncs(RUDOLuaState& state) override {
        static const luaL_Reg funcs[] = {
            {"getClassName", &_getClassName},
            {"getTypeID", &_getTypeID},
            {nullptr, nullptr},
        };
        luaL_register(state, nullptr, funcs);
        // "new" keeps the class's shared metatable in its upvalue once the
        // first instance has fetched it (nil until then).
        lua_pushnil(state);
        lua_pushcclosure(state, &_new, 1);
        lua_setfield(state, -2, "new");
    }
    void Register() override {}

    static int _getClassName(lua_State* L) {
        T temporary;
        lua_pushstring(L, temporary.TypeName());
        return 1;
    }
    static int _getTypeID(lua_State* L) {
        lua_pushnumber(L, static_cast<lua_Number>(T::GetTypeID()));
        return 1;
    }
    static int _new(lua_State* L) {
        if constexpr (rudo_class_detail::EngineCreated<T>::value) return RUDOLuaObject::NewUnsupported(L);
        RUDOLuaState state(L);
        T* object = new T;
        static_cast<RUDOLuaObject*>(object)->PushForNew(state, lua_upvalueindex(1));
        return 1;
    }
};

template <class T>
class RUDOLuaSingletonClass : public RUDOLuaClass {
public:
    using Ops = JBContextClassOps<RUDOLuaSingletonClass<T>>;

    RUDOLuaSingletonClass() { mIsSingleton = true; }

    // Get-or-create of the class object alone; Register publishes the class.
    static RUDOLuaSingletonClass* Get() { return Ops::Affirm(); }

    void RegisterClassFuncs(RUDOLuaState& state) override {
        static const luaL_Reg funcs[] = {
            {"getClassName", &_getClassName},
            {"getTypeID", &_getTypeID},
            {nullptr, nullptr},
        };
        luaL_register(state, nullptr, funcs);
    }
    RUDOLuaObject* GetSingleton() override {
        T* singleton = JBContextClassOps<T>::Affirm();
        return singleton ? static_cast<RUDOLuaObject*>(singleton) : nullptr;
    }
    void Register() override {
        RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
        if (!runtime) return;
        RUDOScopedLuaState state;
        runtime->GetScopedState(state);
        if (RUDOLuaObject* singleton = GetSingleton()) InitSingletonClass(singleton, state);
    }

    static int _getClassName(lua_State* L) {
        RUDOLuaState state(L);
        T* singleton = JBContextClassOps<T>::Get();
        state.Push(singleton ? singleton->TypeName() : nullptr);
        return 1;
    }
    static int _getTypeID(lua_State* L) {
        lua_pushnumber(L, static_cast<lua_Number>(T::GetTypeID()));
        return 1;
    }
};

// The members every Lua-visible class declares (public section).
#define RUDO_LUA_CLASS_COMMON(T) \
    JB_RTTI_TYPENAME(T)          \
    RUDO_LUA_FACE_BASE(T)        \
    static uint32_t GetTypeID() { return ::JBLuaTypeID<T>::Get(); }

#define RUDO_LUA_ENGINE_CLASS(T) \
    RUDO_LUA_FACTORY_CLASS(T)    \
    using LuaEngineCreatedOwner = T;

#define RUDO_LUA_FACTORY_CLASS(T) \
    RUDO_LUA_CLASS_COMMON(T)      \
    RUDOLuaClass* GetClassObject() override { return ::RUDOLuaFactoryClass<T>::Get(); }

// A factory class that takes over the script name of a class it extends
// from an area below (Name): scripts see one class of that name, with the
// rows of both. The base keeps its own face and can still be a class of its
// own where the extending area is not linked.
#define RUDO_LUA_FACTORY_CLASS_AS(T, Name)                          \
    const char* TypeName() const override { return #Name; }         \
    RUDO_LUA_FACE_BASE(T)                                           \
    static uint32_t GetTypeID() { return ::JBLuaTypeID<T>::Get(); } \
    RUDOLuaClass* GetClassObject() override { return ::RUDOLuaFactoryClass<T>::Get(); }

#define RUDO_LUA_SINGLETON_CLASS(T) \
    RUDO_LUA_CLASS_COMMON(T)        \
    RUDOLuaClass* GetClassObject() override { return ::RUDOLuaSingletonClass<T>::Get(); }

// Registers one class of a module's list: the class object is fetched, then
// its Register runs (publishing a singleton class; nothing more for a factory).
template <class T>
RUDOLuaClass* RUDORegisterLuaClass() {
    RUDOLuaClass* classObject = nullptr;
    if constexpr (std::is_base_of<JBContextClassBase, T>::value) {
        classObject = RUDOLuaSingletonClass<T>::Get();
    } else {
        classObject = RUDOLuaFactoryClass<T>::Get();
    }
    if (classObject) classObject->Register();
    return classObject;
}

// A module's registration list, in order, as one table:
//     RUDORegisterLuaClasses<RUDOAction, RUDOActionTree, RUDOSim>();
template <class... T>
void RUDORegisterLuaClasses() {
    (RUDORegisterLuaClass<T>(), ...);
}

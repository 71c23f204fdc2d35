// The per-context class object of one Lua-visible class.
//
// A factory class ("new" makes instances) keeps an interface table (the
// instance methods) and a class table (published as the global named by the
// class's type name, with "getClassName", "getTypeID", "new", the class's own
// entries, "extend" and "getInterfaceTable"). A singleton class keeps only a
// class table, whose metatable is the singleton's ref table, holding all of
// the singleton's functions. Scripts derive new classes from both with
// "extend" (name, optional init function).
//
// The class objects are made by the templates of RUDOLuaClassTemplates.h and
// live in the context table until the context dies.
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaState.h"

class RUDOLuaObject;
class RTTITypeRecord;

class RUDOLuaClass : public JBContextClassBase {
public:
    RUDOLuaClass() = default;
    ~RUDOLuaClass() override;
    RUDOLuaClass(const RUDOLuaClass&) = delete;
    RUDOLuaClass& operator=(const RUDOLuaClass&) = delete;

    // Puts the generic class functions into the table on top of the stack.
    virtual void RegisterClassFuncs(RUDOLuaState& state) = 0;
    // The singleton's RUDOLuaObject part (singleton classes); null otherwise.
    virtual RUDOLuaObject* GetSingleton() { return nullptr; }
    // Publishes a singleton class; nothing for a factory class.
    virtual void Register() = 0;

    // Builds and publishes a factory class from a never-pushed prototype.
    void InitFactoryClass(RUDOLuaObject* prototype, RUDOLuaState& state);
    // Builds and publishes a singleton class for the singleton itself.
    void InitSingletonClass(RUDOLuaObject* singleton, RUDOLuaState& state);

    bool PushInterfaceTable(RUDOLuaState& state);
    bool PushClassTable(RUDOLuaState& state);
    // Pushes the shared metatable a new instance starts with (made on first
    // use, see RUDOLuaObject.h); false, with nothing pushed, when the class
    // has no interface table.
    bool PushInstanceMetatable(RUDOLuaState& state);
    // Pushes the singleton ref table, creating it on first use.
    void PushSingletonRefTable(RUDOLuaState& state);

    bool IsSingleton() const { return mIsSingleton; }
    // The type record of the class's objects (its faces hang on it); null
    // until the class tables are built.
    const RTTITypeRecord* GetTypeRecord() const { return mTypeRecord; }

    // Fields, in order (the singleton flag first: the serializer reads it).
    bool mIsSingleton = false;
    RUDOLuaStrongRef mClassTableRef;
    RUDOLuaStrongRef mInterfaceTableRef;
    RUDOLuaStrongRef mSingletonRefTableRef;
    const RTTITypeRecord* mTypeRecord = nullptr;
    RUDOLuaStrongRef mInstanceMetatableRef;
};

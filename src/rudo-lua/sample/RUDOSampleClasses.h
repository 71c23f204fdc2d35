// Three small classes that show the three ways a native class meets Lua,
// one of them for scripts that check object lifetimes:
//   RUDOCanary  a factory class whose instances print a line when they are
//               destroyed ("DELETED CANARY: <message>"), so a script can see
//               when the collector really deleted one;
//   RUDOFoo     a factory class with one class function and one method;
//   RUDOFooMgr  a per-context singleton with one class function; it is
//               created with every context but never registered, so scripts
//               see no global of that name.
// All output goes to standard output (jb_printf). Script faces:
// RUDOSampleClassesLua.cpp.
#pragma once

#include <string>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOCanary : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOCanary)
    RUDOCanary() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOCanary() override;
    void SetMessage(const char* text) { mMessage = text ? text : ""; }
    const std::string& GetMessage() const { return mMessage; }

private:
    std::string mMessage;
};

class RUDOFoo : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFoo)
    RUDOFoo() { JB_RTTI_INIT(RUDOLuaObject); }
    static void ClassHello();
    void InstanceHello();
};

class RUDOFooMgr : public JBContextClass<RUDOFooMgr, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOFooMgr)
    RUDOFooMgr() { JB_RTTI_INIT(RUDOLuaObject); }
    static void SingletonHello();
};

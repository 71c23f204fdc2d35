// The script faces of the sample classes.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/sample/RUDOSampleClasses.h"

RUDO_LUA_FACE(RUDOCanary) {
    face.Methods({
        {"setMessage", "U*", [](RUDOCanary& self, RUDOLuaCall& call) { self.SetMessage(call.Next<const char*>("")); }},
    });
}

RUDO_LUA_FACE(RUDOFoo) {
    face.Methods({
        {"instanceHello", "U", [](RUDOFoo& self, RUDOLuaCall&) { self.InstanceHello(); }},
    });
    face.Functions({
        {"classHello", "", [](RUDOLuaCall&) { RUDOFoo::ClassHello(); }},
    });
}

RUDO_LUA_FACE(RUDOFooMgr) {
    face.Functions({
        {"singletonHello", "", [](RUDOLuaCall&) { RUDOFooMgr::SingletonHello(); }},
    });
}

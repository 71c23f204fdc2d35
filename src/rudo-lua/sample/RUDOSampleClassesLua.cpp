// The script faces of the sample classes.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/sample/RUDOSampleClasses.h"

RUDO_LUA_FACE(RUDOCanary) {
    face.Methods({
        /// (message: string = "") -> nothing
        /// Sets the line the canary prints ("DELETED CANARY: message") when it is really destroyed, to see when the collector frees an object.
        {"setMessage", "U*", [](RUDOCanary& self, RUDOLuaCall& call) { self.SetMessage(call.Next<const char*>("")); }},
    });
}

RUDO_LUA_FACE(RUDOFoo) {
    face.Methods({
        /// () -> nothing
        /// Prints a greeting from the instance (a sample method).
        {"instanceHello", "U", [](RUDOFoo& self, RUDOLuaCall&) { self.InstanceHello(); }},
    });
    face.Functions({
        /// () -> nothing
        /// Class function: prints a greeting from the class (a sample class function).
        {"classHello", "", [](RUDOLuaCall&) { RUDOFoo::ClassHello(); }},
    });
}

RUDO_LUA_FACE(RUDOFooMgr) {
    face.Functions({
        {"singletonHello", "", [](RUDOLuaCall&) { RUDOFooMgr::SingletonHello(); }},
    });
}

// The script face of the object base: the eleven methods every instance of
// a factory class answers.
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaClass.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/object/RUDOLuaObject.h"

#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"

RUDO_LUA_FACE(RUDOLuaObject) {
    face.InstanceOnly();
    face.Methods({
        {"getClass", "",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             RUDOLuaClass* classObject = self.GetClassObject();
             if (classObject) classObject->PushClassTable(call);  // nil when its ref is empty
             else lua_pushnil(call);
             call.Returned(1);
         }},
        {"getClassName", "", [](RUDOLuaObject& self, RUDOLuaCall& call) { call.Return(self.TypeName()); }},
        {"getMemberTable", "U",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             self.PushMemberTable(call);  // nil when it fails
             call.Returned(1);
         }},
        {"getRefTable", "U",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             int top = call.GetTop();
             if (!self.PushRefTable(call)) {
                 call.SetTop(top);
                 call.PushNil();
             }
             call.Returned(1);
         }},
        {"pin", "UU",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             if (RUDOLuaObject* object = call.NextObject<RUDOLuaObject>()) self.LuaRetain(object);
         }},
        {"serializeIn", "UT",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             call.SetTop(2);
             RUDODeserializer serializer;
             self.SerializeIn(call, serializer);
             call.Returned(1);
         }},
        {"serializeOut", "UT",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             call.SetTop(2);
             RUDOSerializer serializer;
             self.SerializeOut(call, serializer);
             call.Returned(1);
         }},
        {"setFinalizer", "U",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             self.mFinalizerRef.Clear();
             if (!call.IsNilOrNone(2)) self.mFinalizerRef.SetRef(call, 2);
         }},
        {"setInterface", "U",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             int top = call.GetTop();
             bool table = call.IsType(2, LUA_TTABLE);
             if (self.PushMemberTable(call) && (table || call.IsNilOrNone(2))) {
                 if (table) lua_pushvalue(call, 2);
                 else lua_pushnil(call);
                 lua_setmetatable(call, -2);
             }
             call.SetTop(top);
         }},
        {"setMembers", "U", [](RUDOLuaObject& self, RUDOLuaCall& call) { self.SetMemberTable(call, 2); }},
        {"unpin", "UU",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             if (RUDOLuaObject* object = call.NextObject<RUDOLuaObject>()) self.LuaRelease(object);
         }},
    });
}

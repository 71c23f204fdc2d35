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
        /// () -> class: table
        /// The object's class table.
        {"getClass", "",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             RUDOLuaClass* classObject = self.GetClassObject();
             if (classObject) classObject->PushClassTable(call);  // nil when its ref is empty
             else lua_pushnil(call);
             call.Returned(1);
         }},
        /// () -> name: string
        /// The name of the object's class.
        {"getClassName", "", [](RUDOLuaObject& self, RUDOLuaCall& call) { call.Return(self.TypeName()); }},
        /// () -> members: table or nil
        /// The table of the object's own script fields.
        {"getMemberTable", "U",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             self.PushMemberTable(call);  // nil when it fails
             call.Returned(1);
         }},
        /// () -> refs: table or nil
        /// The table the object keeps the objects it holds for scripts in.
        {"getRefTable", "U",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             int top = call.GetTop();
             if (!self.PushRefTable(call)) {
                 call.SetTop(top);
                 call.PushNil();
             }
             call.Returned(1);
         }},
        /// (other: RUDOLuaObject) -> nothing
        /// Keeps `other` alive as long as this object lives (undo with unpin).
        {"pin", "UU",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             if (RUDOLuaObject* object = call.NextObject<RUDOLuaObject>()) self.LuaRetain(object);
         }},
        /// (data: table) -> result
        /// Reads the object's state from a table written by serializeOut.
        {"serializeIn", "UT",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             call.SetTop(2);
             RUDODeserializer serializer;
             self.SerializeIn(call, serializer);
             call.Returned(1);
         }},
        /// (data: table) -> data: table
        /// Writes the object's state into the table.
        {"serializeOut", "UT",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             call.SetTop(2);
             RUDOSerializer serializer;
             self.SerializeOut(call, serializer);
             call.Returned(1);
         }},
        /// (finalizer: function = nil) -> nothing
        /// A function called with the object when it is collected.
        {"setFinalizer", "U*", [](RUDOLuaObject& self, RUDOLuaCall& call) { self.SetFinalizer(call, 2); }},
        /// (interface: table = nil) -> nothing
        /// A table of methods and fields the object's member table falls back to (nil removes it).
        {"setInterface", "U*",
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
        /// (members: table) -> nothing
        /// Replaces the object's member table (its script fields).
        {"setMembers", "U*", [](RUDOLuaObject& self, RUDOLuaCall& call) { self.SetMemberTable(call, 2); }},
        /// (other: RUDOLuaObject) -> nothing
        /// Lets go of an object pinned with pin.
        {"unpin", "UU",
         [](RUDOLuaObject& self, RUDOLuaCall& call) {
             if (RUDOLuaObject* object = call.NextObject<RUDOLuaObject>()) self.LuaRelease(object);
         }},
    });
}

// The script face of "RUDOSerializer": the two serialize calls (class
// functions and instance methods alike), "getObjectTables",
// "setBase64Enabled" and the hexadecimal float conversions.
#include <string>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/serial/RUDOSerializer.h"

namespace {

// serializeToFile (filename, root) / serializeToString (root), with or
// without a serializer first: `own` arguments mean the first is the
// serializer; any other count uses a fresh one for the call.
void Serialize(RUDOLuaCall& call, bool toFile) {
    int first = call.Position();
    int count = call.GetTop() - first + 1;
    int own = toFile ? 3 : 2;
    RUDOSerializer fresh;
    RUDOSerializer* serializer = &fresh;
    if (count == own) {
        if (!call.IsType(first, LUA_TUSERDATA)) return;
        serializer = call.GetLuaObject<RUDOSerializer>(first, true);
        if (!serializer) return;
        ++first;
    }
    int rootAt = toFile ? first + 1 : first;
    if (toFile && !call.IsType(first, LUA_TSTRING)) return;
    if (!call.IsTableOrUserData(rootAt)) return;
    serializer->SetRootID(serializer->RegisterValue(call, rootAt, true));
    if (toFile) {
        serializer->WriteToFile(call.GetValue<const char*>(first, nullptr));
        return;
    }
    std::string script = serializer->WriteToString();
    if (!script.empty()) call.Return(script);
}

}  // namespace

RUDO_LUA_FACE(RUDOSerializer) {
    face.Methods({
        {"getObjectTables", "U*",
         [](RUDOSerializer& self, RUDOLuaCall& call) {
             RUDOLuaObject* object = call.GetUserDataObject(call.Position());
             if (!object) return;
             call.PushNil();
             if (!object->IsSingleton()) {
                 // A singleton's member table is its class table: the
                 // class's functions, nothing a save can give back.
                 if (!object->PushMemberTable(call) || !call.HasKeys(-1)) {
                     call.Pop(1);
                     call.PushNil();
                 }
             } else {
                 call.PushNil();
             }
             lua_newtable(call);
             int init = call.GetTop();
             object->SerializeOut(call, self);
             call.SetTop(init);
             call.Returned(3);
         }},
        {"serializeToFile", "U**",
         [](RUDOSerializer&, RUDOLuaCall& call) {
             call.Skip(-1);
             Serialize(call, true);
         }},
        {"serializeToString", "U*",
         [](RUDOSerializer&, RUDOLuaCall& call) {
             call.Skip(-1);
             Serialize(call, false);
         }},
        {"setBase64Enabled", "U*",
         [](RUDOSerializer& self, RUDOLuaCall& call) { self.SetBase64Enabled(call.Next(false)); }},
    });
    face.Functions({
        {"floatToHex", "", [](RUDOLuaCall& call) { call.Return(RUDOSerializer::FloatToHex(call.Next(0.0))); }},
        {"hexToFloat", "",
         [](RUDOLuaCall& call) {
             double value = 0;
             if (RUDOSerializer::HexToFloat(call.Next<const char*>(nullptr), &value)) call.Return(value);
         }},
        {"serializeToFile", "", [](RUDOLuaCall& call) { Serialize(call, true); }},
        {"serializeToString", "", [](RUDOLuaCall& call) { Serialize(call, false); }},
    });
}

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
        call.Return(serializer->WriteToFile(call.GetValue<const char*>(first, nullptr)));
        return;
    }
    std::string script = serializer->WriteToString();
    if (!script.empty()) call.Return(script);
}

}  // namespace

/// local serializer = RUDOSerializer.new()
/// local player = RUDOTransform.new()
/// player:setLoc(5, 6)
/// local save = serializer:serializeToString({score = 10, player = player})   -- a Lua script text
RUDO_LUA_FACE(RUDOSerializer) {
    face.Methods({
        /// (object: engine object) -> nil, members: table or nil, init: table
        /// What a save keeps of one engine object: its member table (the fields a script set on it; nil when empty or for a singleton) and a table of the object's own state; nothing for a non-object.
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
        /// (file: string, root: table or engine object) -> ok: boolean
        /// Writes the root, with every table and engine object it reaches, as a Lua script to the file, using this serializer (its base64 setting and the objects it has already met); load it back with `RUDODeserializer.deserializeFromFile`. The script goes beside the file first and then in place of the old one: true only when all of it is on the disk; false, the old file kept as it was and one line logged with the path and the reason, when it cannot be written.
        {"serializeToFile", "U**",
         [](RUDOSerializer&, RUDOLuaCall& call) {
             call.Skip(-1);
             Serialize(call, true);
         }},
        /// (root: table or engine object) -> save: string or nothing
        /// The root, with all it reaches, as a Lua script text (`RUDODeserializer.deserializeFromString` loads it back), using this serializer; nothing when there is nothing to write.
        {"serializeToString", "U*",
         [](RUDOSerializer&, RUDOLuaCall& call) {
             call.Skip(-1);
             Serialize(call, false);
         }},
        /// (on: boolean = false) -> nothing
        /// Whether the serializer writes strings holding bytes other than printable ASCII as base64 text (on for a new serializer) or with escapes; called without an argument it turns base64 off.
        {"setBase64Enabled", "U*",
         [](RUDOSerializer& self, RUDOLuaCall& call) { self.SetBase64Enabled(call.Next(false)); }},
    });
    face.Functions({
        /// (value: number = 0) -> hex: string
        /// Class function: the number as hexadecimal floating-point text ("0x1.8p+1" for 3), which keeps every bit of it.
        {"floatToHex", "", [](RUDOLuaCall& call) { call.Return(RUDOSerializer::FloatToHex(call.Next(0.0))); }},
        /// (hex: string) -> value: number
        /// Class function: the number `floatToHex` wrote; nothing for text that is none of its.
        {"hexToFloat", "",
         [](RUDOLuaCall& call) {
             double value = 0;
             if (RUDOSerializer::HexToFloat(call.Next<const char*>(nullptr), &value)) call.Return(value);
         }},
        /// (file: string, root: table or engine object) -> ok: boolean
        /// Class function: writes the root and all it reaches as a Lua script to the file with a fresh serializer, as the method does (true only when all of it is on the disk); nothing happens (nothing is returned) for a root that is no table or object. Blocks until written.
        {"serializeToFile", "", [](RUDOLuaCall& call) { Serialize(call, true); }},
        /// (root: table or engine object) -> save: string or nothing
        /// Class function: the root and all it reaches as a Lua script text, written by a fresh serializer.
        {"serializeToString", "", [](RUDOLuaCall& call) { Serialize(call, false); }},
    });
}

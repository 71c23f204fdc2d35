// The script face of "RUDODeserializer": what a save calls while it runs
// ("createObject", "registerObjectID", "initObject", "base64Decode"), and
// the checked loaders "deserializeFromString" and "deserializeFromFile".
#include <set>
#include <string>

#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/serial/RUDODeserializer.h"

namespace {

// (text [, classes]) or (filename [, classes]), with or without a
// deserializer first: its ids then carry over, as when a save is run with
// one. `classes`, a list of class names, are then the only classes the save
// may make (else: the engine's classes and their extensions).
void Load(RUDOLuaCall& call, RUDODeserializer* given, bool fromFile) {
    int at = call.Position();
    RUDODeserializer fresh;
    RUDODeserializer* deserializer = given ? given : &fresh;
    if (!call.IsType(at, LUA_TSTRING)) return;
    std::set<std::string> classes;
    bool listed = call.IsType(at + 1, LUA_TTABLE);
    if (listed) {
        lua_State* L = call;
        for (int i = 1;; ++i) {
            lua_rawgeti(L, at + 1, i);
            if (lua_type(L, -1) != LUA_TSTRING) {
                lua_pop(L, 1);
                break;
            }
            size_t length = 0;
            const char* name = lua_tolstring(L, -1, &length);
            classes.emplace(name, length);
            lua_pop(L, 1);
        }
    }
    size_t length = 0;
    const char* text = lua_tolstring(call, at, &length);
    if (fromFile) deserializer->LoadFile(call, text, listed ? &classes : nullptr);
    else deserializer->LoadScript(call, text, length, "=save", listed ? &classes : nullptr);
    call.Returned(1);
}

}  // namespace

/// local deserializer = RUDODeserializer.new()
/// local save = RUDOSerializer.serializeToString({score = 10, player = RUDOTransform.new()})
/// local world = deserializer:deserializeFromString(save, {"RUDOTransform"})   -- may make only these classes
RUDO_LUA_FACE(RUDODeserializer) {
    face.Methods({
        /// (className: string) -> object: engine object or nothing
        /// Used by a save as it runs: makes a new object of the class by its `new`; nothing when there is no such class.
        {"createObject", "US",
         [](RUDODeserializer& self, RUDOLuaCall& call) { call.Returned(self.CreateObject(call, call.Position())); }},
        /// (object: engine object, id: number = 0) -> object
        /// Used by a save as it runs: records the object under its id in the save, so later references find it; answers the object.
        {"registerObjectID", "UU*",
         [](RUDODeserializer& self, RUDOLuaCall& call) {
             int at = call.Position();
             RUDOLuaObject* object = call.GetUserDataObject(at);
             uint32_t id = call.GetValue<unsigned int>(at + 1, 0u);
             if (object) self.RegisterObjectID(id, object);
             lua_pushvalue(call, at);
             call.Returned(1);
         }},
        // Argument 2 may also be a singleton's class table (how a save names
        // a singleton), so it is checked here rather than by the letters.
        /// (object: engine object or singleton class, members: table, init: table) -> nothing
        /// Used by a save as it runs: gives an object (or a singleton) back its member table and its own state; a non-object is refused (reported while type checking is on).
        {"initObject", "U*****",
         [](RUDODeserializer& self, RUDOLuaCall& call) {
             int at = call.Position();
             if (!call.GetUserDataObject(at) && !RUDODeserializer::FindSingletonGlobal(call, at)) {
                 if (JBLog::Current()->GetTypeCheckLuaParams()) call.CheckParams(1, "UU", true);
                 return;
             }
             self.InitObject(call, at);
         }},
        /// (save: string, classes: table = any) -> root: any
        /// Runs a save text with this deserializer (ids carry over between loads) and answers its root; nil when the save is refused or fails. With `classes`, a list of class names, the save may make only those.
        {"deserializeFromString", "US*", [](RUDODeserializer& self, RUDOLuaCall& call) { Load(call, &self, false); }},
        /// (file: string, classes: table = any) -> root: any
        /// Runs a save file with this deserializer and answers its root; nil when it cannot be read, is refused or fails. `classes` limits what it may make.
        {"deserializeFromFile", "US*", [](RUDODeserializer& self, RUDOLuaCall& call) { Load(call, &self, true); }},
    });
    face.Functions({
        /// (text: string) -> bytes: string
        /// Class function: the bytes of base64 text (used by saves written with base64); text that is no base64 comes back as it is, nothing given as nil.
        {"base64Decode", "",
         [](RUDOLuaCall& call) {
             int at = call.Position();
             if (!call.HasNext()) return call.ReturnNil(), void();
             if (!call.Base64Decode(at)) lua_pushvalue(call, at);
             call.Returned(1);
         }},
        /// (save: string, classes: table = any) -> root: any
        /// Class function: runs a save text (from `serializeToString`) and answers its root; a save may only make engine classes (or those listed in `classes`) and run what a save runs. Nil when it is refused or fails.
        {"deserializeFromString", "S*", [](RUDOLuaCall& call) { Load(call, nullptr, false); }},
        /// (file: string, classes: table = any) -> root: any
        /// Class function: runs a save file (from `serializeToFile`) and answers its root; nil when it cannot be read, is refused or fails.
        {"deserializeFromFile", "S*", [](RUDOLuaCall& call) { Load(call, nullptr, true); }},
    });
}

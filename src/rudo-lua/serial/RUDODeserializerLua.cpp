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

RUDO_LUA_FACE(RUDODeserializer) {
    face.Methods({
        {"createObject", "US",
         [](RUDODeserializer& self, RUDOLuaCall& call) { call.Returned(self.CreateObject(call, call.Position())); }},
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
        {"initObject", "U*****",
         [](RUDODeserializer& self, RUDOLuaCall& call) {
             int at = call.Position();
             if (!call.GetUserDataObject(at) && !RUDODeserializer::FindSingletonGlobal(call, at)) {
                 if (JBLog::Current()->GetTypeCheckLuaParams()) call.CheckParams(1, "UU", true);
                 return;
             }
             self.InitObject(call, at);
         }},
        {"deserializeFromString", "US*", [](RUDODeserializer& self, RUDOLuaCall& call) { Load(call, &self, false); }},
        {"deserializeFromFile", "US*", [](RUDODeserializer& self, RUDOLuaCall& call) { Load(call, &self, true); }},
    });
    face.Functions({
        {"base64Decode", "",
         [](RUDOLuaCall& call) {
             int at = call.Position();
             if (!call.HasNext()) return call.ReturnNil(), void();
             if (!call.Base64Decode(at)) lua_pushvalue(call, at);
             call.Returned(1);
         }},
        {"deserializeFromString", "S*", [](RUDOLuaCall& call) { Load(call, nullptr, false); }},
        {"deserializeFromFile", "S*", [](RUDOLuaCall& call) { Load(call, nullptr, true); }},
    });
}

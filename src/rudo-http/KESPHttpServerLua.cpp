// The script face of "KESPHttpServer": its event constant, and "start" and
// "stop" in place of the action's own.
#include "rudo-http/KESPHttpServer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(KESPHttpServer) {
    face.Constants({{"EVENT_HANDLE_REQUEST", KESPHttpServer::EVENT_HANDLE_REQUEST}});
    face.Methods({
        // start(options): a table of name = value; a key or value that is not
        // a string becomes empty text. At most 49 pairs are passed on.
        {"start", "U*",
         [](KESPHttpServer& self, RUDOLuaCall& call) {
             KESPHttpServer::Options options;
             const int index = call.Position();
             if (call.IsType(index, LUA_TTABLE)) {
                 lua_State* L = call;
                 lua_pushnil(L);
                 while (lua_next(L, index) != 0) {
                     auto text = [L](int at) {
                         return lua_type(L, at) == LUA_TSTRING ? std::string(lua_tostring(L, at)) : std::string();
                     };
                     if (options.size() < KESPHttpServer::kMaxOptions) options.emplace_back(text(-2), text(-1));
                     lua_pop(L, 1);
                 }
             }
             self.Start(options);
             self.StartDefault(false);
         }},
        {"stop", "U",
         [](KESPHttpServer& self, RUDOLuaCall& call) {
             self.KESPHttpServer::Stop();
             self.RUDOAction::Stop();
         }},
    });
}

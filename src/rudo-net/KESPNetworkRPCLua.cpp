// The RPC's face: its name, function and mode, and its argument types.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-net/KESPNetworkRPC.h"

RUDO_LUA_FACE(KESPNetworkRPC) {
    face.Constants({
        {"RPC_MODE_SERVER", KESPNetworkRPC::RPC_MODE_SERVER},
        {"RPC_MODE_OTHER", KESPNetworkRPC::RPC_MODE_OTHER},
        {"RPC_MODE_ALL", KESPNetworkRPC::RPC_MODE_ALL},
        {"RPC_MODE_OTHER_BUFFERED", KESPNetworkRPC::RPC_MODE_OTHER_BUFFERED},
        {"RPC_MODE_ALL_BUFFERED", KESPNetworkRPC::RPC_MODE_ALL_BUFFERED},
    });
    face.Methods({
        {"init", "USFN",
         [](KESPNetworkRPC& self, RUDOLuaCall& call) {
             size_t n = 0;
             const char* name = lua_type(call, call.Position()) == LUA_TSTRING
                                    ? lua_tolstring(call, call.Position(), &n)
                                    : nullptr;
             self.mName.assign(name ? name : "", n);
             call.Skip();
             if (lua_isfunction(call, call.Position())) self.mFunction.SetRef(&self, call, call.Position());
             else self.mFunction.Clear();
             call.Skip();
             self.mMode = call.Next(0u);
         }},
        {"setArgs", "U*",
         [](KESPNetworkRPC& self, RUDOLuaCall& call) {
             int type = lua_type(call, call.Position());
             size_t n = 0;
             const char* letters = type == LUA_TSTRING || type == LUA_TNUMBER
                                       ? lua_tolstring(call, call.Position(), &n)
                                       : nullptr;
             self.SetArgs(letters, n);
         }},
    });
}

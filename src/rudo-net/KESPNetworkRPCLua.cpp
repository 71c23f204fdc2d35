// The RPC's face: its name, function and mode, and its argument types.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-net/KESPNetworkRPC.h"

/// local chat = KESPNetworkRPC.new()
/// chat:init("chat", function(text, count) end, KESPNetworkRPC.RPC_MODE_ALL)   -- runs on every end, the caller too
/// chat:setArgs("si")                                                          -- a string, then an integer
RUDO_LUA_FACE(KESPNetworkRPC) {
    face.Constants({
        /// RPC mode: the call runs on the server only.
        {"RPC_MODE_SERVER", KESPNetworkRPC::RPC_MODE_SERVER},
        /// RPC mode: the call runs on every end but the caller.
        {"RPC_MODE_OTHER", KESPNetworkRPC::RPC_MODE_OTHER},
        /// RPC mode: the call runs on every end, the caller too.
        {"RPC_MODE_ALL", KESPNetworkRPC::RPC_MODE_ALL},
        /// RPC mode: delivered as RPC_MODE_OTHER.
        {"RPC_MODE_OTHER_BUFFERED", KESPNetworkRPC::RPC_MODE_OTHER_BUFFERED},
        /// RPC mode: delivered as RPC_MODE_ALL.
        {"RPC_MODE_ALL_BUFFERED", KESPNetworkRPC::RPC_MODE_ALL_BUFFERED},
    });
    face.Methods({
        /// (name: string, f: function(argument...) = none, mode: number = RPC_MODE_SERVER) -> nothing
        /// Sets the RPC's name (the same on every end), the function it runs with the call's arguments and where a `sendRPC` runs it.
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
        /// (types: string = keep) -> nothing
        /// Says how each argument travels, one letter each: "b" boolean, "i" integer, "f" number, "s" string, "p" peer, "?" any of them; "#" or any other letter always arrives as nil. Without types every argument travels as "?".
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

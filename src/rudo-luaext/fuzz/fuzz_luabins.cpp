// The "luabins" compact-value decoders over any bytes, as a script calls
// them; what loads is saved again.
#include "rudo-luaext/KESPLuaExtensions.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    KESPOpenLuaExtensions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call(R"(
local s = ...
local r = { pcall(luabins.load, s) }
if r[1] and r[2] then pcall(luabins.save, select(3, unpack(r))) end
pcall(luabins.load_values, s)
)",
                    data, size);
    return 0;
}

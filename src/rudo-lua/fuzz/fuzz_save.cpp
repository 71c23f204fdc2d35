// The save reader over any text, as a script loads a save
// ("deserializeFromString"): the text is checked token by token and carried
// out, or refused; then again with a list of the only classes it may make.
//
// With JB_FUZZ_WRITE_SEEDS=DIR in the environment the program instead writes
// saves of a few value graphs, made by the engine's serializer, into DIR and
// ends (make_corpus.py makes the seed corpus so).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "testing/JBFuzzLua.h"

namespace {

void WriteSaveSeeds(const char* dir) {
    lua_State* L = JBFuzzLua::Open();
    RUDOLuaState state(L);
    state.Push(static_cast<RUDOLuaObject*>(RUDOLogMgr::Affirm()));
    lua_setfield(L, LUA_GLOBALSINDEX, "logMgr");
    const std::string code = std::string(R"(
local dir = ...
local shared = { 1, 2, 3 }
local meta = { __index = { inherited = "yes" } }
local graphs = {
  scalars = { n = 1.5, i = -7, s = "it's \"quoted\"\n\0\255", t = true, f = false, inf = 1/0, ninf = -1/0, nan = 0/0,
              big = 2^53 + 2, tiny = 5e-324, [2.5] = "half", [true] = false, [""] = "empty" },
  shared = { a = shared, b = shared, list = { shared, { shared } }, [shared] = "table key" },
  nested = { { { { "deep" } } }, { x = { y = { z = {} } } } },
}
graphs.shared.self = graphs.shared
setmetatable(shared, meta)
-- Engine objects (one of them twice, one with fields a script set) and a
-- singleton (the log manager), which a save names by its class's global.
local made = RUDOSerializer.new()
made.note = "a field"
graphs.objects = { made = made, again = made, other = RUDODeserializer.new(), log = logMgr, list = { made } }
for name, g in pairs(graphs) do
  for _, base64 in ipairs({ false, true }) do
    local s = RUDOSerializer.new()
    s:setBase64Enabled(base64)
    local f = assert(io.open(dir .. "/" .. name .. (base64 and "-base64" or "") .. ".lua", "wb"))
    f:write(s:serializeToString(g))
    f:close()
  end
end
)");
    if (luaL_loadstring(L, code.c_str()) != 0 || (lua_pushstring(L, dir), lua_pcall(L, 1, 0, 0)) != 0) {
        fprintf(stderr, "writing the seeds failed: %s\n", lua_tostring(L, -1));
        exit(1);
    }
    exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDORegisterLuaClasses<RUDOSerializer, RUDODeserializer, RUDOLogMgr>();
    if (const char* dir = getenv("JB_FUZZ_WRITE_SEEDS")) WriteSaveSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As it is, then as a game that lists the only classes a save may make.
    JBFuzzLua::Call(R"(
pcall(RUDODeserializer.deserializeFromString, ...)
pcall(RUDODeserializer.deserializeFromString, ..., { "RUDOSerializer" })
)",
                    data, size);
    return 0;
}

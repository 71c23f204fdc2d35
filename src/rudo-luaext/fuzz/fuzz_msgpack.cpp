// The "cmsgpack" decoders over any bytes, as a script calls them: all
// values, one value at a time with its offset, a limited count, and skip.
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
local all = { pcall(cmsgpack.unpack, s) }
if all[1] then pcall(cmsgpack.pack, select(2, unpack(all))) end
local offset = 0
for _ = 1, 8 do
  local ok, next = pcall(cmsgpack.unpack_one, s, offset)
  if not ok or type(next) ~= "number" or next <= offset then break end
  offset = next
end
pcall(cmsgpack.unpack_limit, s, 2)
pcall(cmsgpack.skip, s)
)",
                    data, size);
    return 0;
}

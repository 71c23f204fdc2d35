// Immutable records made from decoded outside data: the input is read as
// compact values ("luabins"), and every table among them becomes a record of
// a type whose fields are its keys (interning hashes every value, nested
// tables, NaN and all), then is read back through the record's methods.
#include "rudo-luaext/KESPLuaExtensions.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    KESPOpenLuaExtensions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call(R"(
local r = { pcall(luabins.load, ...) }
if not (r[1] and r[2]) then return end
local function record(v, depth)
  if type(v) ~= "table" or depth > 8 then return v end
  local fields, n = {}, 0
  for k in pairs(v) do
    if type(k) == "string" and n < 32 then n = n + 1; fields[n] = k end
  end
  local T = immutable(fields)
  local ok, rec = pcall(T.from_table, T, v)
  if not ok then ok, rec = pcall(T.from_table, v) end
  if ok and rec ~= nil then
    pcall(tostring, rec)
    pcall(function() return #rec end)
    -- LuaJIT's pairs and ipairs do not look for __pairs and __ipairs: the
    -- record's iterators are called as a script does, through its type.
    pcall(function() for _ in T.__pairs(rec) do end end)
    pcall(function() for _ in T.__ipairs(rec) do end end)
    pcall(T.__hash, rec)
    for i = 1, n do pcall(function() return rec[fields[i]] end) end
    pcall(T.is_instance, rec)
  end
  pcall(tostring, T)
  pcall(T, unpack(v, 1, math.min(#v, 16)))
  for _, x in pairs(v) do record(x, depth + 1) end
  return v
end
for i = 3, #r do record(r[i], 0) end
)",
                    data, size);
    return 0;
}

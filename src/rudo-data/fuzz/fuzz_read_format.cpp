// The script streams' format reader over any bytes: the first byte gives the
// length of a format text taken from the input, the rest is the stream it
// reads; then a fixed format of every kind reads what is left.
#include "rudo-data/RUDOStreams.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDORegisterLuaClasses<RUDOMemStream>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call(R"(
local s = ...
local n = (s:byte(1) or 0) % 48
local format = s:sub(2, 1 + n)
local m = RUDOMemStream.new()
m:write(s:sub(2 + n))
m:seek(0)
for _ = 1, 4 do m:readFormat(format) end
m:readFormat("u8,s8,u16,s16,u32,s32,f,d,b,x,s")
m:readString(16)
)",
                    data, size);
    return 0;
}

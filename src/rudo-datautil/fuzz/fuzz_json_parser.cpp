// The JSON parser's "decode" over any text, as a script calls it; what
// decodes is encoded again.
#include "rudo-datautil/RUDOJsonParser.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDORegisterLuaClasses<RUDOJsonParser>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call(R"(
local ok, v = pcall(RUDOJsonParser.decode, ...)
if ok and type(v) == "table" then pcall(RUDOJsonParser.encode, v) end
)",
                    data, size);
    return 0;
}

// The "cjson" decoder over any text, as a script calls it; what decodes is
// encoded again.
#include "rudo-luaext/KESPLuaExtensions.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    KESPOpenLuaExtensions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call("local ok, v = pcall(cjson.decode, ...) if ok then pcall(cjson.encode, v) end", data, size);
    return 0;
}

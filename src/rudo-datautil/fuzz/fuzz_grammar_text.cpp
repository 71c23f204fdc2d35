// Input text for grammar tables, as a script parses it: a parser over each
// of the tests' grammars (tables compiled in, grammar_text_tables.h), the
// first byte picking one, the rest parsed with loadString and the tree
// walked with traverse and its three callbacks.
#include <cstdlib>

#include "jb-core/JBStrongPtr.h"
#include "jb-stream/JBByteStream.h"
#include "rudo-datautil/RUDOParser.h"
#include "rudo-datautil/fuzz/grammar_text_tables.h"
#include "testing/JBFuzzLua.h"

namespace {

const char kChunk[] = R"(
local data = ...
local parser = parsers[(data:byte(1) or 0) % #parsers + 1]
local depth, terminals = 0, 0
parser:setCallbacks(function() depth = depth + 1 end, function() depth = depth - 1 end,
                    function(text) terminals = terminals + #tostring(text) end)
parser:loadString(data:sub(2))
parser:traverse()
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lua_State* L = JBFuzzLua::Open();
    RUDORegisterLuaClasses<RUDOParser>();
    RUDOLuaState state(L);
    lua_newtable(L);
    // Held here too: the program's own holds, released at exit.
    static JBStrongPtr<RUDOParser> held[3];
    int n = 0;
    for (const JBFuzzGrammarTable& t : kGrammarTables) {
        held[n] = new RUDOParser();
        JBByteStream stream(t.bytes, t.size, t.size);
        held[n]->LoadRules(stream);
        state.Push(static_cast<RUDOLuaObject*>(held[n].Get()));
        lua_rawseti(L, -2, ++n);
    }
    lua_setglobal(L, "parsers");
    atexit([] {
        for (JBStrongPtr<RUDOParser>& p : held) p.Release();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call(kChunk, data, size);
    return 0;
}

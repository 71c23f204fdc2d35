// Saving and loading a graph of 100k tables: the serializer and the checked
// save reader, beside a plain string.format dump of the same data and its
// loadstring, in the same run.
//
//   rudo-lua_serializer_graph [nodes]   (default 100000)
//   (JB_BENCH_SMOKE set: default 1000 nodes, a run check only)
//
// The graph: a root holding groups of 100 nodes, each node
// { id = i, name = 'node<i>', x = i * 0.25, even = true|false }.
// The plain dump writes each group as a function of its own (one function
// could not hold 100k constants) and has no ids, cycles or objects to keep.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"

namespace {

using rudobench::Check;
using rudobench::Seconds;

const char* kBuild =
    "local n = ... local root = {} local group\n"
    "for i = 1, n do\n"
    "  if (i - 1) % 100 == 0 then group = {} root [#root + 1] = group end\n"
    "  group [#group + 1] = { id = i, name = 'node' .. i, x = i * 0.25, even = i % 2 == 0 }\n"
    "end\n"
    "return root\n";

// The plain dump: string.format per node, a function per group.
const char* kDump =
    "local root = ...\n"
    "local out = { 'local root = {}\\n' }\n"
    "for g = 1, #root do\n"
    "  out [#out + 1] = 'root [' .. g .. '] = (function () return {\\n'\n"
    "  for _, v in ipairs (root [g]) do\n"
    "    out [#out + 1] = string.format ('{ id = %d, name = %q, x = %.17g, even = %s },\\n',\n"
    "                                    v.id, v.name, v.x, tostring (v.even))\n"
    "  end\n"
    "  out [#out + 1] = '} end) ()\\n'\n"
    "end\n"
    "out [#out + 1] = 'return root\\n'\n"
    "return table.concat (out)\n";

const char* kCount =
    "local root = ... local n, sum = 0, 0\n"
    "for _, g in ipairs (root) do for _, v in ipairs (g) do n = n + 1 sum = sum + v.x end end\n"
    "return n, sum\n";

void Count(lua_State* L, int rootIdx, double* n, double* sum) {
    Check(L, luaL_loadstring(L, kCount));
    lua_pushvalue(L, rootIdx);
    Check(L, lua_pcall(L, 1, 2, 0));
    *n = lua_tonumber(L, -2);
    *sum = lua_tonumber(L, -1);
    lua_pop(L, 2);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = getenv("JB_BENCH_SMOKE") != nullptr;
    long nodes = argc > 1 ? atol(argv[1]) : smoke ? 1000 : 100000;
    rudobench::Machine machine;
    RUDORegisterLuaClasses<RUDOSerializer, RUDODeserializer>();
    lua_State* L = machine.L;
    RUDOLuaState state(L);

    Check(L, luaL_loadstring(L, kBuild));
    lua_pushnumber(L, (lua_Number)nodes);
    Check(L, lua_pcall(L, 1, 1, 0));
    int root = lua_gettop(L);
    double expectedN = 0, expectedSum = 0;
    Count(L, root, &expectedN, &expectedSum);

    // The engine: write, then read back through the checked reader.
    double start = Seconds();
    std::string script;
    {
        RUDOSerializer serializer;
        serializer.SetRootID(serializer.RegisterValue(state, root, true));
        script = serializer.WriteToString();
    }
    double saveTime = Seconds() - start;
    start = Seconds();
    RUDODeserializer deserializer;
    if (!deserializer.LoadScript(state, script.data(), script.size(), "bench")) return 1;
    double loadTime = Seconds() - start;
    double n = 0, sum = 0;
    Count(L, lua_gettop(L), &n, &sum);
    lua_pop(L, 1);
    if (n != expectedN || sum != expectedSum) {
        fprintf(stderr, "the loaded graph differs: %g nodes, sum %g\n", n, sum);
        return 1;
    }

    // The reference: string.format dump and loadstring.
    start = Seconds();
    Check(L, luaL_loadstring(L, kDump));
    lua_pushvalue(L, root);
    Check(L, lua_pcall(L, 1, 1, 0));
    size_t dumpSize = 0;
    const char* dump = lua_tolstring(L, -1, &dumpSize);
    double dumpTime = Seconds() - start;
    start = Seconds();
    Check(L, luaL_loadbuffer(L, dump, dumpSize, "=dump"));
    Check(L, lua_pcall(L, 0, 1, 0));
    double loadstringTime = Seconds() - start;
    Count(L, lua_gettop(L), &n, &sum);
    if (n != expectedN || sum != expectedSum) {
        fprintf(stderr, "the plain dump differs\n");
        return 1;
    }
    lua_settop(L, 0);

    const double mb = 1024.0 * 1024.0;
    printf("%ld nodes (%ld tables)\n", nodes, nodes + nodes / 100 + 1);
    printf("save:  serializer       %8.1f ms %8.1f MB/s (%.1f MB)\n", saveTime * 1e3, script.size() / mb / saveTime,
           script.size() / mb);
    printf("       string.format    %8.1f ms %8.1f MB/s (%.1f MB)   ratio %.2f\n", dumpTime * 1e3,
           dumpSize / mb / dumpTime, dumpSize / mb, saveTime / dumpTime);
    printf("load:  checked reader   %8.1f ms %8.1f MB/s\n", loadTime * 1e3, script.size() / mb / loadTime);
    printf("       loadstring       %8.1f ms %8.1f MB/s              ratio %.2f\n", loadstringTime * 1e3,
           dumpSize / mb / loadstringTime, loadTime / loadstringTime);

    return 0;
}

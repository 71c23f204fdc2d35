// What the codec benches share: a plain virtual machine with the modules
// under test and the corpus, and a runner for the Lua side of each
// measurement.
#pragma once

#include <cstdio>
#include <cstdlib>

#include <lua.hpp>

#include "rudo-luaext/LuaExtModules.h"

namespace benchlua {

inline lua_State* NewState() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    return L;
}

// Runs a chunk; prints its error and exits on failure.
inline void Run(lua_State* L, const char* code) {
    if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        fprintf(stderr, "bench script failed: %s\n", lua_tostring(L, -1));
        exit(1);
    }
}

// Stores an opener's module as a global.
inline void OpenGlobal(lua_State* L, lua_CFunction opener, const char* name) {
    lua_pushcfunction(L, opener);
    lua_call(L, 0, 1);
    lua_setglobal(L, name);
}

// The corpus both sides work on: game-like records with names, numbers,
// nested arrays, flags and strings with escapes; about `records` of them.
inline const char* kCorpus = R"LUA(
function make_corpus(records)
  local items = {}
  for i = 1, records do
    items[i] = {
      id = i, name = "item_" .. i, price = i * 1.25, weight = 1 / (i + 3), count = i % 17,
      tags = {"alpha", "beta", "gamma " .. (i % 5)}, flags = {i % 2 == 0, i % 3 == 0, false},
      pos = {x = i * 0.5, y = -i * 2, z = 1e-3 * i},
      note = "line one\nline \"two\"\t/ tab " .. string.rep("x", i % 40),
      stats = {1, 2, 3, 4, 5, 6, 7, 8, i, i * 2},
    }
  end
  return {version = 3, player = "someone", items = items}
end
function best_of(n, f)
  local best = math.huge
  for _ = 1, n do
    local t0 = os.clock(); f(); local t = os.clock() - t0
    if t < best then best = t end
  end
  return best
end
)LUA";

// A machine for one codec bench: our module as the global `ours`, the
// reference module's path as ORACLE, the sizes as RECORDS and ROUNDS, and
// the corpus helpers loaded. The sizes come from the command line
// ([records] [rounds]), else 2000 records and `rounds` (50 and 1 under
// JB_BENCH_SMOKE). Null, with `missing` printed, when the reference is not
// installed (an empty path): there is nothing to measure against.
inline lua_State* NewCodecState(int argc, char** argv, int rounds, lua_CFunction ours, const char* oracle,
                                const char* missing) {
    const bool smoke = getenv("JB_BENCH_SMOKE") != nullptr;
    int records = argc > 1 ? atoi(argv[1]) : smoke ? 50 : 2000;
    rounds = argc > 2 ? atoi(argv[2]) : smoke ? 1 : rounds;
    if (!oracle[0]) {
        fprintf(stderr, "%s is not installed (scripts/deps.sh installs it): no reference to measure\n", missing);
        return nullptr;
    }
    lua_State* L = NewState();
    OpenGlobal(L, ours, "ours");
    lua_pushstring(L, oracle);
    lua_setglobal(L, "ORACLE");
    lua_pushinteger(L, records);
    lua_setglobal(L, "RECORDS");
    lua_pushinteger(L, rounds);
    lua_setglobal(L, "ROUNDS");
    Run(L, kCorpus);
    return L;
}

}  // namespace benchlua

// MessagePack pack and unpack throughput beside Debian's pure-Lua
// MessagePack module, on the same corpus in the same virtual machine, and
// their ratio (ours / reference; the target is at least 5). A find over
// packed values is shown beside a full unpack of the same bytes.
//
//   rudo-luaext_msgpack_bench [records=2000] [rounds=10]
//   (JB_BENCH_SMOKE set: defaults 50 records, 1 round, a run check only)
#include "BenchLua.h"

int main(int argc, char** argv) {
    lua_State* L = benchlua::NewCodecState(argc, argv, 10, luaext_open_cmsgpack, ORACLE_MSGPACK, "lua-messagepack");
    if (!L) return 1;
    benchlua::Run(L, R"LUA(
      local theirs = dofile(ORACLE)
      local corpus = make_corpus(RECORDS)
      local bytes = ours.pack(corpus)
      local theirs_bytes = theirs.pack(corpus)
      -- each reads the other's bytes back to the same record
      assert(theirs.unpack(bytes).items[7].name == "item_7" and ours.unpack(theirs_bytes).items[7].price == 7 * 1.25)
      local mb = #bytes / 1e6
      local function rate(f) return mb * ROUNDS / best_of(3, function() for _ = 1, ROUNDS do f() end end) end
      local pack_ours = rate(function() ours.pack(corpus) end)
      local pack_theirs = rate(function() theirs.pack(corpus) end)
      local unpack_ours = rate(function() ours.unpack(bytes) end)
      local unpack_theirs = rate(function() theirs.unpack(theirs_bytes) end)
      print(string.format("corpus: %d records, %.2f MB packed, %d rounds", RECORDS, mb, ROUNDS))
      print(string.format("pack    cmsgpack %8.1f MB/s   lua-messagepack %8.1f MB/s   ratio %.1f", pack_ours, pack_theirs, pack_ours / pack_theirs))
      print(string.format("unpack  cmsgpack %8.1f MB/s   lua-messagepack %8.1f MB/s   ratio %.1f", unpack_ours, unpack_theirs, unpack_ours / unpack_theirs))
      -- finding the one string among 10000 numbers
      local parts = {}
      for i = 1, 10000 do parts[i] = ours.pack(i) end
      parts[10001] = ours.pack("needle")
      local many = table.concat(parts)
      local t_find = best_of(3, function() for _ = 1, ROUNDS do ours.find_string(many) end end)
      local function unpack_all()
        local off = 0
        repeat off = ours.unpack_limit(many, 1000, off) until off == -1
      end
      local t_full = best_of(3, function() for _ = 1, ROUNDS do unpack_all() end end)
      print(string.format("find_string over 10000 values %.1f us   unpack of the same %.1f us   ratio %.1f",
                          t_find / ROUNDS * 1e6, t_full / ROUNDS * 1e6, t_full / t_find))
    )LUA");
    lua_close(L);
    return 0;
}

// JSON encode and decode throughput beside Debian's build of the Lua JSON
// module, on the same corpus in the same virtual machine, and their ratio
// (ours / reference: above 1 means faster).
//
//   rudo-luaext_json_bench [records=2000] [rounds=20]
//   (JB_BENCH_SMOKE set: defaults 50 records, 1 round, a run check only)
#include "BenchLua.h"

int main(int argc, char** argv) {
    lua_State* L = benchlua::NewCodecState(argc, argv, 20, luaext_open_cjson, ORACLE_CJSON, "lua-cjson");
    if (!L) return 1;
    benchlua::Run(L, R"LUA(
      local theirs = assert(package.loadlib(ORACLE, "luaopen_cjson"))()
      local corpus = make_corpus(RECORDS)
      local text = ours.encode(corpus)
      assert(text == theirs.encode(corpus), "both write the same text")
      local mb = #text / 1e6
      local function rate(f) return mb * ROUNDS / best_of(5, function() for _ = 1, ROUNDS do f() end end) end
      local enc_ours = rate(function() ours.encode(corpus) end)
      local enc_theirs = rate(function() theirs.encode(corpus) end)
      local dec_ours = rate(function() ours.decode(text) end)
      local dec_theirs = rate(function() theirs.decode(text) end)
      print(string.format("corpus: %d records, %.2f MB of JSON, %d rounds", RECORDS, mb, ROUNDS))
      print(string.format("encode  cjson %8.1f MB/s   lua-cjson 2.1.0 %8.1f MB/s   ratio %.2f", enc_ours, enc_theirs, enc_ours / enc_theirs))
      print(string.format("decode  cjson %8.1f MB/s   lua-cjson 2.1.0 %8.1f MB/s   ratio %.2f", dec_ours, dec_theirs, dec_ours / dec_theirs))
    )LUA");
    lua_close(L);
    return 0;
}

// JSON decode and encode through the script class, beside Jansson called
// directly (no Lua values: the library's own share of the work) and beside
// the script extension module "cjson" in the same virtual machine, on the
// same corpus; ratios are reference time / engine time (1.00 = as fast).
//
//   rudo-datautil_json_parse [records=20000] [rounds=5]
//   (JB_BENCH_SMOKE set: defaults 50 records, 1 round, a run check only)
#include <jansson.h>

#include <string>

#include "../../rudo-luaext/bench/BenchLua.h"
#include "BenchRuntime.h"
#include "rudo-datautil/RUDOJsonParser.h"
#include "testing/JBBenchTiming.h"

int main(int argc, char** argv) {
    const bool smoke = dubench::Smoke();
    const int records = argc > 1 ? std::atoi(argv[1]) : smoke ? 50 : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    dubench::Runtime rt;
    RUDORegisterLuaClass<RUDOJsonParser>();
    benchlua::OpenGlobal(rt.L, luaext_open_cjson, "cjson");
    lua_pushnumber(rt.L, records);
    lua_setglobal(rt.L, "RECORDS");
    lua_pushnumber(rt.L, rounds);
    lua_setglobal(rt.L, "ROUNDS");
    rt.Run(benchlua::kCorpus);
    rt.Run(R"LUA(
      corpus = make_corpus(RECORDS)
      text = cjson.encode(corpus)
      local back = RUDOJsonParser.decode(text)
      assert(#back.items == RECORDS and back.items[RECORDS].name == "item_" .. RECORDS, "decodes the corpus")
      local function time(f) return best_of(3, function() for _ = 1, ROUNDS do f() end end) / ROUNDS end
      t_dec_engine = time(function() RUDOJsonParser.decode(text) end)
      t_dec_cjson = time(function() cjson.decode(text) end)
      t_enc_engine = time(function() RUDOJsonParser.encode(corpus) end)
      t_enc_cjson = time(function() cjson.encode(corpus) end)
    )LUA");
    lua_getglobal(rt.L, "text");
    size_t n = 0;
    const char* text = lua_tolstring(rt.L, -1, &n);
    const std::string copy(text, n);
    lua_pop(rt.L, 1);
    auto global = [&](const char* name) {
        lua_getglobal(rt.L, name);
        double v = lua_tonumber(rt.L, -1);
        lua_pop(rt.L, 1);
        return v;
    };
    json_t* value = nullptr;
    const double tDecJansson = jbbench::BestSeconds(3 * rounds, [&] {
        json_error_t e;
        json_t* v = json_loadb(copy.data(), copy.size(), JSON_DISABLE_EOF_CHECK, &e);
        if (value) json_decref(value);
        value = v;
    });
    const double tEncJansson = jbbench::BestSeconds(3 * rounds, [&] {
        char* s = json_dumps(value, 0);
        jb_free(s);
    });
    json_decref(value);
    const double mb = copy.size() / 1e6;
    const double dE = global("t_dec_engine"), dC = global("t_dec_cjson"), eE = global("t_enc_engine"),
                 eC = global("t_enc_cjson");
    std::printf("corpus: %d records, %.2f MB of JSON\n", records, mb);
    std::printf(
        "decode  RUDOJsonParser %7.1f MB/s   Jansson alone %7.1f MB/s (ratio %.2f)   cjson %7.1f MB/s (ratio %.2f)\n",
        mb / dE, mb / tDecJansson, tDecJansson / dE, mb / dC, dC / dE);
    std::printf(
        "encode  RUDOJsonParser %7.1f MB/s   Jansson alone %7.1f MB/s (ratio %.2f)   cjson %7.1f MB/s (ratio %.2f)\n",
        mb / eE, mb / tEncJansson, tEncJansson / eE, mb / eC, eC / eE);
    return 0;
}

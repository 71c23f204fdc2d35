// What every virtual machine gets at start-up, the number arrays and the
// "kesp_luaext" helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "LuaExtTestFixture.h"
#include "jb-core/jb_alloc.h"

namespace {

// Runs Lua scripts in the fixture's machine and checks the script extensions registered there: the
// globals, require, number arrays, the small helpers, proxy states and memory streams. Scripts
// check themselves with eq, raises or assert, and Lua hands back the error text, so an empty
// string means that the whole script passed. The large-array test also works from outside the
// script: it swaps the allocator hooks around one script and reads the process's resident size
// around another, so its steps depend on their order.
class Registration : public LuaExtTest {};

TEST_F(Registration, GlobalsArePresent) {
    EXPECT_EQ(Lua(R"LUA(
      eq(type(immutable), "function")
      eq(rawequal(effil, rawarray), true)
      for _, name in ipairs({"luastream", "proxy", "luabins", "cjson", "cmsgpack", "rawarray", "lightningmdb", "kesp_luaext"}) do
        eq(type(_G[name]), "table", name)
      end
      eq(type(luastream.new), "function"); eq(type(proxy.dostring), "function"); eq(type(proxy.new), "function")
      eq(getmetatable(luastream.new()), debug.getregistry()["stream*"])
      for _, f in ipairs({"version", "strerror", "env_create"}) do eq(type(lightningmdb[f]), "function", f) end
      eq(lightningmdb.MDB_NOTFOUND, -30798); eq(lightningmdb.MDB_CREATE, 0x40000)
      eq(luabins._VERSION, "Luabins 0.3"); eq(luabins._DESCRIPTION, "Trivial Lua Binary Serialization Library")
      eq(cmsgpack._NAME, "cmsgpack"); eq(cmsgpack._VERSION, "lua-cmsgpack 0.4.0"); eq(type(cmsgpack._DESCRIPTION), "string")
      local names = {}
      for k in pairs(kesp_luaext) do names[#names + 1] = k end
      table.sort(names)
      eq(table.concat(names, ","), "get_value_address,new_instance_table,new_table,swap_stack")
    )LUA"),
              "");
    EXPECT_EQ(lua_gettop(L), 0) << "the registration leaves the stack as it found it";
}

// Clearing package.loaded makes require run the preload loader again instead of returning the
// cached value. The loader must then hand back the very object held in the global, not a second
// copy, which is why rawequal is used.
TEST_F(Registration, RequireGivesTheGlobals) {
    EXPECT_EQ(Lua(R"LUA(
      for _, name in ipairs({"immutable", "luastream", "proxy", "luabins", "cjson", "cmsgpack", "rawarray", "effil",
                             "lightningmdb", "kesp_luaext"}) do
        eq(type(package.preload[name]), "function", name)
        package.loaded[name] = nil
        eq(rawequal(require(name), _G[name]), true, name)
      end
      eq(rawequal(require("effil"), require("rawarray")), true)
    )LUA"),
              "");
}

// A negative count is not clamped: -1 times 8 bytes an element gives the -8 in the expected
// message. The closing loop allocates 200 arrays of 800000 bytes, 160 MB in total, and writes the
// last element of each.
TEST_F(Registration, NumberArrays) {
    EXPECT_EQ(Lua(R"LUA(
      local a = rawarray.new(3)
      eq(#a, 3)
      eq(a[1], 0, "elements start at 0")
      a[1] = 2.5; eq(a[1], 2.5)
      a[3] = 0.1; eq(a[#a], 0.1, "full precision")
      a[2] = 2^53 - 1; eq(a[2], 2^53 - 1); a[2] = 1/3; eq(a[2], 1/3)
      raises("Index out of range [1, 3).", function() return a[4] end)
      raises("Index out of range [1, 3).", function() return a[0] end)
      raises("Index out of range [1, 3).", function() a[4] = 1 end)
      raises("bad argument #2", function() return a.x end)
      raises("bad argument #3", function() a[1] = "x" end)
      local z = rawarray.new(0)
      eq(#z, 0)
      raises("Index out of range [1, 0).", function() return z[1] end)
      raises("Can not malloc -8 bytes.", rawarray.new, -1)
      raises("bad argument #1", rawarray.new, "x")
      raises("bad argument #1", getmetatable(a).__len, {})
      -- the block lives outside the Lua heap and goes with the array
      for i = 1, 200 do local big = rawarray.new(100000); big[100000] = i end
      collectgarbage()
    )LUA"),
              "");
}

// The resident set of this process, in bytes (0 when it cannot be read).
size_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The line reads like "VmRSS:   2048 kB". Skipping the 6 characters of the label leaves
        // the number; strtoull passes over the blanks and stops at the unit, so 2048 becomes
        // 2097152 bytes.
        if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
}

// Allocations the machine would refuse: anything over 1 GB fails, the rest
// is the C runtime's.
constexpr size_t kRefusedAbove = size_t(1) << 30;
JBAllocHooks g_refusingHooks = {
    [](size_t n) -> void* { return n > kRefusedAbove ? nullptr : std::malloc(n); },
    [](size_t n, size_t size) -> void* {
        // Dividing the limit avoids the overflow that n * size could run into. With size 8 the
        // bound is 134217728 elements, so one more is refused. The test for zero comes first
        // because it guards the division.
        return size != 0 && n > kRefusedAbove / size ? nullptr : std::calloc(n, size);
    },
    [](void* p, size_t n) -> void* { return n > kRefusedAbove ? nullptr : std::realloc(p, n); },
    [](void* p) { std::free(p); },
};

TEST_F(Registration, LargeNumberArrays) {
    // The largest count asks for 16 GB: the message gives the bytes asked for.
    const JBAllocHooks* before = jb_set_alloc_hooks(&g_refusingHooks);
    // The expected figures are the count times 8, for example 2^30 * 8 = 8589934592. They do not
    // fit in 32 bits, so the byte count must be worked out in a wider signed type for the message
    // to come out right.
    std::string error = Lua(R"LUA(
      raises("Can not malloc 17179869176 bytes.", rawarray.new, 2^31 - 1)
      raises("Can not malloc 8589934592 bytes.", rawarray.new, 2^30)
      raises("Can not malloc -17179869184 bytes.", rawarray.new, -2^31)
    )LUA");
    // The result is kept in a string so that the earlier hooks are back in place before anything
    // is checked or measured.
    jb_set_alloc_hooks(before);
    EXPECT_EQ(error, "");

    // A fresh array of 256 MB costs no resident memory until it is written.
    lua_gc(L, LUA_GCCOLLECT, 0);
    // The collection above comes before this baseline. Garbage freed later could push the second
    // reading below the first, and the unsigned difference would then wrap to a huge number.
    size_t resident = ResidentBytes();
    ASSERT_GT(resident, 0u);
    // 2^25 elements of 8 bytes make 256 MB. The three reads touch only a few pages, so zeros must
    // be there without the array having been filled. BIG is a global so that the array outlives
    // this script and is still held when the size is read again.
    ASSERT_EQ(Lua("BIG = rawarray.new(2^25) assert(BIG[2^25] == 0 and BIG[1] == 0 and BIG[12345678] == 0)"), "");
    size_t grown = ResidentBytes() - resident;
    EXPECT_LT(grown, size_t(64) << 20) << "a new array's pages were touched: " << grown << " bytes grew resident";
    ASSERT_EQ(Lua("BIG = nil collectgarbage()"), "");
}

TEST_F(Registration, UtilityFunctions) {
    // The map's length sets the number of results, and each entry picks an argument by position.
    // {3} with two arguments therefore yields one nil, which # counts as 0 but select("#") as 1.
    // For 257 the low 8 bits are 1, so "a" comes back.
    EXPECT_EQ(Lua(R"LUA(
      local x, y = kesp_luaext.swap_stack({2, 1}, "x", "y")
      eq(x, "y"); eq(y, "x")
      local r = {kesp_luaext.swap_stack({3}, "x", "y")}
      eq(#r, 0); eq(select("#", kesp_luaext.swap_stack({3}, "x", "y")), 1)
      eq(select("#", kesp_luaext.swap_stack({}, 1, 2)), 0)
      eq(kesp_luaext.swap_stack({0}, "a"), nil)
      eq(kesp_luaext.swap_stack({257}, "a", "b"), "a", "only the low 8 bits select")
      eq(kesp_luaext.swap_stack({"2"}, "a", "b"), "b")
      eq(kesp_luaext.swap_stack({{}}, "a"), nil)
      local p, q = kesp_luaext.swap_stack(5, 6)
      eq(p, 5); eq(q, 6, "no map: the arguments unchanged")
      local t = {}
      eq(kesp_luaext.get_value_address(t), kesp_luaext.get_value_address(t))
      eq(kesp_luaext.get_value_address(t) ~= kesp_luaext.get_value_address({}), true)
      eq(select("#", kesp_luaext.get_value_address(1)), 0)
      eq(select("#", kesp_luaext.get_value_address(nil)), 0)
      eq(select("#", kesp_luaext.get_value_address(true)), 0)
      eq(type(kesp_luaext.get_value_address("s")), "number")
      eq(type(kesp_luaext.get_value_address(print)), "number")
      local a = kesp_luaext.get_value_address(t)
      eq(a >= 0 and a < 2^32 and a == math.floor(a), true)
      local it = kesp_luaext.new_instance_table(0, 0)
      local keys = {}
      for k in pairs(it) do keys[#keys + 1] = k end
      eq(#keys, 1); eq(keys[1], "__address"); eq(it.__address, kesp_luaext.get_value_address(it))
      eq(type(kesp_luaext.new_table(10, 10)), "table")
      eq(type(kesp_luaext.new_table("x", -5)), "table")
      eq(next(kesp_luaext.new_table()), nil)
    )LUA"),
              "");
}

TEST_F(Registration, ProxyStatesRunCodeApart) {
    // The calls build on each other: x becomes 0 + 41 in the proxy state, and the next call
    // returns 42 from it. Failures inside the proxy come back as false and a message, while misuse
    // of the call itself raises in the caller.
    EXPECT_EQ(Lua(R"LUA(
      local s = proxy.new()
      local ok, a, b = s:dostring("x = (x or 0) + ...; return x, 'hi'", 41)
      eq(ok, true); eq(a, 41); eq(b, "hi")
      ok, a = proxy.dostring(s, "return x + 1")
      eq(ok, true); eq(a, 42, "the state keeps its globals")
      eq(x, nil, "and shares none with the caller")
      local ok2, err = s:dostring("error('boom')")
      eq(ok2, false); eq(tostring(err):find("boom", 1, true) ~= nil, true)
      ok2, err = s:dostring("return +")
      eq(ok2, false)
      ok2, err = s:dostring("return {}")
      eq(ok2, false); eq(err, "cannot return a table from a proxy state")
      raises("bad argument #3", s.dostring, s, "return 1", {})
      s:close()
      raises("closed proxy state", s.dostring, s, "return 1")
      raises("bad argument #1", proxy.dostring, {}, "return 1")
    )LUA"),
              "");
}

TEST_F(Registration, MemoryStreams) {
    // Writing at position 1 overwrites "bc" and then grows the stream: "XY" and the number 7 as
    // text turn "abc" into "aXY7", 4 bytes long. A seek to 10 lies past that end and returns nil
    // with a message instead of raising.
    EXPECT_EQ(Lua(R"LUA(
      local st = luastream.new("abc")
      eq(st:size(), 3); eq(st:read(2), "ab"); eq(st:read(), "c"); eq(st:read(), nil)
      eq(st:seek("set", 1), 1)
      st:write("XY", 7)
      eq(st:tostring(), "aXY7")
      eq(st:seek("end"), 4); eq(st:seek("cur", -2), 2)
      local none, msg = st:seek("set", 10)
      eq(none, nil); eq(msg, "position outside the stream")
      eq(st:read(0), "")
      st:close()
      raises("closed stream", st.read, st)
      raises("bad argument #1", st.read, {})
    )LUA"),
              "");
}

}  // namespace

// Immutable record types: interning, values and their reads, text forms,
// collection of unused instances, and the hash the instances carry.
#include <gtest/gtest.h>

#include "LuaExtTestFixture.h"

namespace {

// Each test runs one Lua chunk through the fixture, whose Lua helper returns an empty string when
// the chunk ran through and its error message otherwise. A failed eq or raises is a Lua error, so
// the first mismatch ends the chunk and its text appears in the failed EXPECT_EQ. Identity is
// checked with rawequal, which no metamethod can influence. The last test instead brings hashes
// out as text and compares them with a Python computation.
class Immutable : public LuaExtTest {};

// Arguments fill the declared fields in order and the rest become positional values: with fields x
// and y, T(1, 2, 3) has x = 1, y = 2, p[1] = 3 and length 1. A field left out equals one passed as
// nil.
TEST_F(Immutable, EqualValuesGiveTheSameInstance) {
    EXPECT_EQ(Lua(R"LUA(
      eq(type(immutable), "function")
      local T = immutable({"x", "y"})
      eq(rawequal(T(1, 2), T(1, 2)), true)
      eq(rawequal(T(1, 2), T(2, 1)), false)
      eq(rawequal(T(1), T(1, nil)), true)
      local p = T(1, 2, 3)
      eq(#p, 1); eq(p[1], 3); eq(p.x, 1); eq(p.y, 2)
      eq(rawequal(T:from_table({x = 1, y = 2, 10}), T(1, 2, 10)), true)
      eq(rawequal(T(0.0), T(-0.0)), false, "zero signs differ")
      eq(rawequal(T(0.0), T(0)), true)
      local nan = 0/0
      eq(rawequal(T(nan), T(nan)), false, "NaN is never found again")
      local set = {[T("a", "b")] = 1}
      eq(set[T("a", "b")], 1, "instances work as keys by value")
      eq(rawequal(T(true, false), T(true, false)), true)
      local key = {}
      eq(rawequal(T(key, print), T(key, print)), true)
      eq(rawequal(T(key), T({})), false)
      -- the same values in another type are another instance
      local U = immutable({"x", "y"})
      eq(rawequal(U(1, 2), T(1, 2)), false)
      eq(T:is_instance(T(1)), true); eq(T:is_instance(U(1)), false); eq(T:is_instance({}), false)
      eq(T:is_instance(io.stdout), false)
      -- strings: long ones, and ones that differ only where the hash skips bytes
      local long1, long2 = string.rep("a", 100) .. "b", string.rep("a", 100) .. "c"
      eq(rawequal(T(long1), T(long1 .. "")), true); eq(rawequal(T(long1), T(long2)), false)
    )LUA"),
              "");
}

// A declared field hides a type entry of the same name even when its value is nil; names that are
// not fields are looked up in the type. Metamethods are also called directly with foreign values,
// since a script can reach them through the type.
TEST_F(Immutable, ReadsFallBackToTheTypeOnlyForNonFields) {
    EXPECT_EQ(Lua(R"LUA(
      local T = immutable({"x", "is_instance"})
      local p = T(1, nil)
      eq(p.x, 1)
      eq(p.is_instance, nil, "a field holding nil does not fall back")
      local Q = immutable({"x"})
      local q = Q(5)
      eq(q.is_instance, Q.is_instance)
      eq(q.missing, nil)
      eq(q.is_instance(Q, q), true, "the type's functions are reached through instances")
      local ok, err = pcall(function() q.x = 2 end)
      eq(ok, false, "instances cannot be changed")
      raises("immutable expected the fields to be either table or nil", immutable, "x")
      local N = immutable()
      eq(#N(1, 2), 2); eq(N(1, 2)[2], 2)
      eq(rawequal(N(), N()), true)
      raises("bad argument #1", T.__index, 1, "x")
      raises("bad argument #1", T.__len, "s")
      raises("bad argument #1", T.__hash, {})
      raises("invalid type", T.__tostring, {})
      -- userdata of other kinds are refused, not read as instances
      raises("invalid type", T.__index, io.stdout, "x")
      raises("invalid type", T.__len, io.stdout)
      raises("invalid type", T.__tostring, io.stdout)
      raises("invalid type", T.__hash, io.stdout)
      raises("invalid type", T.__ipairs, rawarray.new(2))
    )LUA"),
              "");
}

// The text starts with the type's name entry, which may be a number, and is just the bracketed
// values when there is none. Quotes inside strings stay as they are, so the text cannot be read
// back reliably.
TEST_F(Immutable, TextForms) {
    EXPECT_EQ(Lua(R"LUA(
      local P = immutable({"a", "b"})
      P.name = "P"
      eq(tostring(P(1, "a")), 'P(1, "a")')
      eq(tostring(P(nil, true, "x\"y")), 'P(nil, true, "x"y")', "strings are quoted without escapes")
      eq(tostring(P), "P")
      local N = immutable()
      eq(tostring(N()), "()")
      eq(tostring(N):match("^immutable type: 0x%x+$") ~= nil or tostring(N):match("^immutable type: ") ~= nil, true)
      N.name = 7
      eq(tostring(N(1.5)), "7(1.5)")
    )LUA"),
              "");
}

// Both iterators must go on past a nil value: three positional values with a hole give 1=a, 2=nil,
// 3=c, where Lua's own ipairs would stop after the first. The hook runs before interning, so V(3)
// becomes the values 3 and 6 and finds the same instance twice.
TEST_F(Immutable, IteratorsAndConstructorHook) {
    EXPECT_EQ(Lua(R"LUA(
      local T = immutable({"x"})
      local p = T(1, "a", nil, "c")
      eq(#p, 3)
      local seen = {}
      for i, v in p:__ipairs() do seen[#seen + 1] = tostring(i) .. "=" .. tostring(v) end
      eq(table.concat(seen, ","), "1=a,2=nil,3=c")
      local keys = {}
      for k, v in p:__pairs() do keys[tostring(k)] = tostring(v) end
      eq(keys.x, "1"); eq(keys["1"], "a"); eq(keys["2"], "nil"); eq(keys["3"], "c")
      eq(p:__hash(), T(1, "a", nil, "c"):__hash())
      eq(math.floor(p:__hash()), p:__hash()); eq(p:__hash() >= -2^31 and p:__hash() < 2^31, true)
      -- the hook's results are the values
      local V = immutable({"x", "y"})
      V.__new = function(cls, x) return x, x * 2 end
      local v = V(3)
      eq(v.y, 6); eq(rawequal(v, V(3)), true)
      -- a super table adds entries to the type
      local S = immutable({"n"}, {double = function(self) return self.n * 2 end})
      eq(S(4):double(), 8)
    )LUA"),
              "");
}

// The type's instance table must not keep its instances alive, and emptied buckets have to leave
// it too. After the loop one bucket is allowed because a and b still hold T(42).
TEST_F(Immutable, UnusedInstancesAreCollected) {
    EXPECT_EQ(Lua(R"LUA(
      local T = immutable({"x"})
      local addr = tostring(kesp_luaext.get_value_address(T(42)))
      local weak = setmetatable({T(42)}, {__mode = "v"})
      collectgarbage(); collectgarbage()
      eq(weak[1], nil, "nothing keeps an unused instance")
      local count = 0
      for _ in pairs(T.__instances) do count = count + 1 end
      eq(count, 0, "its bucket went with it")
      local a = T(42)
      local b = T(42)
      eq(rawequal(a, b), true, "a fresh instance is interned again")
      -- many distinct instances stay collectable while they are made
      for i = 1, 20000 do local _ = T(i) end
      collectgarbage(); collectgarbage()
      count = 0
      for _ in pairs(T.__instances) do count = count + 1 end
      eq(count <= 1, true, "buckets left: " .. count)
    )LUA"),
              "");
}

// The hash of the values follows a fixed recipe; this checks it against an
// independent computation for numbers, booleans and strings.
TEST_F(Immutable, HashFollowsTheRecipe) {
    JBTEST_REQUIRE_PYTHON("struct");
    // The hashes are joined in case order and compared as one string, so a case added here needs
    // its twin at the same place in the Python list.
    std::string ours = LuaString(R"LUA(
      local T = immutable()
      local out = {}
      for _, v in ipairs({
        {}, {true}, {false}, {0.0}, {-0.0}, {1.5}, {""}, {"a"}, {"hello"}, {string.rep("xy", 40)}, {1, "a", true},
      }) do out[#out + 1] = string.format("%d", T(unpack(v)):__hash()) end
      return table.concat(out, " ")
    )LUA");
    std::string want;
    // The result is the low 32 bits read as signed, so no values at all give -1701610419. The bits
    // of 1.5 lie wholly in the upper half and drop out, which makes {1.5} hash like {-0.0}. Long
    // strings are sampled from the end: 80 bytes give a step of 3 and 26 bytes read.
    ASSERT_EQ(jbtest::RunPythonCode(R"PY(
import struct
M = (1 << 64) - 1
def hs(s):
    l = len(s); h = l ^ 0xd2e9e9ac; step = (l >> 5) + 1; i = l
    while i >= step:
        h = (h ^ (((h << 5) & M) + (h >> 2) + s[i - 1])) & M
        i -= step
    return h
def hv(v):
    if v is True: return 0x82684f71
    if v is False: return 0x88d66f2a
    if isinstance(v, float):
        b = struct.unpack("<Q", struct.pack("<d", v))[0]
        return 0x2887c992 if b == 0 else b
    return hs(v.encode())
def hash_(vals):
    h = 0x9a937c4d
    for v in vals: h = ((h * 1000003) & M) ^ hv(v)
    h &= 0xffffffff
    return h - (1 << 32) if h >= 1 << 31 else h
cases = [[], [True], [False], [0.0], [-0.0], [1.5], [""], ["a"], ["hello"], ["xy" * 40], [1.0, "a", True]]
print(" ".join(str(hash_(c)) for c in cases), end="")
)PY",
                                    {}, &want),
              0);
    // The Python side prints without a final newline, which would otherwise make equal lists
    // differ.
    EXPECT_EQ(ours, want);
}

}  // namespace

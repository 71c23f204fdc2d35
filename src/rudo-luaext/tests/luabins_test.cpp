// The luabins module: golden byte vectors built by an independent writer
// (Python's struct), the tuple and stream forms, and the failure messages.
#include <gtest/gtest.h>

#include "LuaExtTestFixture.h"
#include "rudo-lua/tests/LuaAllocMeter.h"

namespace {

// Checks the luabins serializer from Lua in both of its forms: save and load, which put a count
// byte in front of the values, and save_values and load_values, which leave it out and work with
// offsets into a longer string. Saved bytes are compared with vectors packed by Python, then
// values are sent through both directions. Failures are expected as nil plus a message, except for
// wrong argument types and input nested too deep, which raise. The last test measures memory at
// the Lua allocator while hostile size hints are being loaded.
class Luabins : public LuaExtTest {};

TEST_F(Luabins, BytesMatchVectorsWrittenByPython) {
    JBTEST_REQUIRE_PYTHON("struct");
    std::string want;
    // Each vector pairs by position with an entry of the Lua list below, so the two lists must
    // change together. Tables carry an array size and a hash size, both little-endian 32-bit,
    // followed by key and value pairs; array elements have their keys written too. For example
    // {"x", false} has sizes 2 and 0, then the pairs 1, "x" and 2, false.
    ASSERT_EQ(jbtest::RunPythonCode(R"PY(
import struct
N = lambda x: b"N" + struct.pack("<d", x)
S = lambda s: b"S" + struct.pack("<I", len(s)) + s
T = lambda a, h, pairs: b"T" + struct.pack("<ii", a, h) + b"".join(k + v for k, v in pairs)
vectors = [
    bytes([0]),
    bytes([4]) + b"-" + b"1" + N(1.5) + S(b"ab"),
    bytes([1]) + T(2, 0, [(N(1), S(b"x")), (N(2), b"0")]),
    bytes([1]) + T(0, 1, [(S(b"k"), N(-0.0))]),
    bytes([1]) + T(0, 0, []),
    bytes([1]) + T(1, 0, [(N(1), T(0, 0, []))]),
    bytes([1]) + T(0, 1, [(N(5), b"1")]),
    N(1) + S(b"x"),
    b"",
    bytes([1]) + S(b"\0\xff"),
]
print("\n".join(v.hex() for v in vectors))
)PY",
                                    {}, &want),
              0);
    // No table here has more than one hash key, so the unspecified order of table traversal cannot
    // change the bytes. The added newline matches the one Python's print puts at the end, and
    // save_values() without arguments yields an empty line.
    std::string ours = LuaString(R"LUA(
      local out = {
        luabins.save(),
        luabins.save(nil, true, 1.5, "ab"),
        luabins.save({"x", false}),
        luabins.save({k = -0.0}),
        luabins.save({}),
        luabins.save({{}}),
        luabins.save({[5] = true}),
        luabins.save_values(1, "x"),
        luabins.save_values(),
        luabins.save("\0\255"),
      }
      for i, s in ipairs(out) do out[i] = hex(s) end
      return table.concat(out, "\n") .. "\n"
    )LUA");
    EXPECT_EQ(ours, want);
}

TEST_F(Luabins, TuplesRoundTrip) {
    // select("#") counts five results, the status plus four values, where the length operator
    // would be unreliable because of the nil. Nested tables are checked by type only, since a
    // loaded table is a new object and never equals the old one. The count of 7 comes from three
    // list elements plus name, 10, nested and 2.5; NaN is recognised by being unequal to itself.
    EXPECT_EQ(Lua(R"LUA(
      local r = {luabins.load(luabins.save())}
      eq(#r, 1); eq(r[1], true)
      local ok, a, b, c, d = luabins.load(luabins.save(nil, true, 1.5, "ab"))
      eq(ok, true); eq(a, nil); eq(b, true); eq(c, 1.5); eq(d, "ab")
      eq(select("#", luabins.load(luabins.save(nil, true, 1.5, "ab"))), 5)
      local t = {1, 2, 3, name = "n", [10] = "ten", nested = {x = {y = {}}}, [2.5] = false}
      local ok2, back = luabins.load(luabins.save(t))
      eq(ok2, true)
      for k, v in pairs(t) do if type(v) ~= "table" then eq(back[k], v, tostring(k)) end end
      eq(type(back.nested.x.y), "table")
      local n = 0; for _ in pairs(back) do n = n + 1 end
      eq(n, 7)
      local nan = select(2, luabins.load(luabins.save(0/0))); eq(nan ~= nan, true)
      eq(select(2, luabins.load(luabins.save(-1/0))), -1/0)
    )LUA"),
              "");
}

TEST_F(Luabins, SavingFailures) {
    // nest(n) builds n tables in a chain, so 250 is the deepest that saves and 251 fails; a table
    // holding itself runs into the same limit. The item limits differ by form: save takes 250
    // values, save_values takes 251. Reading those 251 back gives 253 results, because the status
    // and the next offset come first.
    EXPECT_EQ(Lua(R"LUA(
      local function fails(msg, ...)
        local r = {luabins.save(...)}
        eq(r[1], nil); eq(r[2], msg)
      end
      fails("can't save: unsupported type detected", {print})
      fails("can't save: unsupported type detected", {[print] = 1})
      fails("can't save: unsupported type detected", cmsgpack.makelightuserdata(1))
      fails("can't save: unsupported type detected", io.stdout)
      fails("can't save: unsupported type detected", coroutine.create(print))
      local function nest(n) local t = {}; local top = t; for i = 2, n do t[1] = {}; t = t[1] end; return top end
      eq(type(luabins.save(nest(250))), "string")
      fails("can't save: nesting is too deep", nest(251))
      local cyclic = {}; cyclic[1] = cyclic
      fails("can't save: nesting is too deep", cyclic)
      local many = {}; for i = 1, 251 do many[i] = i end
      fails("can't save that many items", unpack(many))
      local s = luabins.save_values(unpack(many))
      eq(type(s), "string")
      local r = {luabins.load_values(s, 0, 251)}
      eq(r[1], true); eq(r[2], #s); eq(r[253], 251); eq(#r, 253)
      many[252] = 1
      local r2 = {luabins.save_values(unpack(many))}
      eq(r2[1], nil); eq(r2[2], "can't save that many items")
      eq(select(2, luabins.load(luabins.save(unpack(many, 1, 250)))), 1)
    )LUA"),
              "");
}

TEST_F(Luabins, StreamFormReadsPiecemeal) {
    // A number takes 9 bytes, a tag and a double, and "x" takes 6, a tag, a 4-byte length and one
    // character, which gives the 15 in total. Offsets count from zero, and each successful call
    // returns the offset where the next should start. Offset 15 is the end and still valid for
    // reading zero values; 16 is past it.
    EXPECT_EQ(Lua(R"LUA(
      local s = luabins.save_values(1) .. luabins.save_values("x")
      eq(#s, 15)
      local ok, off, v = luabins.load_values(s, 0, 1)
      eq(ok, true); eq(off, 9); eq(v, 1)
      ok, off, v = luabins.load_values(s, 9, 1)
      eq(ok, true); eq(off, 15); eq(v, "x")
      local r = {luabins.load_values(s, 15, 1)}
      eq(r[1], nil); eq(r[2], "can't load: corrupt data")
      ok, off, v = luabins.load_values(s)
      eq(ok, true); eq(off, 9); eq(v, 1, "defaults: offset 0, one value")
      local r2 = {luabins.load_values(s, 0, 2)}
      eq(r2[2], 15); eq(r2[3], 1); eq(r2[4], "x")
      -- zero values read back anywhere up to the end, the empty string included
      local z = {luabins.load_values(luabins.save_values())}
      eq(z[1], nil, "one value from nothing is corrupt")
      z = {luabins.load_values(luabins.save_values(), 0, 0)}
      eq(#z, 2); eq(z[1], true); eq(z[2], 0)
      z = {luabins.load_values(s, 9, 0)}
      eq(z[1], true); eq(z[2], 9)
      z = {luabins.load_values(s, 15, 0)}
      eq(z[1], true); eq(z[2], 15)
      z = {luabins.load_values(s, 16, 0)}
      eq(z[1], nil); eq(z[2], "can't load: corrupt data")
      z = {luabins.load_values(s, -1, 1)}
      eq(z[1], nil); eq(z[2], "can't load: corrupt data")
      z = {luabins.load_values(s, 0, 256)}
      eq(z[1], true); eq(z[2], 0, "only the low 8 bits of the count are used")
      z = {luabins.load_values(s, 0, 3)}
      eq(z[1], nil); eq(z[2], "can't load: corrupt data"); eq(#z, 2, "values read so far are dropped")
      raises("bad argument #1", luabins.load_values, {})
      eq(luabins.load_values(12, 0, 0), true, "a number reads as its text")
    )LUA"),
              "");
}

TEST_F(Luabins, LoadingFailures) {
    // "Bad size" means a declared count or length that cannot be right: a string of 5 with 2 bytes
    // left, a tuple of 251, a hash size of -1. Three array entries with 6 bytes left fail as well,
    // since by the formula 6 * total - 8 they need 10. Plain "corrupt data" covers input that
    // stops early, unknown tags and keys Lua cannot store. In the deep string "1" is joined on
    // separately, because "\0" directly followed by a digit would read as one decimal escape.
    EXPECT_EQ(Lua(R"LUA(
      local function fails(msg, s)
        local r = {luabins.load(s)}
        eq(r[1], nil, hex(s)); eq(r[2], msg, hex(s)); eq(#r, 2)
      end
      fails("can't load: corrupt data", "")
      fails("can't load: extra data at end", luabins.save(1) .. "x")
      fails("can't load: extra data at end", "\0x")
      fails("can't load: corrupt data, bad size", "\1S\5\0\0\0ab")
      fails("can't load: corrupt data, bad size", "\251")
      fails("can't load: corrupt data", "\1")
      fails("can't load: corrupt data", "\1N\0\0")
      fails("can't load: corrupt data", "\1S\5\0")
      fails("can't load: corrupt data", "\1?")
      fails("can't load: corrupt data", "\1T\0\0\0")
      fails("can't load: corrupt data, bad size", unhex("01 54 01000004 00000000 4e0000000000000000 2d"))
      fails("can't load: corrupt data, bad size", unhex("01 54 00000000 ffffffff"))
      fails("can't load: corrupt data, bad size", unhex("01 54 00000000 01000004"))
      fails("can't load: corrupt data, bad size", unhex("01 54 03000000 00000000 2d2d2d2d2d2d"))
      fails("can't load: corrupt data", unhex("01 54 00000000 01000000 2d 31"), "a nil key")
      fails("can't load: corrupt data", unhex("01 54 00000000 01000000 4e000000000000f87f 31"), "a NaN key")
      fails("can't load: corrupt data", "\2-")
      raises("bad argument #1", luabins.load, nil)
      -- nesting deeper than the stack can hold ends in a Lua error
      local deep = "\1" .. string.rep("T\0\0\0\0\1\0\0\0" .. "1", 20000) .. "-"
      local ok, err = pcall(luabins.load, deep)
      eq(ok, false); eq(tostring(err):find("load_value", 1, true) ~= nil, true, tostring(err))
    )LUA"),
              "");
}

// Nested tables whose size hints each pass the check against the bytes
// left: the levels reuse the same bytes, so sizing every table to its hints
// would ask for hundreds of times the input. The load must stay within a
// small multiple of the input (measured at the state's allocator, with a
// cap that turns a runaway request into "not enough memory").
TEST_F(Luabins, NestedSizeHintsCannotAmplifyMemory) {
    // A hint of 166000 needs 6 * 166000 - 8 = 995992 bytes, which the filler alone covers, so even
    // the innermost table passes the check. Each "1" in the filler is the value true, and a pair
    // takes two bytes. The innermost table uses 332000 of them, the next two about as many each,
    // and the fourth runs dry, so each load must end in "corrupt data".
    ASSERT_EQ(Lua(R"LUA(
      local function le32(n) return string.char(n % 256, math.floor(n / 2^8) % 256, math.floor(n / 2^16) % 256,
                                                math.floor(n / 2^24) % 256) end
      local filler = string.rep("1", 1000000)
      local hints = 166000  -- the most a 1 MB input passes: 6 * total - 8 bytes left
      CASES = {
        {"hash hints, depth 100", "\1" .. string.rep("T" .. le32(0) .. le32(hints), 100) .. filler},
        {"array hints, depth 250", "\1" .. string.rep("T" .. le32(hints) .. le32(0), 250) .. filler},
        {"both, depth 100", "\1" .. string.rep("T" .. le32(hints / 2) .. le32(hints / 2), 100) .. filler},
      }
      STREAM = string.rep("T" .. le32(0) .. le32(hints), 100) .. filler
    )LUA"),
              "");
    lua_getglobal(L, "CASES");
    int cases = static_cast<int>(lua_objlen(L, -1));
    lua_pop(L, 1);
    // The bound is inclusive because index 0 stands for STREAM, which is not in CASES; Lua's own
    // indices start at 1.
    for (int i = 0; i <= cases; ++i) {
        // Case 0 is the stream form.
        std::string input = i == 0 ? "STREAM" : "CASES[" + std::to_string(i) + "][2]";
        std::string what = i == 0 ? "load_values" : LuaString("return CASES[" + std::to_string(i) + "][1]");
        size_t length = static_cast<size_t>(std::stoul(LuaString("return tostring(#" + input + ")")));
        // Garbage from building the inputs and from the previous round is collected first, so that
        // it does not blur the measurement.
        lua_gc(L, LUA_GCCOLLECT, 0);
        std::string error;
        size_t peak = 0;
        {
            // The cap is 256 MiB. The inner scope keeps the meter to this one load, and the peak
            // is copied out before it ends.
            LuaAllocMeter meter(L, 256u << 20);
            // input is a Lua expression such as CASES[1][2], not the data itself, so the megabyte
            // string stays inside Lua and no second copy is built into the script.
            error = Lua(std::string("local r = {") + (i == 0 ? "luabins.load_values(" : "luabins.load(") + input +
                        ")}\n"
                        "eq(r[1], nil) eq(r[2], \"can't load: corrupt data\")");
            peak = meter.Peak();
            EXPECT_EQ(meter.Refused(), 0) << what;
        }
        EXPECT_EQ(error, "") << what;
        // For about 1 MB of input this allows some 32 MB, far below the cap, so moderate
        // over-allocation fails here even when no request was refused.
        EXPECT_LT(peak, 32 * length) << what << ": " << peak << " bytes held for " << length << " bytes of input";
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    // Hints past the budget only lose their pre-sizing: the tables still load whole.
    EXPECT_EQ(Lua(R"LUA(
      local t = {} for i = 1, 3000 do t[i] = {i, {k = i, [i] = true}} end
      local ok, back = luabins.load(luabins.save(t))
      eq(ok, true); eq(#back, 3000); eq(back[2999][1], 2999); eq(back[2999][2].k, 2999); eq(back[2999][2][2999], true)
    )LUA"),
              "");
}

}  // namespace

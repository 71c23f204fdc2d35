// The MessagePack module: forms chosen when packing, unpacking from offsets,
// walks that skip and find, light userdata, appends to byte buffers, and
// agreement with Python's msgpack in both directions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "LuaExtTestFixture.h"
#include "jb-core/jb_alloc.h"
#include "rudo-lua/tests/LuaAllocMeter.h"

namespace {

// Exercises the cmsgpack module from Lua: exact bytes when packing, values and offsets when
// unpacking, and the skip and find functions that walk input without building values. Malformed
// input is expected to raise a fixed message, and deep nesting or large declared counts must end
// in an error without exhausting stack or memory. One test lays out a byte buffer by hand in C++
// and lets pack_to_buf append to it. The last one exchanges hex text with Python's msgpack, so
// that packer and unpacker are not only checked against each other.
class MsgPack : public LuaExtTest {};

TEST_F(MsgPack, PacksTheSmallestForm) {
    // Whole numbers take the shortest integer form even when written as floats, so 3.0 gives 03
    // and -0.0 gives 00. Other numbers use the 4-byte float when it holds them exactly, as with
    // 0.5, and the 8-byte double otherwise, as with 0.1; 2^63 also goes out as a float. A table is
    // an array only if its keys run from 1 without a gap: {[2] = 1} becomes a map, and an empty
    // table an empty array. Functions, full userdata and threads turn into nil.
    EXPECT_EQ(Lua(R"LUA(
      local cases = {
        {0.1, "cb3fb999999999999a"}, {0.5, "ca3f000000"}, {1.5, "ca3fc00000"}, {-33, "d0df"},
        {2^32, "cf0000000100000000"}, {3.0, "03"}, {0, "00"}, {127, "7f"}, {128, "cc80"}, {255, "ccff"},
        {256, "cd0100"}, {65535, "cdffff"}, {65536, "ce00010000"}, {2^32 - 1, "ceffffffff"}, {-1, "ff"},
        {-32, "e0"}, {-128, "d080"}, {-129, "d1ff7f"}, {-32768, "d18000"}, {-32769, "d2ffff7fff"},
        {-2^31, "d280000000"}, {-2^31 - 1, "d3ffffffff7fffffff"}, {1/0, "ca7f800000"}, {-1/0, "caff800000"},
        {2^63, "ca5f000000"}, {-0.0, "00"},
        {true, "c3"}, {false, "c2"}, {"", "a0"}, {"ab", "a26162"},
        {{}, "90"}, {{1, 2}, "920102"}, {{x = 1}, "81a17801"}, {{[2] = 1}, "810201"}, {{[1.5] = 1}, "81ca3fc0000001"},
      }
      for _, c in ipairs(cases) do eq(hex(cmsgpack.pack(c[1])), c[2], tostring(c[1])) end
      eq(hex(cmsgpack.pack(0/0)):sub(1, 2), "cb", "NaN is a double")
      eq(hex(cmsgpack.pack(nil, print, io.stdout, coroutine.create(print))), "c0c0c0c0")
      eq(hex(cmsgpack.pack(1, "a", true)), "01a161c3", "values one after another")
      eq(hex(cmsgpack.pack(string.rep("x", 31))):sub(1, 2), "bf")
      eq(hex(cmsgpack.pack(string.rep("x", 32))):sub(1, 4), "d920")
      eq(hex(cmsgpack.pack(string.rep("x", 256))):sub(1, 6), "da0100")
      eq(hex(cmsgpack.pack(string.rep("x", 65536))):sub(1, 10), "db00010000")
      local a16 = {}; for i = 1, 16 do a16[i] = i end
      eq(hex(cmsgpack.pack(a16)):sub(1, 6), "dc0010")
      local a65536 = {}; for i = 1, 65536 do a65536[i] = 0 end
      eq(hex(cmsgpack.pack(a65536)):sub(1, 10), "dd00010000")
      local m16 = {}; for i = 1, 16 do m16["k" .. i] = i end
      eq(hex(cmsgpack.pack(m16)):sub(1, 6), "de0010")
      raises("MessagePack pack needs input.", cmsgpack.pack)
    )LUA"),
              "");
}

TEST_F(MsgPack, TablesNestedPastSixteenLevelsAreCutOff) {
    // The outermost table counts as level 0, so levels 0 to 15 are written as one-element arrays
    // (91) and the table at level 16 is replaced by nil (c0). No error is raised, so data below
    // that depth is dropped silently.
    EXPECT_EQ(Lua(R"LUA(
      local outer = {}
      local t = outer
      for i = 1, 16 do t[1] = {}; t = t[1] end
      -- 17 tables: the innermost one sits at level 16
      eq(hex(cmsgpack.pack(outer)), string.rep("91", 16) .. "c0")
      local cyclic = {}; cyclic[1] = cyclic
      eq(hex(cmsgpack.pack(cyclic)), string.rep("91", 16) .. "c0", "a table holding itself ends too")
    )LUA"),
              "");
}

TEST_F(MsgPack, UnpacksWithOffsetsAndLimits) {
    // Mind the argument order: unpack_one takes the offset second, while unpack_limit takes the
    // limit second and the offset third. The first result is the offset of the next value, or -1
    // once the input is used up. Limit 2 from offset 1 in 01 02 03 04 thus returns 3, then the
    // values 2 and 3. The bin types, the variable-length extensions and d8 are refused as bad
    // format, although MessagePack defines them. The largest 64-bit integer reads as 2^64, because
    // a double cannot hold it exactly.
    EXPECT_EQ(Lua(R"LUA(
      local s = cmsgpack.pack(1, 2)
      local off, v = cmsgpack.unpack_one(s)
      eq(off, 1); eq(v, 1)
      off, v = cmsgpack.unpack_one(s, 1)
      eq(off, -1); eq(v, 2)
      eq(select("#", cmsgpack.unpack("")), 0)
      local r = {cmsgpack.unpack_one("")}
      eq(#r, 1); eq(r[1], -1)
      local t = {cmsgpack.unpack_limit(cmsgpack.pack(1, 2, 3, 4), 2, 1)}
      eq(t[1], 3); eq(t[2], 2); eq(t[3], 3); eq(#t, 3)
      eq(select("#", cmsgpack.unpack_limit(cmsgpack.pack(1, 2, 3), 0)), 3, "limit 0 from 0 is everything, no offset")
      eq(select("#", cmsgpack.unpack_limit(cmsgpack.pack(1, 2, 3), 0, 1)), 1, "limit 0 from 1 is nothing")
      raises("Bad data format in input.", cmsgpack.unpack, "\193")
      raises("Missing bytes in input.", cmsgpack.unpack, "\205\1")
      raises("Missing bytes in input.", cmsgpack.unpack, unhex("dcffff01"))
      raises("Missing bytes in input.", cmsgpack.unpack, unhex("ddffffffff"), "a huge count is not allocated first")
      raises("Missing bytes in input.", cmsgpack.unpack, unhex("dfffffffff"))
      for _, bad in ipairs({"c4", "c5", "c6", "c7", "c8", "c9", "d8"}) do
        raises("Bad data format in input.", cmsgpack.unpack, unhex(bad .. "0000000000000000000000000000000000"))
      end
      raises("Invalid request to unpack with offset of -1 and limit of 1.", cmsgpack.unpack_one, "\1", -1)
      raises("Invalid request to unpack with offset of 0 and limit of -2.", cmsgpack.unpack_limit, "\1", -2)
      raises("Start offset 3 greater than input length 1.", cmsgpack.unpack_one, "\1", 3)
      raises("bad argument #1", cmsgpack.unpack, {})
      -- every decoded type
      local v = {cmsgpack.unpack(unhex("c0 c2 c3 cc ff cd ffff ce ffffffff cf ffffffffffffffff d0 80 d1 8000 d2 80000000 d3 8000000000000000 ca 3fc00000 cb 3ff8000000000000 d9 01 61 da 0001 62 db 00000001 63 92 01 02 81 a1 6b 05"))}
      eq(v[1], nil); eq(v[2], false); eq(v[3], true); eq(v[4], 255); eq(v[5], 65535); eq(v[6], 2^32 - 1)
      eq(v[7], 2^64); eq(v[8], -128); eq(v[9], -32768); eq(v[10], -2^31); eq(v[11], -2^63); eq(v[12], 1.5)
      eq(v[13], 1.5); eq(v[14], "a"); eq(v[15], "b"); eq(v[16], "c"); eq(v[17][2], 2); eq(v[18].k, 5)
    )LUA"),
              "");
}

TEST_F(MsgPack, DeepInputEndsInAnErrorNotACrash) {
    // Lua escapes are decimal: \145 is 0x91, an array of one element, and \129\1 is a map of one
    // pair with key 1, so each repeat adds a level. Any error text will do here; what must not
    // happen is success or a crash.
    EXPECT_NE(Lua(R"LUA( cmsgpack.unpack(string.rep("\145", 200000) .. "\1") )LUA"), "");
    EXPECT_NE(Lua(R"LUA( cmsgpack.unpack(string.rep("\129\1", 200000) .. "\1") )LUA"), "");
    EXPECT_EQ(Lua(R"LUA( eq(type(cmsgpack.unpack(string.rep("\145", 100) .. "\1")), "table") )LUA"), "");
    // the walks bound their nesting too
    EXPECT_EQ(Lua(R"LUA( raises("nested too deep", cmsgpack.find_string, string.rep("\145", 1000000) .. "\1") )LUA"),
              "");
    EXPECT_EQ(Lua(R"LUA( raises("nested too deep", cmsgpack.skip, string.rep("\129\1", 1000000) .. "\1") )LUA"), "");
    // The walks allow far more depth than packing does: 5000 levels pass and count as a single
    // top-level value.
    EXPECT_EQ(Lua(R"LUA( eq(select(2, cmsgpack.skip(string.rep("\145", 5000) .. "\1")), 1) )LUA"), "");
}

// Nested tables whose declared counts each fit in the bytes left: every
// level reuses the same bytes, so pre-sizing each table to its count would
// ask for hundreds of times the message. The decode must stay within a
// small multiple of the input (measured at the state's allocator, with a
// cap that turns a runaway request into "not enough memory").
TEST_F(MsgPack, NestedCountsCannotAmplifyMemory) {
    // \221 and \223 start arrays and maps with 32-bit counts, \220 an array with a 16-bit count.
    // Every count fits the filler exactly, at one byte per array element and two per map pair. The
    // innermost table therefore consumes the filler whole and its parent finds nothing left, which
    // gives "Missing bytes". Sized by their counts, the first case's tables would ask for 100
    // million slots from a message of 1000500 bytes.
    ASSERT_EQ(Lua(R"LUA(
      local function be32(n) return string.char(math.floor(n / 2^24) % 256, math.floor(n / 2^16) % 256,
                                                math.floor(n / 2^8) % 256, n % 256) end
      local filler = string.rep("\0", 1000000)
      CASES = {
        {"arrays, depth 100", string.rep("\221" .. be32(1000000), 100) .. filler},
        {"arrays, depth 1000", string.rep("\221" .. be32(1000000), 1000) .. filler},
        {"maps, depth 100", string.rep("\223" .. be32(500000), 100) .. filler},
        {"arrays in maps, depth 200", string.rep("\223" .. be32(500000) .. "\221" .. be32(1000000), 100) .. filler},
        {"arrays of 16-bit counts, depth 1000", string.rep("\220\255\255", 1000) .. string.rep("\0", 65535)},
      }
    )LUA"),
              "");
    // The number of cases is read from Lua, so a new entry in the table above needs no change
    // here.
    lua_getglobal(L, "CASES");
    int cases = static_cast<int>(lua_objlen(L, -1));
    lua_pop(L, 1);
    for (int i = 1; i <= cases; ++i) {
        std::string what = LuaString("return CASES[" + std::to_string(i) + "][1]");
        size_t input =
            static_cast<size_t>(std::stoul(LuaString("return tostring(#CASES[" + std::to_string(i) + "][2])")));
        // A full collection keeps leftovers of the last case out of this one's figures.
        lua_gc(L, LUA_GCCOLLECT, 0);
        std::string error;
        size_t peak = 0;
        {
            LuaAllocMeter meter(L, 256u << 20);
            // Unlike luabins.load, unpack raises on bad input, so the message arrives as the
            // result of Lua(). It is searched for rather than compared, as other text may surround
            // it.
            error = Lua("cmsgpack.unpack(CASES[" + std::to_string(i) + "][2])");
            peak = meter.Peak();
            EXPECT_EQ(meter.Refused(), 0) << what;
        }
        EXPECT_NE(error.find("Missing bytes in input."), std::string::npos) << what << ": " << error;
        // The limit cannot be the input size itself: the innermost table really is filled, and an
        // element of one byte in the message takes a whole value slot in memory.
        EXPECT_LT(peak, 32 * input) << what << ": " << peak << " bytes held for " << input << " bytes of input";
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    // What the budget leaves unsized still decodes whole.
    EXPECT_EQ(Lua(R"LUA(
      local t = {} for i = 1, 5000 do t[i] = {i, {x = i}} end
      local back = cmsgpack.unpack(cmsgpack.pack(t))
      eq(#back, 5000); eq(back[4321][1], 4321); eq(back[4321][2].x, 4321)
    )LUA"),
              "");
}

TEST_F(MsgPack, LightUserdataTravelsAsExtensionOne) {
    // The address is written big-endian in the smallest of the 1, 2, 4 or 8-byte fixed extensions
    // that holds it: 255 fits d4, 256 needs d5. Extensions of any other type read as nil but still
    // count as one value, so the 3 after one stays at index 3, and a map key with such a value is
    // simply absent. The 16-byte form is refused even for type 1.
    EXPECT_EQ(Lua(R"LUA(
      local cases = {{1, "d40101"}, {255, "d401ff"}, {256, "d5010100"}, {65536, "d60100010000"},
                     {2^32, "d7010000000100000000"}}
      for _, c in ipairs(cases) do
        local p = cmsgpack.makelightuserdata(c[1])
        local s = cmsgpack.pack(p)
        eq(hex(s), c[2])
        eq(cmsgpack.unpack(s), p, "address kept")
      end
      eq(cmsgpack.makelightuserdata("x"), cmsgpack.makelightuserdata(0))
      eq(cmsgpack.makelightuserdata(1, 2), cmsgpack.makelightuserdata(2), "the last argument counts")
      -- a fixext 8 value is exactly one value
      local t = {cmsgpack.unpack(unhex("d7010000000000001234 07"))}
      eq(#t, 2); eq(t[2], 7)
      -- an extension of another type is one value too, so an array keeps its elements in place
      local a = cmsgpack.unpack(unhex("93 01 d70500000000000000ff 03"))
      eq(a[1], 1); eq(a[2], nil); eq(a[3], 3)
      local m = cmsgpack.unpack(unhex("82 a161 d40207 a162 02"))
      eq(m.a, nil); eq(m.b, 2)
      raises("Bad data format in input.", cmsgpack.unpack, unhex("d8010000000000000000000000000000000000"))
    )LUA"),
              "");
}

TEST_F(MsgPack, SkipsAndFindsTopLevelValues) {
    // Both results describe the position reached: its byte offset and the number of values passed
    // over. In 01, 91 a1 61, a1 62 the top-level string starts at offset 4 after two values; the
    // "a" inside the array is not considered. These functions take the offset before the limit,
    // the reverse of unpack_limit. A find without a match returns 0, 0, the same pair as a match
    // on the very first value, so callers cannot tell the two apart by the results alone.
    EXPECT_EQ(Lua(R"LUA(
      local s = cmsgpack.pack(1, {"a"}, "b")
      local off, n = cmsgpack.find_string(s)
      eq(off, 4); eq(n, 2)
      off, n = cmsgpack.skip(cmsgpack.pack({x = 1, y = {2}}, 5), 0, 1)
      eq(off, 8); eq(n, 1)
      off, n = cmsgpack.skip(cmsgpack.pack(1, 2, 3))
      eq(off, -1); eq(n, 3)
      off, n = cmsgpack.skip(cmsgpack.pack(1, 2, 3), 1, 0)
      eq(off, 1); eq(n, 0, "an offset with limit 0 processes nothing")
      local all = cmsgpack.pack(1, "s", {1}, true, nil, cmsgpack.makelightuserdata(9), 2.5)
      local finds = {
        {cmsgpack.find_number, 0, 0}, {cmsgpack.find_string, 1, 1}, {cmsgpack.find_table, 3, 2},
        {cmsgpack.find_boolean, 5, 3}, {cmsgpack.find_nil, 6, 4}, {cmsgpack.find_lightuserdata, 7, 5},
      }
      for i, f in ipairs(finds) do
        off, n = f[1](all)
        eq(off, f[2], "offset of find #" .. i); eq(n, f[3], "count of find #" .. i)
      end
      off, n = cmsgpack.find_number(all, 1)
      eq(off, 0); eq(n, 0, "offset 1 with limit 0 finds nothing")
      off, n = cmsgpack.find_number(all, 1, 10)
      eq(off, 10); eq(n, 5)
      off, n = cmsgpack.find_nil(cmsgpack.pack({nil, 1}, {x = nil}))
      eq(off, 0); eq(n, 0, "values inside tables are never matched")
      off, n = cmsgpack.find_string(cmsgpack.pack(1, 2), 0, 1)
      eq(off, 0); eq(n, 0)
      raises("Missing bytes in input.", cmsgpack.skip, "\146\1")
      raises("Bad data format in input.", cmsgpack.find_string, "\1\193")
      raises("Start offset 9 greater than input length 2.", cmsgpack.skip, "\1\1", 9)
    )LUA"),
              "");
}

// A "lua_buffer" as its owner lays it out: two words of its own, then the
// block size and limit, the blocks held, length, capacity and data.
struct TestBuffer {
    // The test only zeroes these 16 bytes; they are needed to put blockSize at the offset where
    // the module reads it.
    int64_t reserved[2];
    // Growth happens in steps of this many bytes.
    int64_t blockSize;
    // Counted in blocks, not bytes: 2 blocks of 8 allow 16 bytes in all.
    int64_t blockLimit;
    int64_t blocks;
    // Bytes in use, without the terminating zero that follows them.
    int64_t length;
    int64_t capacity;
    // Has to come from jb_malloc, as the module may reallocate it when the buffer grows.
    unsigned char* data;
};

TEST_F(MsgPack, AppendsToByteBuffersWithinTheirBlockLimit) {
    // pack_to_buf recognises a buffer by this metatable name. The table is left empty, so it has
    // no finalizer and the test must free data itself. The registry keeps it, which is why it can
    // be popped at once.
    luaL_newmetatable(L, "lua_buffer");
    lua_pop(L, 1);
    // The raw pointer stays valid for the whole test because the global buf, set below, keeps the
    // userdata from being collected.
    TestBuffer* b = static_cast<TestBuffer*>(lua_newuserdata(L, sizeof(TestBuffer)));
    memset(b, 0, sizeof *b);
    b->blockSize = 8;
    b->blockLimit = 2;
    b->blocks = 1;
    b->capacity = 8;
    b->data = static_cast<unsigned char*>(jb_malloc(8));
    b->data[0] = 0;
    luaL_getmetatable(L, "lua_buffer");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "buf");

    // pack_to_buf returns the number of bytes added: 4, then 0, then 3. The ten-character string
    // packs to 11 bytes, and 7 + 11 is over the 16 allowed, so it is refused.
    EXPECT_EQ(Lua(R"LUA(
      eq(cmsgpack.pack_to_buf(buf, 1, "ab"), 4)
      eq(cmsgpack.pack_to_buf(buf), 0)
      eq(cmsgpack.pack_to_buf(buf, 2, 3, 4), 3)
      raises("Cannot allocate memory", cmsgpack.pack_to_buf, buf, "0123456789")
      raises("bad argument #1", cmsgpack.pack_to_buf, {}, 1)
    )LUA"),
              "");
    // Length 7 and a single block show that the refused append left the buffer as it was.
    EXPECT_EQ(b->length, 7);
    EXPECT_EQ(b->blocks, 1);
    // The literal is split after \xa2 because a C++ hex escape would otherwise swallow the letters
    // a and b. The explicit size of 8 includes the terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b->data), 8), std::string("\x01\xa2"
                                                                            "ab\x02\x03\x04\0",
                                                                            8));
    // The eighth byte would fit the first block, but the terminator after it would not, so this
    // one-byte append has to grow the buffer.
    EXPECT_EQ(Lua("eq(cmsgpack.pack_to_buf(buf, 5), 1)"), "");
    EXPECT_EQ(b->blocks, 2) << "growing by one block";
    EXPECT_EQ(b->data[8], 0) << "kept terminated";

    jb_free(b->data);
    // A null data pointer is what marks the buffer as freed; the call below must notice it and
    // raise instead of writing.
    b->data = nullptr;
    EXPECT_EQ(Lua(R"LUA( raises("attempted to access already freed memory", cmsgpack.pack_to_buf, buf, 1) )LUA"), "");
}

// Python's msgpack: the same bytes for integers, strings and doubles, and
// each side reads the other's output.
TEST_F(MsgPack, AgreesWithPythonMsgpack) {
    JBTEST_REQUIRE_PYTHON("msgpack");
    // The first 35 lines (24 numbers, 8 strings, true, false, nil) are compared byte for byte and
    // must keep the order of the Python list. The fractional numbers among them have no exact
    // 4-byte form, so both sides write doubles. 1.5 and 0.25 would be packed shorter here than by
    // Python, so they appear in the last four lines, which are decoded and compared by value.
    std::string ours = LuaString(R"LUA(
      local lines = {}
      local function add(...) lines[#lines + 1] = hex(cmsgpack.pack(...)) end
      for _, v in ipairs({0, 1, 127, 128, 255, 256, 65535, 65536, 2^32 - 1, 2^32, 2^53, -1, -32, -33, -128, -129,
                          -32768, -32769, -2^31, -2^31 - 1, -2^53, 0.1, -1e300, 1/3}) do add(v) end
      for _, n in ipairs({0, 1, 31, 32, 255, 256, 65535, 65536}) do add(string.rep("z", n)) end
      add(true); add(false); add(nil)
      add({1, 2, {3, "x"}}); add({k = {1.5, 0.25}})
      add(cmsgpack.makelightuserdata(0x1234)); add(cmsgpack.makelightuserdata(2^40))
      return table.concat(lines, "\n")
    )LUA");
    // This local folder hides the fixture's member of the same name.
    jbtest::TempDir dir;
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("ours.txt"), ours));
    std::string out;
    ASSERT_EQ(jbtest::RunPythonCode(R"PY(
import msgpack, sys
lines = open(sys.argv[1]).read().split("\n")
values = [0, 1, 127, 128, 255, 256, 65535, 65536, 2**32 - 1, 2**32, 2**53, -1, -32, -33, -128, -129,
          -32768, -32769, -2**31, -2**31 - 1, -2**53, 0.1, -1e300, 1/3]
values += ["z" * n for n in (0, 1, 31, 32, 255, 256, 65535, 65536)]
values += [True, False, None]
for v, line in zip(values, lines):
    want = msgpack.packb(v, use_bin_type=True).hex()
    assert line == want, (v, line[:40], want[:40])
ext = lambda code, data: ("ext", code, int.from_bytes(data, "big"))
rest = [msgpack.unpackb(bytes.fromhex(l), ext_hook=ext, strict_map_key=False) for l in lines[len(values):]]
assert rest[0] == [1, 2, [3, "x"]], rest[0]
assert rest[1] == {"k": [1.5, 0.25]}, rest[1]
assert rest[2] == ("ext", 1, 0x1234), rest[2]
assert rest[3] == ("ext", 1, 2**40), rest[3]
# what Python writes, for the other direction
theirs = [{"a": [1, -2, 3.5, None, True], "b": "x" * 40}, [2**64 - 1, -2**63, 1e-300], "", [],
          msgpack.ExtType(1, (0x42).to_bytes(8, "big"))]
print("\n".join(msgpack.packb(v, use_bin_type=True, use_single_float=False).hex() for v in theirs))
)PY",
                                    {dir.file("ours.txt")}, &out),
              0)
        << out;
    // Python's output goes in as a global, with its length given, rather than being pasted into
    // the script text.
    lua_pushlstring(L, out.data(), out.size());
    lua_setglobal(L, "THEIRS");
    // Each line holds one packed value, and even "" and [] give a non-empty line, so splitting on
    // newlines loses none. 2**64 - 1 is expected as 2^64 because Lua numbers are doubles, and the
    // 8-byte extension of type 1 must come back as the light userdata 0x42.
    EXPECT_EQ(Lua(R"LUA(
      local lines = {}
      for l in THEIRS:gmatch("[^\n]+") do lines[#lines + 1] = cmsgpack.unpack(unhex(l)) end
      eq(lines[1].a[2], -2); eq(lines[1].a[3], 3.5); eq(lines[1].a[4], nil); eq(lines[1].a[5], true)
      eq(lines[1].b, string.rep("x", 40))
      eq(lines[2][1], 2^64); eq(lines[2][2], -2^63); eq(lines[2][3], 1e-300)
      eq(lines[3], ""); eq(next(lines[4]), nil)
      eq(lines[5], cmsgpack.makelightuserdata(0x42))
    )LUA"),
              "");
}

}  // namespace

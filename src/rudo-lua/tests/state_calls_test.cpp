// Pushing, tables, walks, copies, the "arg" table, error logging and the
// string codecs of the Lua state wrapper (codecs checked against Python).
#include <cstring>

#include "RudoLuaTestFixture.h"
#include "RudoTestThing.h"
#include "jb-math/JBColorVec.h"
#include "jb-math/JBQuad.h"
#include "jb-stream/JBDeflate.h"
#include "jb-stream/JBHexAdapter.h"

namespace {

// Takes the length from Lua, so zero bytes inside the string are kept. A value that has no text
// gives a marker, which keeps it distinct from an empty string. A number is converted in place on
// the stack, as lua_tolstring does.
std::string ToString(lua_State* L, int idx) {
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    return s ? std::string(s, n) : std::string("<not a string>");
}

}  // namespace

TEST_F(RudoLuaTest, ScalarPushes) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    state.Push(true);
    state.Push(-5);
    // Above the signed 32-bit range: taken as an int it would arrive as -294967296. The 65535 on
    // the next line would likewise become -1 as a signed short.
    state.Push(4000000000u);
    state.Push((unsigned short)65535);
    state.Push(1.5f);
    state.Push(0.25);
    // The largest 64-bit value, 2^64 - 1, has no exact double and rounds up to 2^64, which is why
    // the check below ends in 616 and not 615.
    state.Push(18446744073709551615ull);
    state.Push((const char*)nullptr);
    state.Push("text");
    // The explicit length carries the zero byte through; read as a C string this would end after
    // "a".
    state.Push("a\0b", 3);
    state.PushNil();
    // Stops the test on a mismatch, because every check below addresses its value by a fixed
    // position.
    ASSERT_EQ(lua_gettop(L), 11) << "each push is exactly one value";
    EXPECT_TRUE(lua_toboolean(L, 1));
    EXPECT_EQ(lua_tonumber(L, 2), -5);
    EXPECT_EQ(lua_tonumber(L, 3), 4000000000.0);
    EXPECT_EQ(lua_tonumber(L, 4), 65535);
    EXPECT_EQ(lua_tonumber(L, 5), 1.5);
    EXPECT_EQ(lua_tonumber(L, 6), 0.25);
    EXPECT_GT(lua_tonumber(L, 7), 0) << "the top bit set is taken as unsigned";
    EXPECT_EQ(lua_tonumber(L, 7), 18446744073709551616.0);
    EXPECT_TRUE(lua_isnil(L, 8)) << "a null string pushes nil";
    EXPECT_EQ(ToString(L, 9), "text");
    EXPECT_EQ(ToString(L, 10), std::string("a\0b", 3));
    EXPECT_TRUE(lua_isnil(L, 11));

    JBColorVec c;
    c.Set(0.1f, 0.2f, 0.3f, 0.4f);
    lua_settop(L, 0);
    // A compound value is spread over several stack slots, and Push returns how many. A float
    // widened to a double and narrowed again is unchanged, so the components can be compared
    // exactly.
    EXPECT_EQ(state.Push(c), 4);
    JBColorVec back = state.GetValue<JBColorVec>(1, 0, 0, 0, 0);
    EXPECT_EQ(back.mR, c.mR);
    EXPECT_EQ(back.mA, c.mA);
    JBQuad q;
    // Corner i is (i, 10 + i), pushed as x then y. Slots 3 and 4 therefore hold corner 1, that is
    // 1 and 11, and slot 8 holds the y of corner 3, which is 13.
    for (int i = 0; i < 4; ++i) q.mV[i] = {float(i), float(10 + i)};
    lua_settop(L, 0);
    EXPECT_EQ(state.Push(q), 8);
    EXPECT_EQ(lua_tonumber(L, 3), 1);
    EXPECT_EQ(lua_tonumber(L, 4), 11);
    JBQuad qb = state.GetValue<JBQuad>(1);
    EXPECT_EQ(qb.mV[3].y, 13);
    // Cuts off slots 7 and 8, the whole of corner 3, whose x would otherwise read 3.
    lua_settop(L, 6);
    JBQuad partial = state.GetValue<JBQuad>(1);
    EXPECT_EQ(partial.mV[3].x, 0) << "0 for a missing element";
}

TEST_F(RudoLuaTest, ObjectPushesAndTheUserdataTag) {
    RUDOLuaState state(L);
    RUDORegisterLuaClass<RudoTestThing>();
    lua_settop(L, 0);
    state.Push((RUDOLuaObject*)nullptr);
    EXPECT_TRUE(lua_isnil(L, 1));
    // Not deleted by the test: once pushed, the object is left to the collection of its userdata.
    auto* thing = new RudoTestThing;
    state.Push(static_cast<RUDOLuaObject*>(thing));
    ASSERT_EQ(lua_type(L, 2), LUA_TUSERDATA);
    EXPECT_EQ(state.GetUserDataObject(2), static_cast<RUDOLuaObject*>(thing));
    EXPECT_EQ(state.GetLuaObject<RudoTestThing>(2, true), thing);
    EXPECT_TRUE(state.IsRudoUserdata(2));

    // Foreign userdata are never read as objects: an io file, a bare block of
    // pointer size, a proxy whose metatable claims the marker.
    Eval("return io.stdout");
    // Has the size of an object userdata but unset contents, so size alone must not be enough to
    // read it as a pointer.
    lua_newuserdata(L, sizeof(void*));
    // newproxy (true) gives an empty userdata with a fresh metatable. A field that any script can
    // set there must not make it pass for an engine object.
    Eval("local u = newproxy(true); getmetatable(u).rudo = true; return u");
    BeginCapture();
    // Slots 3 to 5 are the io file, the bare block and the proxy, in the order pushed above.
    for (int i = 3; i <= 5; ++i) {
        EXPECT_EQ(state.GetUserDataObject(i), nullptr) << i;
        EXPECT_EQ(state.GetLuaObject<RudoTestThing>(i, true), nullptr) << i;
    }
    lua_pushnumber(L, 1);
    EXPECT_EQ(state.GetLuaObject<RudoTestThing>(6, true), nullptr);
    // Only six slots are in use, so index 9 names no value and must be handled like a wrong type.
    EXPECT_EQ(state.GetLuaObject<RudoTestThing>(9, true), nullptr) << "above the top";
    EXPECT_EQ(EndCapture(), "") << "no report for values that are not engine objects";

    // A stale userdata (its pointer cleared at detach) reads as null.
    // (A second tagged block for the same object, so the object's own userdata
    // still reaches it for its collection.)
    state.PushPtrUserData(static_cast<RUDOLuaObject*>(thing));
    EXPECT_EQ(state.GetUserDataObject(-1), static_cast<RUDOLuaObject*>(thing));
    // Copies the reference, not the block: both slots name one userdata, so clearing it through
    // one is seen through the other. Slot 2 is a separate block and keeps its pointer.
    lua_pushvalue(L, -1);
    state.ClearPtrUserData(-1);
    EXPECT_EQ(state.GetUserDataObject(-2), nullptr) << "the same userdata reads null";
    EXPECT_EQ(state.GetUserDataObject(2), static_cast<RUDOLuaObject*>(thing));
    lua_settop(L, 0);
}

TEST_F(RudoLuaTest, BadCastNamesTheObjectsClass) {
    RUDOLuaState state(L);
    RUDORegisterLuaClass<RudoOtherThing>();
    lua_settop(L, 0);
    auto* other = new RudoOtherThing;
    state.Push(static_cast<RUDOLuaObject*>(other));
    BeginCapture();
    EXPECT_EQ(state.GetLuaObject<RudoTestThing>(1, true), nullptr);
    std::string log = EndCapture();
    // The trace has a title and no frames, because no Lua function is running when the cast is
    // made from C++.
    EXPECT_EQ(log,
              std::string(64, '-') + "\nBad cast at position 1: unexpected 'RudoOtherThing'\n\nstack traceback:\n\n");
    BeginCapture();
    // With false as the last argument the failed cast is silent and is shown by the null result
    // alone.
    EXPECT_EQ(state.GetLuaObject<RudoTestThing>(-1, false), nullptr);
    EXPECT_EQ(EndCapture(), "");
    lua_settop(L, 0);
}

TEST_F(RudoLuaTest, FieldsAndSetField) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    lua_newtable(L);
    state.SetField(1, "n", 3);
    state.SetField(1, "s", "str");
    state.SetField(1, 7, true);
    // A negative index has to go on meaning the table even while the key and value are being
    // pushed on top of it.
    state.SetField(-1, "neg", 1.5);
    lua_pushnumber(L, 2);
    state.SetField(2, "ignored", 1);  // not a table: nothing happens
    // Only the table and the number are left: SetField leaves nothing behind, whether it stored a
    // value or ignored the call.
    ASSERT_EQ(lua_gettop(L), 2);
    state.PushField(1, "n");
    EXPECT_EQ(lua_tonumber(L, -1), 3);
    state.PushIndexedField(1, 7);
    EXPECT_TRUE(lua_toboolean(L, -1));
    EXPECT_TRUE(state.PushFieldIfType(1, "s", LUA_TSTRING));
    EXPECT_EQ(ToString(L, -1), "str");
    int top = lua_gettop(L);
    EXPECT_FALSE(state.PushFieldIfType(1, "s", LUA_TNUMBER));
    EXPECT_FALSE(state.PushIndexedFieldIfType(1, 7, LUA_TNUMBER));
    EXPECT_TRUE(state.PushIndexedFieldIfType(1, 7, LUA_TBOOLEAN));
    // Of the three calls since top was taken, only the one with the matching type pushed a value.
    // A caller must therefore pop only after a true result.
    EXPECT_EQ(lua_gettop(L), top + 1);
    state.PushField(1, "neg");
    EXPECT_EQ(lua_tonumber(L, -1), 1.5);
    state.PushField(2, "x");
    EXPECT_TRUE(lua_isnil(L, -1)) << "a number has no fields, and nothing is raised";
}

TEST_F(RudoLuaTest, TableWalk) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    lua_newtable(L);
    // Returns the table's absolute position, which stays valid while the walk keeps its own values
    // above it.
    int t = state.PushTableIterator(1);
    EXPECT_EQ(t, 1);
    EXPECT_FALSE(state.TableIteratorNext(t)) << "empty table";
    EXPECT_EQ(lua_gettop(L), 1) << "no trace of the walk";

    Eval("return { 10, 20 }");
    // Here -1 has to be turned into 2 at once, as the first value pushed by the walk would make -1
    // mean something else.
    int t2 = state.PushTableIterator(-1);
    std::vector<std::string> keys;
    double sum = 0;
    while (state.TableIteratorNext(t2)) {
        // lua_tostring turns the number 1 into the string "1" right in its slot. With a bare
        // lua_next that would upset the next step, which needs the original key; here only a copy
        // is changed.
        keys.push_back(lua_tostring(L, -2));  // converting the key copy in place
        sum += lua_tonumber(L, -1);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(sum, 30);
    // The loop body never pops. Each step clears the previous key and value, and the last one
    // removes everything, leaving the two tables.
    EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(RudoLuaTest, TableCopyIsShallowWithTheSameMetatable) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    Eval("MT = {}; INNER = {}; return setmetatable({ a = 1, [2] = 'b', inner = INNER }, MT)");
    state.PushTableCopy(1);
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_FALSE(lua_rawequal(L, 1, 2)) << "a distinct table";
    // lua_setglobal pops the top value, so the copy is named first and the original second.
    lua_setglobal(L, "COPY");
    lua_setglobal(L, "ORIG");
    ASSERT_EQ(Run("assert(COPY.a == 1 and COPY[2] == 'b')\n"
                  "assert(COPY.inner == INNER, 'values are not deep-copied')\n"
                  "assert(getmetatable(COPY) == MT)\n"
                  "local n = 0 for _ in pairs(COPY) do n = n + 1 end assert(n == 3)\n"),
              0);
    // The globals took both tables off the stack, so the number is slot 1 and the nil pushed for
    // it slot 2.
    lua_pushnumber(L, 4);
    state.PushTableCopy(-1);
    EXPECT_TRUE(lua_isnil(L, -1)) << "a number copies to nil";
    EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(RudoLuaTest, ArgTable) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    // Both sets the global arg, which the script below reads, and pushes the table. The host goes
    // to index -1 and the script to 0, so arg[1] onwards stays free.
    state.PushArgTable("prog", "main.lua", false);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_type(L, 1), LUA_TTABLE);
    ASSERT_EQ(Run("assert(arg[-1] == 'prog' and arg[0] == 'main.lua')\n"
                  "local n = 0 for _ in pairs(arg) do n = n + 1 end assert(n == 2)\n"),
              0);
    state.PushArgTable("p", nullptr, true);
    // Still the one table from the first call. The null script name is accepted as well.
    EXPECT_EQ(lua_gettop(L), 1) << "noPush leaves the stack alone";
}

TEST_F(RudoLuaTest, LogErrorsWritesTextAndAlwaysPops) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    BeginCapture();
    // Status 0 means no error: nothing is expected on the stack, and nothing is taken from it.
    EXPECT_FALSE(state.LogErrors(LOG_ERROR, nullptr, 0));
    lua_pushstring(L, "broken");
    EXPECT_TRUE(state.LogErrors(LOG_ERROR, nullptr, 2));
    lua_pushnumber(L, 42);
    EXPECT_TRUE(state.LogErrors(LOG_ERROR, nullptr, 2));
    // A table has no text, so it adds no line to the log, but it must still be popped.
    lua_newtable(L);
    EXPECT_TRUE(state.LogErrors(LOG_ERROR, nullptr, 2));
    EXPECT_EQ(EndCapture(), "-- broken\n-- 42\n");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(RudoLuaTest, CodecsAgreeWithPython) {
    JBTEST_REQUIRE_PYTHON("zlib base64 binascii");
    RUDOLuaState state(L);
    std::string data;
    // Produces zero bytes from the very first position on, so any step that treats the data as a C
    // string would cut it short.
    for (int i = 0; i < 3000; ++i) data.push_back((char)((i * 7 + i / 13) & 0xff));
    std::string path = dir.file("data.bin");
    jbtest::WriteFileBytes(path, std::vector<uint8_t>(data.begin(), data.end()));

    lua_settop(L, 0);
    lua_pushlstring(L, data.data(), data.size());
    ASSERT_TRUE(state.Base64Encode(1));
    ASSERT_TRUE(state.HexEncode(1));
    // The sizes follow zlib's convention: -15 gives a bare deflate stream, 15 adds the zlib header
    // and checksum. Each call pushes its result and leaves slot 1 alone, so the four results are
    // in slots 2 to 5.
    ASSERT_TRUE(state.Deflate(1, 9, -15));
    ASSERT_TRUE(state.Deflate(1, 6, 15));
    std::string b64 = ToString(L, 2), hex = ToString(L, 3), raw = ToString(L, 4), wrapped = ToString(L, 5);
    jbtest::WriteFileBytes(dir.file("raw.bin"), std::vector<uint8_t>(raw.begin(), raw.end()));
    jbtest::WriteFileBytes(dir.file("wrapped.bin"), std::vector<uint8_t>(wrapped.begin(), wrapped.end()));

    std::string out;
    // The compressed bytes are not compared, since two compressors may encode the same data
    // differently; Python unpacks ours instead. For the other direction it strips the 2-byte
    // header and 4-byte checksum from its own zlib output, which leaves a bare deflate stream.
    ASSERT_EQ(jbtest::RunPythonCode("import sys, base64, binascii, zlib\n"
                                    "d = open(sys.argv[1], 'rb').read()\n"
                                    "print(base64.b64encode(d).decode())\n"
                                    "print(binascii.hexlify(d).decode())\n"
                                    "print(zlib.decompress(open(sys.argv[2], 'rb').read(), -15) == d)\n"
                                    "print(zlib.decompress(open(sys.argv[3], 'rb').read()) == d)\n"
                                    "open(sys.argv[4], 'wb').write(zlib.compress(d, 9)[2:-4])\n",
                                    {path, dir.file("raw.bin"), dir.file("wrapped.bin"), dir.file("py_raw.bin")}, &out),
              0);
    EXPECT_EQ(out, b64 + "\n" + hex + "\nTrue\nTrue\n");

    // Decoding gives the bytes back, Python's raw deflate included.
    lua_settop(L, 0);
    lua_pushlstring(L, b64.data(), b64.size());
    lua_pushlstring(L, hex.data(), hex.size());
    std::vector<uint8_t> pyRaw = jbtest::ReadFileBytes(dir.file("py_raw.bin"));
    lua_pushlstring(L, (const char*)pyRaw.data(), pyRaw.size());
    lua_pushlstring(L, wrapped.data(), wrapped.size());
    // The inputs fill slots 1 to 4, so the decoded results land in 5 to 8 in the order of these
    // calls.
    ASSERT_TRUE(state.Base64Decode(1));
    ASSERT_TRUE(state.HexDecode(2));
    ASSERT_TRUE(state.Inflate(3, -15));
    ASSERT_TRUE(state.Inflate(4, 15));
    EXPECT_EQ(ToString(L, 5), data);
    EXPECT_EQ(ToString(L, 6), data);
    EXPECT_EQ(ToString(L, 7), data);
    EXPECT_EQ(ToString(L, 8), data);
}

TEST_F(RudoLuaTest, CodecEdgeCases) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    lua_pushstring(L, "abc");
    ASSERT_TRUE(state.Base64Encode(1));
    EXPECT_EQ(ToString(L, -1), "YWJj");
    ASSERT_TRUE(state.HexEncode(1));
    EXPECT_EQ(ToString(L, -1), "616263");
    lua_settop(L, 0);
    lua_pushnumber(L, 5);
    // Lua would readily convert 5 to "5", but the codecs check the type first and refuse it
    // without touching the stack.
    EXPECT_FALSE(state.Base64Decode(1)) << "a number is not a string";
    EXPECT_FALSE(state.HexEncode(1));
    EXPECT_EQ(lua_gettop(L), 1) << "nothing pushed";
    lua_pushstring(L, "");
    // A real deflate stream is never empty, not even for empty input. Inflating must accept the
    // empty string in turn, or this case would not survive a round trip.
    ASSERT_TRUE(state.Deflate(2, 9, -15));
    EXPECT_EQ(ToString(L, -1), "") << "an empty string stays empty without the compressor";
    ASSERT_TRUE(state.Inflate(2, -15));
    EXPECT_EQ(ToString(L, -1), "");
}

// The generic forms take any adapter: here a hex reader and a deflate
// writer chained by hand with a raw inflate back.
TEST_F(RudoLuaTest, ReadThroughAndWriteThroughTakeAnyAdapter) {
    RUDOLuaState state(L);
    // Hex for three bytes: 68 is h, 69 is i and 0a is the newline.
    lua_pushliteral(L, "68690a");
    JBHexAdapter hex;
    ASSERT_TRUE(state.ReadThrough(-1, hex));
    EXPECT_STREQ(lua_tostring(L, -1), "hi\n");
    JBDeflateWriter deflate;
    // The reader below must be given the same setting, because a bare stream has no header to tell
    // it the format.
    deflate.SetWindowBits(-15);
    // Each successful call pushes its result, so -1 is the output of the previous step and the
    // calls form a chain.
    ASSERT_TRUE(state.WriteThrough(-1, deflate));
    JBDeflateReader inflate;
    inflate.SetWindowBits(-15);
    ASSERT_TRUE(state.ReadThrough(-1, inflate));
    EXPECT_STREQ(lua_tostring(L, -1), "hi\n");
    lua_pushnumber(L, 5);
    EXPECT_FALSE(state.ReadThrough(-1, hex)) << "a number is no string";
    lua_settop(L, 0);
}

// Argument checks, tests and typed reads of the Lua state wrapper.
#include <cmath>
#include <cstring>

#include "RudoLuaTestFixture.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBColorVec.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine2D.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBQuaternion.h"

namespace {

// Pushes one value described by a letter: n nil, b true, 1 number, s string,
// t table, f function, u full userdata, l light userdata, c thread.
void PushKind(lua_State* L, char kind) {
    // The light userdata needs an address that is still valid after PushKind has returned, which
    // the static storage gives; each 'l' pushes the same address.
    static int dummy;
    switch (kind) {
        case 'n': lua_pushnil(L); break;
        case 'b': lua_pushboolean(L, 1); break;
        case '1': lua_pushnumber(L, 1); break;
        case 's': lua_pushstring(L, "x"); break;
        case 't': lua_newtable(L); break;
        case 'f': lua_pushcfunction(L, [](lua_State*) { return 0; }); break;
        case 'u': lua_newuserdata(L, 4); break;
        case 'l': lua_pushlightuserdata(L, &dummy); break;
        case 'c': lua_newthread(L); break;
    }
}

}  // namespace

// Each case builds its own stack, runs the check once verbosely and once silently, and compares
// the verdict, the whole captured text and the stack height. The two runs must agree, so the
// verbose flag may change only what is written.
TEST_F(RudoLuaTest, CheckParamsTableOfCases) {
    struct Case {
        const char* stack;  // kinds pushed from index 1
        // One letter for each position counted from index 1; the string may be longer than the
        // stack, and the extra letters then meet absent positions.
        const char* letters;
        bool pass;
        const char* report;  // expected message, or "" for none
    };
    // What the cases fix about the special letters: '-' passes for nil and for an absent position,
    // '*' passes for whatever is there, and '@' passes for a string but fails for nil or an absent
    // position without a report. So "b1" against "*N" skips the boolean and matches N with the
    // number at position 2. An absent position is reported as 'nil', as in "1s" against "**T",
    // where position 3 lies above the top.
    const Case cases[] = {
        {"u", "UN", false, "Param type mismatch at position 2: expected a 'number' but got a 'nil'\n"},
        {"u1", "UN", true, ""},
        {"", "", true, ""},
        {"1", "-", false, "Param type mismatch at position 1: expected a 'nil' but got a 'number'\n"},
        {"n", "-", true, ""},
        {"", "-", true, ""},
        {"n", "@", false, ""},
        {"", "@", false, ""},
        {"s", "@", true, ""},
        {"s", "N", false, "Param type mismatch at position 1: expected a 'number' but got a 'string'\n"},
        {"1", "S", false, "Param type mismatch at position 1: expected a 'string' but got a 'number'\n"},
        {"l", "U", false, "Param type mismatch at position 1: expected a 'userdata' but got a 'lightuserdata'\n"},
        {"u", "L", false, "Param type mismatch at position 1: expected a 'lightuserdata' but got a 'userdata'\n"},
        {"bcftsu", "BCFTSU", true, ""},
        {"b1", "*N", true, ""},
        {"1s", "**T", false, "Param type mismatch at position 3: expected a 'table' but got a 'nil'\n"},
        {"u1tc", "UNTF", false, "Param type mismatch at position 4: expected a 'function' but got a 'thread'\n"},
    };
    // The wrapper works on the same stack as L, so values pushed through the raw API below are
    // what the check sees.
    RUDOLuaState state(L);
    for (const Case& c : cases) {
        // The stack is emptied so that the first kind pushed lands at index 1, the position the
        // expected messages count from.
        lua_settop(L, 0);
        for (const char* k = c.stack; *k; ++k) PushKind(L, *k);
        BeginCapture();
        EXPECT_EQ(state.CheckParams(1, c.letters, true), c.pass) << c.stack << " / " << c.letters;
        std::string log = EndCapture();
        if (*c.report) {
            // Framed report: dashes, message, blank line, trace, newline.
            std::string expected = std::string(64, '-') + "\n" + c.report + "\nstack traceback:\n\n";
            // The traceback has a heading but no frames, because the check is called from C++
            // while no Lua function is running.
            EXPECT_EQ(log, expected) << c.stack << " / " << c.letters;
        } else {
            // Failing cases come here too: a refused '@' must stay silent even in the verbose run.
            EXPECT_EQ(log, "") << c.stack << " / " << c.letters;
        }
        // Not verbose: same verdict, nothing written.
        BeginCapture();
        EXPECT_EQ(state.CheckParams(1, c.letters, false), c.pass);
        EXPECT_EQ(EndCapture(), "");
        // PushKind pushes one value for each letter, so the length of the string is the height
        // both calls have to leave behind.
        EXPECT_EQ(lua_gettop(L), (int)strlen(c.stack)) << "the check changed the stack";
    }
}

// The stack holds "a", 1, 2 at -3, -2, -1. Letters run upward from the start index, so "NN" from
// -2 meets the two numbers, while from -3 its first N meets the string and fails.
TEST_F(RudoLuaTest, CheckParamsFromNegativeIndexChecksTopValues) {
    RUDOLuaState state(L);
    lua_pushstring(L, "a");
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    EXPECT_TRUE(state.CheckParams(-2, "NN", false));
    EXPECT_FALSE(state.CheckParams(-3, "NN", false));
    EXPECT_TRUE(state.CheckParams(-3, "SNN", false));
    // A start deeper than the stack reads the missing positions as nil.
    EXPECT_FALSE(state.CheckParams(-5, "N", false));
    // With three values, -5 and -4 are absent and match the two dashes; S, N and N then meet "a",
    // 1 and 2 at -3 to -1.
    EXPECT_TRUE(state.CheckParams(-5, "--SNN", false));
    // The 7 and 8 are marks: index -4 lies below the lowest value, so the read must return 0 and
    // leave the buffer as it was, rather than go on to the values from -3 upward.
    float v[2] = {7, 8};
    EXPECT_EQ(state.ReadFloats(-4, v, 2), 0);
    EXPECT_EQ(v[0], 7);
    // Positions -6, -5 and -4 are all absent, so the default 0.5 is tested three times against 0
    // to 1.
    EXPECT_TRUE(state.AreAllInRange(-6, 3, 0, 1, 0.5));
}

TEST_F(RudoLuaTest, TypeNamesAndTests) {
    RUDOLuaState state(L);
    const char* names[] = {"none",   "nil",   "boolean",  "lightuserdata", "number",
                           "string", "table", "function", "userdata",      "thread"};
    // Lua's type codes start at -1 for "none", hence the shift by one: code 4 picks names[5],
    // "string".
    for (int t = -1; t <= 8; ++t) EXPECT_STREQ(RUDOLuaState::GetLuaTypeName(t), names[t + 1]);
    // 9 and -2 are the nearest codes outside the table on either side; both must give a name
    // instead of reading past the ends.
    EXPECT_STREQ(RUDOLuaState::GetLuaTypeName(9), "unknown");
    EXPECT_STREQ(RUDOLuaState::GetLuaTypeName(-2), "unknown");

    lua_settop(L, 0);
    lua_pushnil(L);         // 1
    lua_pushboolean(L, 0);  // 2
    lua_pushnumber(L, 0);   // 3
    EXPECT_TRUE(state.IsNil(1));
    EXPECT_FALSE(state.IsNil(4)) << "an absent index is not nil";
    EXPECT_TRUE(state.IsNilOrNone(4));
    EXPECT_TRUE(state.IsTrue(4)) << "an absent index counts as true";
    // An explicit nil is false while the absent index 4 is true, so a caller can tell a left-out
    // argument from one passed as nil.
    EXPECT_FALSE(state.IsTrue(1));
    EXPECT_FALSE(state.IsTrue(2));
    EXPECT_TRUE(state.IsTrue(3)) << "the number 0 is true";
    // With three values -1 becomes 3; a positive index and 0 come back unchanged.
    EXPECT_EQ(state.AbsIndex(-1), 3);
    EXPECT_EQ(state.AbsIndex(2), 2);
    EXPECT_EQ(state.AbsIndex(0), 0);
    // Counts the positions from 2 up to the top, both included: 3 - 2 + 1 = 2.
    EXPECT_EQ(state.CountFrom(2), 2);
    EXPECT_EQ(lua_gettop(L), 3);
}

// Eval leaves its result on the stack, which gives the layout the checks rely on: 1 a table with
// the field a, 2 an empty table, 3 a number, 4 a bare userdata, 5 and 6 userdata with metatables.
TEST_F(RudoLuaTest, HasFieldHasKeysAndRudoMarker) {
    RUDOLuaState state(L);
    Eval("return { a = 1 }");
    Eval("return {}");
    lua_pushnumber(L, 5);
    lua_newuserdata(L, 8);  // foreign userdata without metatable
    // newproxy(true) creates a userdata with a fresh metatable of its own, so the marker can be
    // set here without any engine object.
    Eval("local u = newproxy(true); getmetatable(u).rudo = true; return u");
    Eval("local u = newproxy(true); getmetatable(u).other = true; return u");
    EXPECT_TRUE(state.HasField(1, "a"));
    EXPECT_FALSE(state.HasField(1, "b"));
    EXPECT_FALSE(state.HasField(3, "a")) << "a number has no fields and must not raise";
    EXPECT_FALSE(state.HasField(4, "a")) << "a bare userdata has no fields and must not raise";
    EXPECT_TRUE(state.HasKeys(1));
    EXPECT_FALSE(state.HasKeys(2));
    EXPECT_FALSE(state.HasKeys(3));
    EXPECT_FALSE(state.IsRudoUserdata(1));
    EXPECT_FALSE(state.IsRudoUserdata(4));
    EXPECT_TRUE(state.IsRudoUserdata(5));
    // Having a metatable is not enough: index 6 has one without the field "rudo" and is refused.
    EXPECT_FALSE(state.IsRudoUserdata(6));
    EXPECT_EQ(lua_gettop(L), 6);
}

TEST_F(RudoLuaTest, AreAllInRange) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    lua_pushnumber(L, 0);
    lua_pushnumber(L, 0.5);
    // Lua's own conversion would read this as 9, outside 0 to 1; the pass with default 0.25 below
    // shows that the string is not converted.
    lua_pushstring(L, "9");  // not a number: the default is used
    lua_pushnumber(L, NAN);
    EXPECT_TRUE(state.AreAllInRange(1, 2, 0, 1, 0));
    EXPECT_TRUE(state.AreAllInRange(1, 3, 0, 1, 0.25));
    // The default is tested like a value read from the stack: 0 and 0.5 fit, but 5 stands in for
    // the string and fails the range.
    EXPECT_FALSE(state.AreAllInRange(1, 3, 0, 1, 5));
    // NaN compares false with both bounds, so this verdict holds only while the test asks whether
    // a value is outside the range, not whether it is inside.
    EXPECT_TRUE(state.AreAllInRange(4, 1, 0, 1, 0)) << "NaN counts as in range";
    // Index 1 holds 0, which is outside 5 to 6, so the pass shows that nothing is read for a count
    // of 0.
    EXPECT_TRUE(state.AreAllInRange(1, 0, 5, 6, 0)) << "count 0";
    EXPECT_TRUE(state.AreAllEqual(1, 1, 0, 7));
    // Position 1 equals 0 but position 2 is 0.5. The default 7 plays no part, since both are
    // numbers.
    EXPECT_FALSE(state.AreAllEqual(1, 2, 0, 7));
}

TEST_F(RudoLuaTest, ScalarReadsTakeOnlyTheirOwnType) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    lua_pushstring(L, "12");                    // 1
    lua_pushnumber(L, 0);                       // 2
    lua_pushboolean(L, 1);                      // 3
    lua_pushnumber(L, -3.75);                   // 4
    lua_pushnumber(L, 4294967295.0);            // 5: 2^32 - 1
    lua_pushnumber(L, 2147483648.0);            // 6: 2^31
    // This is 2^64 - 2048, the largest double below 2^64.
    lua_pushnumber(L, 18446744073709549568.0);  // 7: just below 2^64
    lua_pushnumber(L, 300);                     // 8
    // lua_tonumber would turn the string into 12; getting 7 back shows that the type is tested
    // before converting.
    EXPECT_EQ(state.GetValue<int>(1, 7), 7) << "numbers are never read from strings";
    EXPECT_STREQ(state.GetValue<const char*>(2, "d"), "d") << "strings are never read from numbers";
    EXPECT_EQ(state.GetValue<bool>(2, true), true) << "booleans never from numbers";
    // Under Lua's truth rules the string would count as true, so the false can only be the
    // default.
    EXPECT_EQ(state.GetValue<bool>(1, false), false) << "booleans never from strings";
    EXPECT_EQ(state.GetValue<bool>(3, false), true);
    EXPECT_STREQ(state.GetValue<const char*>(1, nullptr), "12");
    EXPECT_EQ(state.GetValue<int>(4, 0), -3) << "truncated toward zero";
    EXPECT_EQ(state.GetValue<int>(9, 11), 11) << "absent index";
    // 2^32 - 1 and 2^31 do not fit a 32-bit int, so these two reads would break if the conversion
    // went through one.
    EXPECT_EQ(state.GetValue<unsigned int>(5, 0), 4294967295u);
    EXPECT_EQ(state.GetValue<unsigned int>(6, 0), 2147483648u);
    EXPECT_EQ(state.GetValue<unsigned long long>(7, 0), 18446744073709549568ull);
    // 300 - 256 = 44: the higher bits are dropped and the value is not clamped to 255. In the same
    // way 4294967295 gives 65535 as an unsigned short.
    EXPECT_EQ(state.GetValue<unsigned char>(8, 0), 44) << "reduced to the type's width";
    EXPECT_EQ(state.GetValue<signed char>(8, 0), 44);
    EXPECT_EQ(state.GetValue<short>(4, 0), -3);
    EXPECT_EQ(state.GetValue<unsigned short>(5, 0), 65535);
    EXPECT_FLOAT_EQ(state.GetValue<float>(4, 0), -3.75f);
    EXPECT_DOUBLE_EQ(state.GetValue<double>(1, 2.5), 2.5);
    // Values no integer can hold do not crash and give a defined result.
    lua_pushnumber(L, INFINITY);
    lua_pushnumber(L, NAN);
    lua_pushnumber(L, 1e300);
    // Index 9, absent in the earlier read, now holds infinity. It is a number, so the default 5 is
    // not used and the result is 0; NaN at index 10 behaves alike.
    EXPECT_EQ(state.GetValue<int>(9, 5), 0);
    EXPECT_EQ(state.GetValue<int>(10, 5), 0);
    (void)state.GetValue<int>(11, 5);
    EXPECT_EQ(lua_gettop(L), 11);
}

TEST_F(RudoLuaTest, StructuredReadsElementByElement) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    lua_pushnumber(L, 5);
    lua_pushstring(L, "x");
    lua_pushnumber(L, 7);
    JBMetaVec3D<float> d3 = {1, 2, 3};
    JBMetaVec3D<float> v3 = state.GetValue<JBMetaVec3D<float>>(1, d3);
    EXPECT_EQ(v3.x, 5);
    EXPECT_EQ(v3.y, 2) << "a non-number keeps the default's element";
    EXPECT_EQ(v3.z, 7);
    JBMetaVec2D<float> d2 = {8, 9};
    // The read starts at the top value: x takes the 7 at index 3, and index 4 is absent, so y
    // keeps the default's 9.
    JBMetaVec2D<float> v2 = state.GetValue<JBMetaVec2D<float>>(3, d2);
    EXPECT_EQ(v2.x, 7);
    EXPECT_EQ(v2.y, 9);
    // One default serves all three elements: index 2 is a string and gives 4, index 3 gives 7, and
    // index 4 is absent and gives 4.
    JBMetaVec3D<float> g = state.GetVec3D(2, 4);
    EXPECT_EQ(g.x, 4);
    EXPECT_EQ(g.y, 7);
    EXPECT_EQ(g.z, 4);

    // The trailing arguments are the default's four channels, each used on its own where the stack
    // has no number. The red value 5 also shows that channels are not clamped to 1.
    JBColorVec c = state.GetValue<JBColorVec>(1, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(c.mR, 5);
    EXPECT_FLOAT_EQ(c.mG, 0.2f);
    EXPECT_FLOAT_EQ(c.mB, 7);
    EXPECT_FLOAT_EQ(c.mA, 0.4f);

    lua_settop(L, 0);
    // Quaternion in Lua order x y z w.
    for (int i = 1; i <= 4; ++i) lua_pushnumber(L, i);
    JBQuaternion q0;
    q0.W() = 1;
    q0.X() = q0.Y() = q0.Z() = 0;
    // All four expected values differ from the default's, so an element left unread, or w taken
    // first, would show.
    JBQuaternion q = state.GetValue<JBQuaternion>(1, q0);
    EXPECT_EQ(q.X(), 1);
    EXPECT_EQ(q.Y(), 2);
    EXPECT_EQ(q.Z(), 3);
    EXPECT_EQ(q.W(), 4);
}

TEST_F(RudoLuaTest, RectangleReadsFromFourTwoOrOneNumbers) {
    RUDOLuaState state(L);
    JBMetaRect<float> def;
    def.Init(1, 2, 3, 4);  // Lua order: xMin yMin xMax yMax
    // With the default 1, 2, 3, 4 a single number is a size for both axes: 10 gives xMax 1 + 10 =
    // 11 and yMax 2 + 10 = 12. Two numbers are width and height from the default's minimum corner:
    // 5, 6 gives 6 and 8. Three count as two, with the third ignored, and no number at all gives
    // the default unchanged.
    struct Case {
        const char* values;
        float xMin, yMin, xMax, yMax;
    } cases[] = {
        {"return 10", 1, 2, 11, 12},    {"return 5, 6", 1, 2, 6, 8}, {"return 5, 6, 7, 8", 5, 6, 7, 8},
        {"return 5, 6, 7", 1, 2, 6, 8}, {"return 'a'", 1, 2, 3, 4},
    };
    for (const Case& c : cases) {
        lua_settop(L, 0);
        ASSERT_EQ(luaL_loadstring(L, c.values), 0);
        // LUA_MULTRET keeps all the values the chunk returns, so they sit from index 1 up and
        // their number decides how the rectangle is read.
        ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
        JBMetaRect<float> r = state.GetValue<JBMetaRect<float>>(1, def);
        EXPECT_EQ(r.xMin, c.xMin) << c.values;
        EXPECT_EQ(r.yMin, c.yMin) << c.values;
        EXPECT_EQ(r.xMax, c.xMax) << c.values;
        EXPECT_EQ(r.yMax, c.yMax) << c.values;
        // A pushed rectangle comes out in the same Lua order.
        int top = lua_gettop(L);
        // The cases leave between one and four values below, so the pushed numbers are looked up
        // relative to the height saved before.
        EXPECT_EQ(state.Push(r), 4);
        EXPECT_EQ(lua_tonumber(L, top + 1), c.xMin);
        EXPECT_EQ(lua_tonumber(L, top + 2), c.yMin);
        EXPECT_EQ(lua_tonumber(L, top + 3), c.xMax);
        EXPECT_EQ(lua_tonumber(L, top + 4), c.yMax);
    }
}

TEST_F(RudoLuaTest, BoxNeedsAllSixNumbers) {
    RUDOLuaState state(L);
    JBBox def;
    def.mMin = {-1, -1, -1};
    def.mMax = {1, 1, 1};
    lua_settop(L, 0);
    for (int i = 1; i <= 6; ++i) lua_pushnumber(L, i);
    JBBox b = state.GetValue<JBBox>(1, def);
    EXPECT_EQ(b.mMin.x, 1);
    EXPECT_EQ(b.mMin.z, 3);
    EXPECT_EQ(b.mMax.x, 4);
    EXPECT_EQ(b.mMax.z, 6);
    EXPECT_EQ(state.Push(b), 6);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(lua_tonumber(L, 6 + i), i);

    lua_settop(L, 0);
    for (int i = 1; i <= 5; ++i) lua_pushnumber(L, i);
    // The typed read itself reports the missing number, so its output has to be captured.
    BeginCapture();
    JBBox p = state.GetValue<JBBox>(1, def);
    std::string log = EndCapture();
    EXPECT_EQ(p.mMin.x, -1) << "a partial box gives the whole default";
    EXPECT_EQ(p.mMax.z, 1);
    EXPECT_NE(log.find("Param type mismatch at position 6: expected a 'number' but got a 'nil'"), std::string::npos)
        << log;
    // GetBox fills in element by element where GetValue gives up the whole box: the same five
    // numbers give the minimum 1, 2, 3 and the maximum 4, 5, 0.
    JBBox z = state.GetBox(1);
    EXPECT_EQ(z.mMin.x, 1);
    EXPECT_EQ(z.mMax.y, 5);
    EXPECT_EQ(z.mMax.z, 0) << "GetBox: 0 for a missing element";
}

TEST_F(RudoLuaTest, AffinesAndMatricesAreRowByRow) {
    RUDOLuaState state(L);
    lua_settop(L, 0);
    for (int i = 1; i <= 6; ++i) lua_pushnumber(L, i);
    JBMetaAffine2D<float> id2;
    id2.Ident();
    JBMetaAffine2D<float> a = state.GetValue<JBMetaAffine2D<float>>(1, id2);
    // Rows (m00 m01 m02) = (1 2 3), (m10 m11 m12) = (4 5 6); stored column by column.
    const float want2[6] = {1, 4, 2, 5, 3, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.m[i], want2[i]) << i;
    // x' = m00*x + m01*y + m02 for (1, 1): 1 + 2 + 3.
    float x = 1, y = 1;
    EXPECT_EQ(a.m[0] * x + a.m[2] * y + a.m[4], 6);

    // Six numbers are a 2D affine set into a 4x4 matrix: the 2x2 part goes to the upper left, the
    // translation 3 and 6 moves to the last column, and the z row and column stay those of the
    // identity.
    JBMatrix4x4 m = state.GetMatrix(1, 6);
    const float rows[4][4] = {{1, 2, 0, 3}, {4, 5, 0, 6}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.At(r, c), rows[r][c]) << r << "," << c;
    // 7 is not a count that describes a matrix, so the identity comes back although six numbers
    // are on the stack.
    JBMatrix4x4 i7 = state.GetMatrix(1, 7);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(i7.At(r, c), r == c ? 1.0f : 0.0f);

    lua_settop(L, 0);
    for (int i = 1; i <= 12; ++i) lua_pushnumber(L, i);
    JBMetaAffine3D<float> id3;
    id3.Ident();
    JBMetaAffine3D<float> a3 = state.GetValue<JBMetaAffine3D<float>>(1, id3);
    // Three rows of four make element (r, c) the number 4r + c + 1: (0, 3) is 4 and (2, 0) is 8 +
    // 1 = 9.
    EXPECT_EQ(a3.At(0, 3), 4) << "first row's translation";
    EXPECT_EQ(a3.At(2, 0), 9);
    EXPECT_EQ(state.Push(a3), 12);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(lua_tonumber(L, 12 + i), i) << "round trip keeps the Lua order";
    // Twelve numbers fill the upper three rows; the last row is completed as 0 0 0 1.
    JBMatrix4x4 m12 = state.GetMatrix(1, 12);
    EXPECT_EQ(m12.At(1, 2), 7);
    EXPECT_EQ(m12.At(3, 3), 1);
    EXPECT_EQ(m12.At(3, 0), 0);

    lua_settop(L, 0);
    for (int i = 1; i <= 16; ++i) lua_pushnumber(L, i);
    JBMatrix4x4 m16 = state.GetMatrix(1, 16);
    EXPECT_EQ(m16.At(0, 1), 2);
    EXPECT_EQ(m16.At(3, 0), 13);
    EXPECT_EQ(state.Push(m16), 16);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(lua_tonumber(L, 16 + i), i);
}

TEST_F(RudoLuaTest, ScopedStateRestoresTop) {
    lua_settop(L, 0);
    lua_pushnumber(L, 1);
    {
        RUDOScopedLuaState scoped(L);
        lua_pushnumber(L, 2);
        lua_pushnumber(L, 3);
        lua_pushnumber(L, 4);
        // Counted from the height at construction: 4 - 1 = 3. The destructor at the end of the
        // block then drops these three.
        EXPECT_EQ(scoped.CountPushed(), 3);
    }
    EXPECT_EQ(lua_gettop(L), 1);
    {
        RUDOScopedLuaState scoped(L);
        lua_settop(L, 0);  // popping below the remembered top is put back too
    }
    EXPECT_EQ(lua_gettop(L), 1);
}

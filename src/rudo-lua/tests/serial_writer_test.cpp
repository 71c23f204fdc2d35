// The save writer: the script format line by line, strings, numbers and
// keys, unsupported values, and the script faces' call forms.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "serial_sample.h"

namespace {

// Seven numbers, as a transform saves them.
class RudoSaveTransform : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RudoSaveTransform)
    RudoSaveTransform() { JB_RTTI_INIT(RUDOLuaObject); }
    // Fills the table already on top of the stack. SetField leaves the stack as it found it, so -1
    // still names that table on the next pass. The dots in the key names are deliberate input:
    // such keys can't be written as table.name, so they force the bracketed form in the script.
    void SerializeOut(RUDOLuaState& state, RUDOSerializer&) override {
        const char* keys[] = {"mLoc.mX", "mLoc.mY", "mLoc.mZ", "mScl.mX", "mScl.mY", "mScl.mZ", "mRot.mZ"};
        // Indexes 3 to 5 are the three mScl keys and get 1; the mLoc keys (0 to 2) and mRot.mZ (6)
        // get 0.
        for (int i = 0; i < 7; ++i) state.SetField(-1, keys[i], (i >= 3 && i < 6) ? 1.0 : 0.0);
    }
};

// Blank lines inside the text are kept as empty strings, while the newline ending the last line
// adds no extra entry. Entry i is therefore line i + 1 of the script, which the index arithmetic
// in the next test relies on.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

RUDO_LUA_FACE(RudoSaveTransform) {}

TEST_F(SerialTest, TheWorkedExampleLineByLine) {
    // Must come before the script runs, since the chunk looks the class up as a global to call
    // extend on it.
    RUDORegisterLuaClass<RudoSaveTransform>();
    // The order of string keys in a Lua table is not specified, so the chunk also records the
    // order in which pairs walks A. A is not changed between the save and that walk, so both meet
    // n and t in the same order.
    ASSERT_EQ(Run("RudoSaveTransform.extend('RUDOTransform')\n"
                  "A = { n = 1, t = RUDOTransform.new () }\n"
                  "script = RUDOSerializer.serializeToString (A)\n"
                  "order = {} for k in pairs (A) do order [#order + 1] = k end"),
              0);
    std::vector<std::string> got = Lines(String("return script"));
    // Has to stop the test on a mismatch: the code below indexes up to entry 40 and takes
    // iterators up to 21, which would run past the end of a shorter script.
    ASSERT_EQ(got.size(), 41u) << String("return script");
    std::string first = String("return order [1]");
    // Written for a walk that meets n first and swapped if it met t first. The ids are the same
    // either way, because n is a plain number and takes none: the root is 1, the object 2 and the
    // object's saved table 3.
    std::vector<std::string> pairLines = {"\ttable.n = 1", "\ttable.t = objects [ 0x02 ]"};
    if (first == "t") std::swap(pairLines[0], pairLines[1]);
    std::vector<std::string> expected = {
        "--RUDO",
        "local deserializer = ... or RUDODeserializer.new ()",
        "local base64 = RUDODeserializer.base64Decode",
        "",
        "local function init ( objects )",
        "",
        "\t--Initializing Tables",
        "\tlocal table",
        "",
        "\ttable = objects [ 0x01 ]",
        pairLines[0],
        pairLines[1],
        "",
        "\ttable = objects [ 0x03 ]",
        "",
        "",
        "",
        "",
        "",
        "",
        "",  // 15-21: the init table's pairs, in walk order
        "",
        "\tdeserializer:initObject ( objects [ 0x02 ], 'RUDOTransform', nil, nil, objects [ 0x03 ]) --RUDOTransform",
        "end",
        "",
        "--Declaring Objects",
        "local objects = {",
        "",
        "\t--Declaring Tables",
        "\t[ 0x01 ] = {},",
        "\t[ 0x03 ] = {},",
        "",
        "\t--Declaring Instances",
        "\t[ 0x02 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOTransform' ), 0x02 ),",
        "",
        "}",
        "",
        "init ( objects )",
        "",
        "--Returning Root",
        "return objects [ 0x01 ]",
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        if (i >= 14 && i <= 20) continue;
        EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
    }
    // The range is half open: entries 14 to 20, seven lines for the seven saved fields. Sorting
    // both sides removes the walk order from the comparison.
    std::vector<std::string> init(got.begin() + 14, got.begin() + 21);
    std::sort(init.begin(), init.end());
    // Has to stay in byte order to match the sorted lines: mLoc, then mRot, then mScl, not the
    // order in which SerializeOut sets them.
    std::vector<std::string> initExpected = {
        "\ttable [ 'mLoc.mX' ] = 0", "\ttable [ 'mLoc.mY' ] = 0", "\ttable [ 'mLoc.mZ' ] = 0",
        "\ttable [ 'mRot.mZ' ] = 0", "\ttable [ 'mScl.mX' ] = 1", "\ttable [ 'mScl.mY' ] = 1",
        "\ttable [ 'mScl.mZ' ] = 1",
    };
    EXPECT_EQ(init, initExpected);
    // The script is plain Lua: run as it is, it rebuilds the graph.
    EXPECT_TRUE(
        Bool("local B = loadstring (script) () "
             "return B.n == 1 and B.t:getClassName () == 'RUDOTransform' and B.t ~= A.t"));
}

TEST_F(SerialTest, EmptyTableAndNonGraphRoots) {
    // An empty root still gets an id, a declaration and its own "table =" line, just with no pairs
    // after it. With no object in the graph, the "Declaring Instances" section is left out
    // altogether.
    std::string script = String("return RUDOSerializer.serializeToString ({})");
    EXPECT_EQ(script,
              "--RUDO\nlocal deserializer = ... or RUDODeserializer.new ()\n"
              "local base64 = RUDODeserializer.base64Decode\n\nlocal function init ( objects )\n\n"
              "\t--Initializing Tables\n\tlocal table\n\n\ttable = objects [ 0x01 ]\n\nend\n\n"
              "--Declaring Objects\nlocal objects = {\n\n\t--Declaring Tables\n\t[ 0x01 ] = {},\n\n}\n\n"
              "init ( objects )\n\n--Returning Root\nreturn objects [ 0x01 ]\n");
    // select ('#', ...) counts results, so 0 means the call returned nothing at all; a returned
    // nil would count as 1. A number, a string and a missing argument are all refused this way.
    EXPECT_EQ(Number("return select ('#', RUDOSerializer.serializeToString (5))"), 0);
    EXPECT_EQ(Number("return select ('#', RUDOSerializer.serializeToString ('x'))"), 0);
    EXPECT_EQ(Number("return select ('#', RUDOSerializer.serializeToString ())"), 0);
}

// Quotes and backslashes are escaped in place. A newline switches the whole string to base64 when
// that is enabled, otherwise it becomes a decimal escape: byte 10 is written \010. Lua reads at
// most three digits there, so the padding keeps a digit that follows from joining the escape.
TEST_F(SerialTest, StringsAreQuotedEscapedOrBase64) {
    struct Case {
        const char* value;  // Lua source of the value
        // Passed to setBase64Enabled before the save; the two newline cases differ in this flag
        // alone.
        bool base64;
        const char* written;
    } cases[] = {
        {"\"it's\"", true, "'it\\'s'"},
        {"'say \"hi\"'", true, "'say \\\"hi\\\"'"},
        {"'back\\\\slash'", true, "'back\\\\slash'"},
        {"'two\\nlines'", true, "base64 ( 'dHdvCmxpbmVz' )"},
        {"'two\\nlines'", false, "'two\\010lines'"},
        {"'nul\\0z'", false, "'nul\\000z'"},
        {"'\\255'", false, "'\\255'"},
        {"''", true, "''"},
    };
    for (const Case& c : cases) {
        std::string code = std::string("local s = RUDOSerializer.new () s:setBase64Enabled (") +
                           (c.base64 ? "true" : "false") + ") return s:serializeToString ({ v = " + c.value + " })";
        std::string script = String(code.c_str());
        std::string line = std::string("\ttable.v = ") + c.written + "\n";
        // The leading tab and the closing newline pin the complete line, so extra text after the
        // value would fail the check.
        EXPECT_NE(script.find(line), std::string::npos) << c.value << "\n" << script;
        // Every form reads back as the same bytes.
        std::string check = std::string("return loadstring ([==[") + script + "]==]) ().v == " + c.value;
        // The script is passed to loadstring inside a level-two long bracket, where Lua processes
        // no escapes, so its quotes and backslashes arrive unchanged. Called without an argument,
        // the chunk creates its own deserializer.
        EXPECT_TRUE(Bool(check.c_str())) << c.value;
    }
}

// The dotted form is stricter than Lua's own rule for names: under_score would be a valid name but
// is bracketed. Reserved words are bracketed too, goto included, which is a keyword in LuaJIT and
// later Lua but not in plain Lua 5.1. In the key holding a quote, the quote is escaped, so the
// rest stays inside the string. Keys that are not strings have a tab before the equals sign.
TEST_F(SerialTest, KeysTakeTheDottedFormOnlyWhenThatReadsBack) {
    struct Case {
        const char* key;  // Lua source of the key
        const char* written;
    } cases[] = {
        {"'a1'", "\ttable.a1 = true"},
        {"'under_score'", "\ttable [ 'under_score' ] = true"},
        {"''", "\ttable [ '' ] = true"},
        {"'1a'", "\ttable [ '1a' ] = true"},
        {"'end'", "\ttable [ 'end' ] = true"},
        {"'goto'", "\ttable [ 'goto' ] = true"},
        {"\"x' ] = os.exit(1) --\"", "\ttable [ 'x\\' ] = os.exit(1) --' ] = true"},
        {"3", "\ttable [ 3 ]\t= true"},
        {"1.5", "\ttable [ 1.5 ]\t= true"},
        {"false", "\ttable [ false ]\t= true"},
        {"1/0", "\ttable [ 1/0 ]\t= true"},
    };
    for (const Case& c : cases) {
        std::string code = std::string("return RUDOSerializer.serializeToString ({ [") + c.key + "] = true })";
        std::string script = String(code.c_str());
        EXPECT_NE(script.find(std::string(c.written) + "\n"), std::string::npos) << c.key << "\n" << script;
        // Looks the entry up with the original key expression, so a key that came back with
        // another type or value finds nil and fails.
        std::string check = std::string("return loadstring ([==[") + script + "]==]) () [" + c.key + "] == true";
        EXPECT_TRUE(Bool(check.c_str())) << c.key;
    }
}

TEST_F(SerialTest, NumbersReadBackEqual) {
    // Chosen at the limits of a double: 2^53 is where whole numbers stop being exact, 5e-324 is
    // the smallest positive value, and 123456789012345678 is already rounded when Lua parses it.
    // The infinities have no numeral in Lua and need an expression.
    const char* values[] = {"0.1 + 0.2", "1/3", "2^53", "2^53 - 1", "123456789012345678", "1e300", "-1e-300", "5e-324",
                            "-0.5",      "1/0", "-1/0", "42"};
    for (const char* v : values) {
        std::string code = std::string("local x = ") + v +
                           " local s = RUDOSerializer.serializeToString ({ v = x }) "
                           "return loadstring (s) ().v == x";
        // Compares with exact equality. Lua's usual 14 digits would turn 0.1 + 0.2 into 0.3 and
        // fail here.
        EXPECT_TRUE(Bool(code.c_str())) << v;
    }
    // NaN is the one value unequal to itself, so it is recognised by v ~= v; the equality check
    // above could not pass for it.
    EXPECT_TRUE(
        Bool("local s = RUDOSerializer.serializeToString ({ v = 0/0 }) "
             "local v = loadstring (s) ().v return v ~= v"));
    // Exact values keep the script language's own short form.
    EXPECT_NE(String("return RUDOSerializer.serializeToString ({ v = 0.5, w = 0.1 })").find("\ttable.v = 0.5\n"),
              std::string::npos);
    // The shortest text that reads back equal is enough for 0.1, while 0.1 + 0.2 needs all 17
    // significant digits to stay distinct from 0.3.
    EXPECT_EQ(RUDOSerializer::NumberText(0.1), "0.1");
    EXPECT_EQ(RUDOSerializer::NumberText(0.1 + 0.2), "0.30000000000000004");
}

TEST_F(SerialTest, UnsupportedValuesAreReportedAndTheRestWritten) {
    BeginCapture();
    // The entry l evaluates to 7, because a function counts as true in "and". It is the supported
    // value that has to survive among a function, a thread, a userdata and a function used as a
    // key.
    std::string script = String(
        "return RUDOSerializer.serializeToString ({ f = print, c = coroutine.create (print), "
        "io = io.stdout, l = RUDOSerializer.floatToHex and 7, [print] = 1 })");
    std::string log = EndCapture();
    EXPECT_NE(log.find("ERROR: RUDOSerializer encountered an unsupported value type ( function)\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("unsupported value type ( thread)"), std::string::npos) << log;
    EXPECT_NE(log.find("unsupported value type ( userdata)"), std::string::npos) << log;
    // The key message has no space after the bracket, unlike the value message above, so the two
    // can be told apart in the log.
    EXPECT_NE(log.find("ERROR: RUDOSerializer encountered an unsupported key type (function)\n"), std::string::npos)
        << log;
    EXPECT_NE(script.find("\ttable.l = 7\n"), std::string::npos) << script;
    EXPECT_EQ(script.find("table.f"), std::string::npos) << script;
}

// A serializer used again keeps what it walked before; a table added since
// to one of those tables was never walked, so it has no id to be written
// with. The save fails, saying so, rather than leaving the table out.
TEST_F(SerialTest, AValueThatCannotBeWrittenFailsTheSave) {
    // Spliced into a single-quoted Lua string below. The chunk keeps its results in globals so
    // that the later checks, which run as separate chunks, can still see them.
    std::string path = dir.file("later.sav");
    std::string code =
        "s = RUDOSerializer.new ()\n"
        "A = { x = 1 }\n"
        "first = s:serializeToString (A)\n"
        "A.later = { y = 2 }\n"
        "second = s:serializeToString (A)\n"
        "s:serializeToFile ('" +
        path + "', A)\n";
    BeginCapture();
    // The chunk itself ends normally: a failed save is logged and gives nil, and raises no Lua
    // error.
    ASSERT_EQ(Run(code.c_str()), 0);
    std::string log = EndCapture();
    EXPECT_TRUE(Bool("return type (first) == 'string' and second == nil")) << String("return tostring (second)");
    EXPECT_NE(log.find("ERROR: RUDOSerializer met a table that was never registered"), std::string::npos) << log;
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "no file is written";
}

TEST_F(SerialTest, CyclesAndSharedObjectsAreDeclaredOnce) {
    // The object o is reached through two different tables, and A contains itself. A walk without
    // a record of what it has met would declare o twice and never finish on A.
    ASSERT_EQ(Run("o = RudoSaveThing.new ()\n"
                  "A = { a = { obj = o }, b = { obj = o } }\n"
                  "A.self = A\n"
                  "script = RUDOSerializer.serializeToString (A)"),
              0);
    std::string script = String("return script");
    EXPECT_NE(script.find("\ttable.self = objects [ 0x01 ]\n"), std::string::npos) << script;
    size_t declared = 0;
    // Each search resumes one character after the last hit, so every occurrence is counted.
    for (size_t p = script.find("createObject"); p != std::string::npos; p = script.find("createObject", p + 1))
        ++declared;
    EXPECT_EQ(declared, 1u) << script;
    size_t inits = 0;
    for (size_t p = script.find("deserializer:initObject"); p != std::string::npos;
         p = script.find("deserializer:initObject", p + 1))
        ++inits;
    EXPECT_EQ(inits, 1u) << script;
}

TEST_F(SerialTest, ASingletonIsInitialisedThroughItsGlobal) {
    RUDOLuaState state(L);
    // The manager is pushed from C++ and stored as a global, as the script below needs a name to
    // reach it by. lua_setfield pops the value again.
    state.Push(static_cast<RUDOLuaObject*>(RudoSaveMgr::Get()));
    lua_setfield(L, LUA_GLOBALSINDEX, "mgr");
    std::string script = String("return RUDOSerializer.serializeToString ({ m = mgr })");
    // The first argument is the class's global name instead of an entry of objects, so loading
    // fills the existing instance. The object still uses up id 2, which is why its saved table is
    // 3.
    EXPECT_NE(script.find("\tdeserializer:initObject ( RudoSaveMgr, 'RudoSaveMgr', nil, nil, objects [ 0x03 ]) "
                          "--RudoSaveMgr\n"),
              std::string::npos)
        << script;
    EXPECT_EQ(script.find("createObject"), std::string::npos) << script;
}

TEST_F(SerialTest, TheCallFormsOfTheSerializeFunctions) {
    jbtest::TempDir files;
    std::string path = files.file("a/save.lua");
    // Calls through s share one record, so its second result still holds the first table. Calls on
    // the class, with a dot or a colon, start afresh. The find calls pass true for a plain search,
    // as a dot would otherwise match any character.
    std::string code =
        "local s = RUDOSerializer.new ()\n"
        "s:serializeToString ({ first = true })\n"
        "-- an instance keeps what it registered before\n"
        "local again = s:serializeToString ({ second = true })\n"
        "assert (again:find ('table.first = true', 1, true), again)\n"
        "assert (again:find ('table.second = true', 1, true), again)\n"
        "assert (not RUDOSerializer:serializeToString ({ third = true }):find ('first', 1, true))\n"
        "RUDOSerializer.serializeToFile ('" +
        path +
        "', { v = 1 })\n"
        "s:serializeToFile ('" +
        path +
        ".2', { v = 2 })\n"
        "assert (select ('#', RUDOSerializer.serializeToFile (5, {})) == 0)\n";
    ASSERT_EQ(Run(code.c_str()), 0);
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    // rfind with position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(text.rfind("--RUDO\n", 0), 0u);
    EXPECT_NE(text.find("\ttable.v = 1\n"), std::string::npos) << text;
    bytes = jbtest::ReadFileBytes(path + ".2");
    text.assign(bytes.begin(), bytes.end());
    // Saving to a file uses the record of s as well: the table from its very first call is in this
    // file.
    EXPECT_NE(text.find("table.first = true"), std::string::npos) << text;
    // A serializer argument of another class is reported.
    BeginCapture();
    // An object in first place is taken as the serializer, so one of another class gives a cast
    // report and no result.
    EXPECT_EQ(Number("return select ('#', RUDOSerializer.serializeToString (RudoSaveThing.new (), {}))"), 0);
    EXPECT_NE(EndCapture().find("Bad cast at position 1: unexpected 'RudoSaveThing'"), std::string::npos);
}

TEST_F(SerialTest, AScriptMayChooseWhatAnObjectSaves) {
    // The method is set on this one serializer. It returns three values, and the nil in the middle
    // has to keep its place so that the third is not taken for the second.
    ASSERT_EQ(Run("local s = RUDOSerializer.new ()\n"
                  "function s:getObjectTables (object, className)\n"
                  "  return { kind = className }, nil, { custom = 5 }\n"
                  "end\n"
                  "script = s:serializeToString ({ o = RudoSaveThing.new () })"),
              0);
    std::string script = String("return script");
    EXPECT_NE(script.find("\ttable.custom = 5\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\ttable.kind = 'RudoSaveThing'\n"), std::string::npos) << script;
    // The object has id 2, so the two returned tables follow as 3 and 4 in the order returned, and
    // the missing one is written as nil.
    EXPECT_NE(script.find("'RudoSaveThing', objects [ 0x03 ], nil, objects [ 0x04 ] ) --RudoSaveThing"),
              std::string::npos)
        << script;
}

TEST_F(SerialTest, HexFloatsAgainstPython) {
    JBTEST_REQUIRE_PYTHON("sys");
    const double values[] = {0.1, -2.5, 1e300, 5e-324, 3.141592653589793};
    for (double v : values) {
        std::string hex = RUDOSerializer::FloatToHex(v);
        std::string out;
        // Python's float.fromhex is an independent reader of the hex text, and repr prints digits
        // that read back to the identical double. That makes the exact comparison below valid,
        // even for the denormal 5e-324.
        ASSERT_EQ(jbtest::RunPythonCode("import sys\nprint(repr(float.fromhex(sys.argv[1])))\n", {hex}, &out), 0);
        char expected[64];
        snprintf(expected, sizeof expected, "%.17g", v);
        EXPECT_EQ(std::strtod(out.c_str(), nullptr), v) << hex << " " << out;
        double back = 0;
        // The second half of the round trip: the text must also be read back by our own parser,
        // bit for bit in value.
        ASSERT_TRUE(RUDOSerializer::HexToFloat(hex.c_str(), &back));
        EXPECT_EQ(back, v);
    }
    EXPECT_TRUE(Bool("return RUDOSerializer.hexToFloat (RUDOSerializer.floatToHex (0.1)) == 0.1"));
    // A missing argument counts as zero.
    EXPECT_EQ(String("return RUDOSerializer.floatToHex ()"), "0x0p+0");
    // Text that is no hex float gives no result, and neither does a number, although Lua would
    // normally convert a number to a string.
    EXPECT_EQ(Number("return select ('#', RUDOSerializer.hexToFloat ('zz'))"), 0);
    EXPECT_EQ(Number("return select ('#', RUDOSerializer.hexToFloat (1))"), 0);
}

// The JSON parser: decoding and encoding against Python's json module, the
// failure line against Jansson's own error record, the dump flags, and the
// inputs that must not bring the engine down (tables containing themselves,
// nesting far deeper than any real document).
#include <jansson.h>

#include <sstream>

#include "DataUtilTestSupport.h"

namespace {

// Each document takes two routes: as a file to a Python script and as a global to the script under
// test. The two texts that come back are compared, so no expected dump has to be typed out by
// hand. SetGlobal feeds the Lua side, Oracle the Python side.
class JsonTest : public DataUtilTest {
protected:
    // The length is passed along, so quotes, backslashes and zero bytes reach Lua unchanged, with
    // no escaping into script source. lua_setglobal pops the pushed string, which leaves the stack
    // as it was.
    void SetGlobal(const char* name, const std::string& value) {
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name);
    }
    // Returns the script's output split into lines. A failing exit code is recorded but does not
    // stop the caller, so callers must assert the number of lines before they index the result.
    std::vector<std::string> Oracle(const std::vector<std::string>& args) {
        std::string out;
        EXPECT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/json_oracle.py", args, &out), 0);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(JsonTest, DecodingMatchesPythonJson) {
    JBTEST_REQUIRE_PYTHON("json");
    // Among the edge cases: 9007199254740993 is 2^53 + 1, the first whole number a double cannot
    // hold. The last document spells the same character twice, once as four raw UTF-8 bytes and
    // once as a surrogate pair of escapes.
    const std::vector<std::string> docs = {
        R"({"a":1,"b":[1,2,{"c":null}],"d":"x\u00e9y \"q\"","e":true,"f":false,"g":1.5e-3})",
        "[1,null,2]",
        "[]",
        "{}",
        "[9007199254740993, -9223372036854775808, 123456789012345678]",
        R"({"dup":1,"dup":2})",
        "[1] trailing text that is never read",
        "  \n [ \"a\\\"b\\\\c\" , -0.0, 0, -5, 1e2, 2.5E+3 ]",
        R"({"nested":{"deeper":{"x":[[],[[]],{}]}},"k e y":"v","":"empty key"})",
        "[\"\xf0\x9f\x98\x80 and \\ud83d\\ude00\"]",
    };
    // The mode comes first, then one file per document in the order of docs, so that output line i
    // belongs to docs[i].
    std::vector<std::string> args = {"decode"};
    for (size_t i = 0; i < docs.size(); ++i) {
        args.push_back(dir.file("d" + std::to_string(i) + ".json"));
        ASSERT_TRUE(jbtest::WriteFileText(args.back(), docs[i]));
    }
    const std::vector<std::string> want = Oracle(args);
    // Must stop the test here: a missing line would make want[i] below read past the end, and an
    // extra one would shift the answers against the documents.
    ASSERT_EQ(want.size(), docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        SetGlobal("doc", docs[i]);
        EXPECT_EQ(String("return dump(RUDOJsonParser.decode(doc))"), want[i]) << docs[i];
    }
    // A JSON null inside a list has to be a real value. Were it nil, the list would have a hole
    // and #t would no longer be sure to give 3.
    EXPECT_TRUE(
        Bool("local t = RUDOJsonParser.decode('[1,null,2]'); return t[2] == RUDOJsonParser.JSON_NULL "
             "and type(t[2]) == 'userdata' and #t == 3"));
}

TEST_F(JsonTest, FailuresPrintJanssonsErrorLineAndReturnNothing) {
    const std::vector<std::string> bad = {"5", "[1,,2]", "{\"a\":}", "", "[\"\\u0000\"]", "{\"a\" 1}", "[1,\n2,\n]"};
    for (const std::string& text : bad) {
        json_error_t e;
        // Jansson is run directly on the same bytes to obtain the expected record, so the wording
        // follows whichever library is linked in. The flag allows text after the first value,
        // which decoding must also accept (see the trailing text document above).
        ASSERT_EQ(json_loadb(text.data(), text.size(), JSON_DISABLE_EOF_CHECK, &e), nullptr) << text;
        char want[512];
        std::snprintf(want, sizeof want, "%d %d %d %s %s\n", e.line, e.column, e.position, e.source, e.text);
        SetGlobal("doc", text);
        // Starts at -1, which no count can be, so a script that never ran cannot pass as zero
        // results. select('#') tells returning nothing from returning nil, which would count as 1.
        double results = -1;
        const std::string out = Stdout([&] { results = Number("return select('#', RUDOJsonParser.decode(doc))"); });
        EXPECT_EQ(results, 0) << text;
        // Equality rather than a search: the failure must print this one line and nothing else.
        EXPECT_EQ(out, want) << text;
    }
    // Other argument types: nothing, silently.
    const std::string out = Stdout([&] {
        // The four counts are added up. None can be negative, so the sum is 0 just when each call
        // returned nothing.
        EXPECT_EQ(Number("return select('#', RUDOJsonParser.decode(42)) + select('#', RUDOJsonParser.decode()) + "
                         "select('#', RUDOJsonParser.encode('x')) + select('#', RUDOJsonParser.encode(5))"),
                  0);
    });
    EXPECT_EQ(out, "");
}

TEST_F(JsonTest, EncodingFollowsTheTableRulesCheckedByPythonJson) {
    JBTEST_REQUIRE_PYTHON("json");
    // The rows pin these rules. A list wins over named keys, so {1, 2, x = 'y'} loses x. A list
    // ends at the first element that is nil, JSON_NULL or not a number JSON can write, so {1, 0/0,
    // 3} gives [1]. In an object such a NaN or infinity just drops its own key, while JSON_NULL is
    // kept as null. 2^63 does not fit a signed 64-bit integer and comes out as a real; -2^62 fits
    // and stays whole.
    struct Case {
        const char* lua;   // a table expression
        const char* want;  // the value Python must read back
    } const cases[] = {
        {"{}", "{}"},
        {"{1, 2, 3}", "[1, 2, 3]"},
        {"{1, 2, x = 'y'}", "[1, 2]"},
        {"{1, RUDOJsonParser.JSON_NULL, 2}", "[1]"},
        {"{1, nil, 3}", "[1]"},
        {"{a = 3, b = 3.5, c = -0.0, d = -7}", "{\"a\": 3, \"b\": 3.5, \"c\": 0, \"d\": -7}"},
        {"{n = 0/0, i = 1/0, j = -1/0, ok = 1}", "{\"ok\": 1}"},
        {"{1, 0/0, 3}", "[1]"},
        {"{[1.5] = 'x', [true] = 1, s = 't'}", "{\"s\": \"t\"}"},
        {"{list = {{a = 1}, {b = {true, false}}}, z = RUDOJsonParser.JSON_NULL}",
         "{\"list\": [{\"a\": 1}, {\"b\": [true, false]}], \"z\": null}"},
        {"{bad = '\\255', good = 'caf\\195\\169', ['\\255'] = 1}", "{\"good\": \"caf\\u00e9\"}"},
        {"{f = print, u = RUDOMemStream.new(), c = coroutine.create(print)}", "{}"},
        {"setmetatable({}, {__index = function(t, i) if i <= 3 then return i * 10 end end, __len = function() return 3 "
         "end})",
         "{}"},
        // A list read through its __index: the metamethod supplies the rest.
        {"setmetatable({10}, {__index = function(t, i) if i <= 3 then return i * 10 end end})", "[10, 20, 30]"},
        {"{big = 2^63, small = -2^62, huge = 1e300}",
         "{\"big\": 9.223372036854776e18, \"small\": -4611686018427387904, "
         "\"huge\": 1e300}"},
    };
    // Builds one script that encodes the cases in order and joins the texts with line breaks. A
    // call that returns nothing counts as nil in the expression and becomes NOTHING, so it still
    // takes up a line and the later cases keep their places. This relies on an encoded text having
    // no line break of its own.
    std::string lua = "local out = {}\n";
    for (const Case& c : cases)
        lua += "out[#out + 1] = RUDOJsonParser.encode(" + std::string(c.lua) + ") or 'NOTHING'\n";
    lua += "return table.concat(out, '\\n')";
    const std::string encoded = String(lua.c_str());
    std::istringstream in(encoded);
    std::string pairs;
    size_t i = 0;
    // The file for Python alternates the encoded text and the wanted value. Comparing them as
    // parsed values there means that key order and number spelling do not matter.
    for (std::string line; std::getline(in, line); ++i) {
        // Checked before cases[i] is read, in case an encoding was split over several lines.
        ASSERT_LT(i, sizeof cases / sizeof cases[0]);
        pairs += line + "\n" + cases[i].want + "\n";
    }
    // After the loop i is the number of lines seen; this catches too few, as the check inside the
    // loop catches too many.
    ASSERT_EQ(i, sizeof cases / sizeof cases[0]) << encoded;
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("pairs.txt"), pairs));
    const std::vector<std::string> verdicts = Oracle({"check", dir.file("pairs.txt")});
    ASSERT_EQ(verdicts.size(), i);
    for (size_t k = 0; k < i; ++k) EXPECT_EQ(verdicts[k], "ok") << cases[k].lua;
    // Whole numbers are integers in the text, -0.0 too.
    EXPECT_EQ(String("return RUDOJsonParser.encode({3, -0.0, 3.5})"), "[3, 0, 3.5]");
}

TEST_F(JsonTest, DumpFlagsMatchPythonsLayouts) {
    JBTEST_REQUIRE_PYTHON("json");
    const char* value = R"({"b": [1, {"y": 2, "x": "\u00e9"}], "a": "z", "c": {}})";
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("v.json"), value));
    SetGlobal("doc", value);
    // Each row sorts the keys, because Lua visits the keys of a table in no fixed order and the
    // texts are compared character by character.
    struct Case {
        const char* luaFlags;
        const char* pythonFlags;
    } const cases[] = {
        {"J.JSON_SORT_KEYS", "sort"},
        {"J.JSON_INDENT + J.JSON_SORT_KEYS", "indent,sort"},
        {"J.JSON_COMPACT + J.JSON_SORT_KEYS", "compact,sort"},
        {"J.JSON_INDENT + J.JSON_SORT_KEYS + J.JSON_ENSURE_ASCII", "indent,sort,ascii"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/json_oracle.py",
                                    {"dumps", c.pythonFlags, dir.file("v.json")}, &out),
                  0);
        const std::string lua =
            "local J = RUDOJsonParser; return J.encode(J.decode(doc), " + std::string(c.luaFlags) + ")";
        std::string got = String(lua.c_str());
        // Escapes of non-ASCII characters: the same digits, in either case.
        if (std::strstr(c.pythonFlags, "ascii"))
            for (std::string* s : {&got, &out})
                for (char& ch : *s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(got, out) << c.luaFlags;
    }
}

TEST_F(JsonTest, TablesContainingThemselvesAreRefused) {
    // The third row closes its loop below the root, so comparing with the root table alone would
    // miss it. The last row uses s three times without any loop and must encode: a table is
    // refused for lying inside itself, not for having been seen before.
    struct Case {
        const char* setup;
        const char* message;  // empty: encodes
    } const cases[] = {
        {"t = {}; t.self = t", "a table that contains itself"},
        {"t = {1}; t[2] = t", "a table that contains itself"},
        {"t = {a = {b = {}}}; t.a.b.c = t.a", "a table that contains itself"},
        {"local s = {1}; t = {x = s, y = {s, s}}", ""},
    };
    for (const Case& c : cases) {
        // t is left a global on purpose of the next script, which runs separately and could not
        // see a local.
        ASSERT_EQ(Run(c.setup), 0);
        double n = -1;
        const std::string out = Stdout([&] { n = Number("return select('#', RUDOJsonParser.encode(t))"); });
        if (*c.message) {
            EXPECT_EQ(n, 0) << c.setup;
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        } else {
            EXPECT_EQ(n, 1) << c.setup;
            // The shared table is written out once for each place it is used: [1] under x and
            // [[1], [1]] under y. Sorting the keys makes the text predictable.
            EXPECT_EQ(String("return RUDOJsonParser.encode(t, RUDOJsonParser.JSON_SORT_KEYS)"),
                      "{\"x\": [1], \"y\": [[1], [1]]}");
        }
    }
}

// Both directions must fail with a message instead of exhausting the stack. The closing check
// stays just within reach: 2046 steps build 2047 tables, the innermost empty, which encode to 2046
// * 2 + 2 = 4094 characters and decode back to 2047 levels.
TEST_F(JsonTest, DeepNestingGivesAClearErrorBothWays) {
    const int depth = 100000;
    // The brackets balance, so depth is the one reason to refuse this text.
    std::string doc(depth, '[');
    doc += std::string(depth, ']');
    SetGlobal("doc", doc);
    double n = -1;
    std::string out = Stdout([&] { n = Number("return select('#', RUDOJsonParser.decode(doc))"); });
    EXPECT_EQ(n, 0);
    EXPECT_NE(out.find("maximum parsing depth reached"), std::string::npos) << out.substr(0, 200);

    // Built in a loop from the outside in. The global keeps hold of the outermost table, and t
    // walks down to the newest one.
    ASSERT_EQ(Run("deep = {}; local t = deep; for i = 1, 100000 do t[1] = {}; t = t[1] end"), 0);
    out = Stdout([&] { n = Number("return select('#', RUDOJsonParser.encode(deep))"); });
    EXPECT_EQ(n, 0);
    EXPECT_NE(out.find("nested deeper than 2048 levels"), std::string::npos) << out;
    // The limit itself still encodes and decodes.
    EXPECT_EQ(String("local t = {}; local r = t; for i = 1, 2046 do t[1] = {}; t = t[1] end\n"
                     "local s = RUDOJsonParser.encode(r); local back = RUDOJsonParser.decode(s)\n"
                     "local d = 0; while back do d = d + 1; back = back[1] end; return #s .. ' ' .. d"),
              "4094 2047");
}

}  // namespace

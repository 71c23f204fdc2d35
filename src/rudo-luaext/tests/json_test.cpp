// The JSON module: options, encoder, decoder, and a differential corpus
// against Debian's build of the Lua JSON module on the options both share.
#include <gtest/gtest.h>

#include "LuaExtTestFixture.h"

namespace {

// The tests drive the module from Lua chunks, each on its own cjson.new() instance, because
// options are kept per instance and a changed one stays in force for the rest of the chunk. Most
// compare exact text or a part of an error message, and the first mismatch ends the chunk with an
// error that the fixture returns. Two tests bring in outside judges: another build of the module
// loaded into the same virtual machine, and Python's JSON reader.
class Json : public LuaExtTest {};

// Positive whole-number keys make an array with null in the gaps, and other number or string keys
// make an object whose keys are written as strings. With the default limits of 2 and 10, keys 1, 2
// and 4 still make an array, since 4 is within twice the 3 entries. Keys 1 and 20 fail, as 20
// passes both twice the 2 entries and 10, until conversion to an object is switched on.
TEST_F(Json, EncodesTablesAsArraysOrObjects) {
    // The order of the option calls matters. Empty tables are turned back into objects before the
    // empty-array mark and marker value are tried, so the \"[]\" there can only come from the
    // mark. The sparse table is decoded again before its keys are checked because the order of
    // object keys is not fixed.
    EXPECT_EQ(Lua(R"LUA(
      local j = cjson.new()
      eq(j.encode({}), "{}")
      eq(j.encode_empty_table_as_object(false), false)
      eq(j.encode({}), "[]")
      eq(j.encode({[1] = 1, [2] = 2, [4] = 4}), "[1,2,null,4]")
      raises("Cannot serialise table: excessively sparse array", j.encode, {[1] = 1, [20] = 2})
      j.encode_sparse_array(true)
      local o = j.decode(j.encode({[1] = 1, [20] = 2}))
      eq(o["1"], 1); eq(o["20"], 2)
      eq(j.encode(setmetatable({1, 2, x = 3}, j.array_mt)), "[1,2]")
      eq(j.encode(setmetatable({x = 1}, j.empty_array_mt)), "[]", "the empty-array mark wins over keys")
      j.encode_empty_table_as_object(true)
      eq(j.encode(setmetatable({}, j.empty_array_mt)), "[]")
      eq(j.encode(j.empty_array), "[]")
      eq(j.encode({j.null, nil, 3}), "[null,null,3]")
      eq(j.encode(nil), "null")
      eq(j.encode({[1.5] = 1}), "{\"1.5\":1}")
      eq(j.encode({[-1] = true}), "{\"-1\":true}")
      raises("Cannot serialise boolean: table key must be a number or string", j.encode, {[true] = 1})
    )LUA"),
              "");
}

// Numbers are written with 14 significant digits by default, so not every double survives a round
// trip. 99999999999999 has exactly 14 digits and stays plain, 100000000000000 has 15 and turns to
// exponent form, and 2^53 is rounded to 9.007199254741e+15 with its trailing zero dropped.
TEST_F(Json, EncodesNumbersAndStrings) {
    // The default-precision cases must run before the precision is lowered to 3, which then turns
    // 12345 into 1.23e+04. Slash and byte 127 are escaped along with the control bytes, and a NUL
    // byte does not end the string.
    EXPECT_EQ(Lua(R"LUA(
      local j = cjson.new()
      local cases = {
        {0.1, "0.1"}, {1e20, "1e+20"}, {3, "3"}, {-0.0, "-0"}, {0, "0"}, {1/3, "0.33333333333333"},
        {2^53, "9.007199254741e+15"}, {99999999999999, "99999999999999"}, {100000000000000, "1e+14"},
        {-123456, "-123456"}, {1e-7, "1e-07"}, {123.456, "123.456"},
      }
      for _, c in ipairs(cases) do eq(j.encode(c[1]), c[2], "number " .. c[2]) end
      eq(j.encode_number_precision(3), 3)
      eq(j.encode(1/3), "0.333")
      eq(j.encode(12345), "1.23e+04")
      eq(j.encode("a/b"), [["a\/b"]])
      eq(j.encode("q\"b\\"), [["q\"b\\"]])
      eq(j.encode("\b\t\n\f\r\1\31\127"), [["\b\t\n\f\r\u0001\u001f\u007f"]])
      eq(j.encode("\0x"), [["\u0000x"]])
      eq(j.encode("\195\169\255"), "\"\195\169\255\"", "bytes above 127 pass unchecked")
    )LUA"),
              "");
}

// The default mode refuses NaN and the infinities both at the top and inside a table. The \"on\"
// mode writes words that are not standard JSON, while \"null\" keeps the text standard but loses
// the value. The setter returns the mode now in force, with \"on\" reported as true.
TEST_F(Json, NonFiniteNumbersFollowTheMode) {
    EXPECT_EQ(Lua(R"LUA(
      local j = cjson.new()
      raises("Cannot serialise number: must not be NaN or Infinity", j.encode, 1/0)
      raises("Cannot serialise number: must not be NaN or Infinity", j.encode, {0/0})
      eq(j.encode_invalid_numbers("on"), true)
      eq(j.encode({1/0, -1/0, 0/0}), "[Infinity,-Infinity,NaN]")
      eq(j.encode_invalid_numbers("null"), "null")
      eq(j.encode({1/0, 0/0}), "[null,null]")
      eq(j.encode_invalid_numbers(false), false)
    )LUA"),
              "");
}

// The null marker is a light userdata, so the encoder has to compare the pointer and not just the
// type: address 1234 must be refused. The table {1, 2, print} fails only after its first two
// elements were handled, and the next encode must show none of that partial text.
TEST_F(Json, UnsupportedValuesRaiseInsteadOfWritingBadText) {
    EXPECT_EQ(Lua(R"LUA(
      local j = cjson.new()
      raises("Cannot serialise function: type not supported", j.encode, print)
      raises("Cannot serialise userdata: type not supported", j.encode, io.stdout)
      raises("Cannot serialise thread: type not supported", j.encode, coroutine.create(print))
      -- a pointer that is neither marker
      raises("Cannot serialise userdata: type not supported", j.encode, {cmsgpack.makelightuserdata(1234)})
      j.encode_keep_buffer(false)
      raises("type not supported", j.encode, {1, 2, print})
      eq(j.encode({1, 2}), "[1,2]", "a failed encode leaves the instance usable")
    )LUA"),
              "");
}

// Depth counts the outermost table, so the root and 999 nested tables make 1000 levels, two
// characters each, hence the length of 2000. The variable t still points at the innermost table,
// and one more child there gives level 1001. A cycle is reported as excessive nesting too.
TEST_F(Json, NestingLimitsAndCycles) {
    // With the limit raised to the largest integer the walk ends where the stack does, so those
    // two checks leave the level number out of the expected message. The limit of 2 then shows the
    // boundary: two levels encode, the third is named in the error.
    EXPECT_EQ(Lua(R"LUA(
      local j = cjson.new()
      local deep = {}
      local t = deep
      for i = 1, 999 do t[1] = {}; t = t[1] end
      eq(#j.encode(deep), 2000, "1000 levels encode")
      t[1] = {}
      raises("Cannot serialise, excessive nesting (1001)", j.encode, deep)
      local cyclic = {}
      cyclic.self = cyclic
      raises("Cannot serialise, excessive nesting (1001)", j.encode, cyclic)
      j.encode_max_depth(2147483647)
      -- without a depth limit the virtual machine's stack bound ends the walk
      raises("Cannot serialise, excessive nesting", j.encode, cyclic)
      raises("Cannot serialise, excessive nesting", j.encode, {cyclic})
      eq(j.encode_max_depth(2), 2)
      eq(j.encode({{}}), "[{}]")
      raises("Cannot serialise, excessive nesting (3)", j.encode, {{{}}})
    )LUA"),
              "");
}

// Option functions set what they are given and return the current values; called without arguments
// they only read. The reads after the refused calls still give the defaults, such as 1000 for the
// depth and 14 for the precision, so a refused value must not be stored.
TEST_F(Json, OptionFunctionsCheckTheirArguments) {
    // An omitted argument keeps its setting: (\"on\", 3) changes the first two sparse-array
    // options and leaves the third at 10. The settings sit in the first upvalue of each function,
    // which is why replacing it in encode must end in an error instead of a read of the wrong kind
    // of value.
    EXPECT_EQ(Lua(R"LUA(
      local j = cjson.new()
      raises("found too many arguments", j.encode_keep_buffer, true, true)
      raises("found too many arguments", j.encode_sparse_array, true, 2, 10, 1)
      raises("invalid option 'maybe'", j.decode_ignore_null, "maybe")
      raises("bad argument #1 to '?' (expected integer between 1 and 2147483647)", j.decode_max_depth, 0)
      raises("expected integer between 1 and 16", j.encode_number_precision, 17)
      raises("bad argument #1 to '?' (expected integer between 0 and 2147483647)", j.encode_sparse_array, nil, -1)
      raises("expected 1 argument", j.encode)
      raises("expected 1 argument", j.encode, 1, 2)
      raises("expected 1 argument", j.decode, "1", "2")
      local c, r, s = j.encode_sparse_array()
      eq(c, false); eq(r, 2); eq(s, 10)
      c, r, s = j.encode_sparse_array("on", 3)
      eq(c, true); eq(r, 3); eq(s, 10)
      eq(j.encode_max_depth(), 1000); eq(j.decode_max_depth(), 1000); eq(j.encode_number_precision(), 14)
      eq(j.encode_keep_buffer(), true); eq(j.decode_invalid_numbers(), true); eq(j.encode_invalid_numbers(), false)
      eq(j.decode_ignore_null("on"), true)
      eq(j.decode_array_with_array_mt(), false)
      -- instances keep their own settings
      local k = j.new()
      eq(k.decode_ignore_null(), false)
      eq(j.decode_ignore_null(), true)
      -- a function taken away from its configuration
      local stolen = cjson.new().encode
      debug.setupvalue(stolen, 1, {})
      raises("BUG: Unable to fetch CJSON configuration", stolen, 1)
      eq(cjson._NAME, "cjson"); eq(cjson._VERSION, "2.1.0.6"); eq(cjson.null, cmsgpack.makelightuserdata(0))
      eq(rawequal(j.array_mt, k.array_mt), true, "marker tables are shared")
    )LUA"),
              "");
}

// An ignored null still takes up its array position, so in [1,null,3] the 3 stays at index 3,
// while an object simply lacks the key. Without that option, null becomes the marker value, which
// a script can tell from a missing entry.
TEST_F(Json, DecodesValuesAndNulls) {
    // Options are switched on and off along the way, so moving a line can change what it checks.
    // The array mark matters for the round trip: an unmarked empty table encodes as \"{}\" by
    // default. With invalid numbers off, the error depends on the first characters: \"-inf\" is an
    // invalid number but \"Infinity\" an invalid token, and -0.5e1 still reads as -5.
    EXPECT_EQ(Lua(R"LUA(
      local j = cjson.new()
      local a = j.decode("[1,null,3]")
      eq(a[2], j.null); eq(a[3], 3)
      j.decode_ignore_null(true)
      a = j.decode("[1,null,3]")
      eq(a[2], nil); eq(a[3], 3)
      eq(next(j.decode('{"a":null}')), nil)
      eq(j.decode("null"), nil)
      j.decode_ignore_null(false)
      eq(j.decode("0x10"), 16)
      eq(j.decode("1.5e3"), 1500)
      eq(j.decode("[1]\0garbage")[1], 1, "text after a NUL byte is ignored")
      eq(j.decode(" \t\r\n true "), true)
      eq(j.decode("truex" == nil and "" or '"s"'), "s")
      raises("Expected the end but found invalid token at character 5", j.decode, "truex")
      eq(j.decode('"\\u00e9\\ud83d\\ude00\\/\\b"'), "\195\169\240\159\152\128/\b")
      eq(j.decode('"tab\there"'), "tab\there", "raw control bytes pass")
      local o = j.decode('{"k":1,"k":2}')
      eq(o.k, 2, "a later duplicate wins")
      eq(getmetatable(j.decode("[]")), nil)
      j.decode_array_with_array_mt(true)
      eq(getmetatable(j.decode("[]")), j.array_mt)
      eq(getmetatable(j.decode("{}")), nil)
      eq(j.encode(j.decode("[]")), "[]", "an empty array comes back as an array")
      -- invalid numbers
      eq(j.decode("-Infinity"), -1/0); eq(j.decode("+5"), 5); eq(j.decode("007"), 7)
      local nan = j.decode("nan"); eq(nan ~= nan, true)
      j.decode_invalid_numbers(false)
      raises("Expected value but found invalid number at character 1", j.decode, "0x10")
      raises("Expected value but found invalid number at character 1", j.decode, "-inf")
      raises("Expected value but found invalid token at character 1", j.decode, "Infinity")
      raises("Expected value but found invalid token at character 1", j.decode, "+1")
      eq(j.decode("-0.5e1"), -5)
    )LUA"),
              "");
}

// Positions count from 1 and name the start of the offending token: in \"[1,]\" the bracket is
// character 4. An unterminated string is reported one past its last byte, so the four bytes of
// '\"abc' give 5. A bad escape is reported at its backslash, and a broken surrogate pair at the
// first of its two escapes.
TEST_F(Json, DecodeErrorsNameTokenAndPosition) {
    // A NUL as the first or second byte is taken as a sign of a wider encoding and refused, unlike
    // a NUL later in the text. The depth limit applies at the opening bracket, so 1001 of them
    // fail at character 1001 while 1000 decode. With the limit lifted, 100000 open brackets must
    // still end in an error and not a crash.
    EXPECT_EQ(Lua(R"LUA(
      local j = cjson.new()
      local cases = {
        {"[1,]", "Expected value but found T_ARR_END at character 4"},
        {"1 2", "Expected the end but found T_NUMBER at character 3"},
        {"", "Expected value but found T_END at character 1"},
        {"{1:2}", "Expected object key string but found T_NUMBER at character 2"},
        {'{"a" 2}', "Expected colon but found T_NUMBER at character 6"},
        {'{"a":2 "b"}', "Expected comma or object end but found T_STRING at character 8"},
        {'{"a":1,}', "Expected object key string but found T_OBJ_END at character 8"},
        {"[1 2]", "Expected comma or array end but found T_NUMBER at character 4"},
        {'"abc', "Expected value but found unexpected end of string at character 5"},
        {' "\\q"', "Expected value but found invalid escape code at character 3"},
        {'"\\ud800"', "Expected value but found invalid unicode escape code at character 2"},
        {'"a\\udc00"', "Expected value but found invalid unicode escape code at character 3"},
        {'"\\u12g4"', "Expected value but found invalid unicode escape code at character 2"},
        {'"\\ud800\\u0041"', "Expected value but found invalid unicode escape code at character 2"},
        {"@", "Expected value but found invalid token at character 1"},
        {"]", "Expected value but found T_ARR_END at character 1"},
        {"a\0", "JSON parser does not support UTF-16 or UTF-32"},
        {"\0a", "JSON parser does not support UTF-16 or UTF-32"},
      }
      for _, c in ipairs(cases) do raises(c[2], j.decode, c[1]) end
      raises("Found too many nested data structures (1001) at character 1001", j.decode,
             string.rep("[", 1001) .. string.rep("]", 1001))
      eq(#j.decode(string.rep("[", 1000) .. string.rep("]", 1000)), 1)
      raises("expected integer between 1 and 2147483647", j.decode_max_depth, 0)
      j.decode_max_depth(2147483647)
      -- the virtual machine's stack bound still ends a deep text, with the same message
      raises("Found too many nested data structures", j.decode, string.rep("[", 100000))
      raises("Found too many nested data structures", j.decode, string.rep('{"a":', 100000))
      raises("bad argument #1", j.decode, {})
    )LUA"),
              "");
}

// The Debian build of the module is loaded into the same virtual machine,
// and both must give the same text, values and error messages.
TEST_F(Json, MatchesTheDebianModuleOnSharedOptions) {
    // The path is fixed when the test is built, and an empty one means the module was not found
    // then.
    std::string path = ORACLE_CJSON;
    if (path.empty()) GTEST_SKIP() << "lua-cjson is not installed (scripts/deps.sh installs it)";
    // Passing the path as a global keeps it out of the chunk's source, where a backslash or quote
    // in it would need escaping.
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "ORACLE_PATH");
    // Each compare call makes fresh instances of both modules and applies the same setup, so no
    // option leaks into the next round. The same helper walks tables in both directions, since one
    // pass would miss keys found only on the other side, and it treats NaN as equal to NaN. The
    // deep value has 1001 levels, one above the default limit, so the error paths are compared
    // too. The final count guards against a pass in which hardly any case ran.
    EXPECT_EQ(Lua(R"LUA(
      local open = assert(package.loadlib(ORACLE_PATH, "luaopen_cjson"))
      local function same(x, y, path)
        if type(x) ~= type(y) then return false, path end
        if type(x) == "table" then
          for k, v in pairs(x) do local ok, p = same(v, y[k], path .. "." .. tostring(k)); if not ok then return false, p end end
          for k in pairs(y) do if x[k] == nil then return false, path .. "." .. tostring(k) end end
          return true
        end
        if x ~= x and y ~= y then return true end
        return x == y or (type(x) == "userdata" and type(y) == "userdata"), path
      end
      -- The one text that differs on purpose: the older build shortens the
      -- word Infinity in its non-finite number message.
      local function run(f, ...)
        local r = {pcall(f, ...)}
        if not r[1] then r[2] = tostring(r[2]):gsub("NaN or Infinity$", "NaN or Inf") end
        return r
      end
      local checked = 0
      local function compare(setup, values, texts)
        local ours, theirs = cjson.new(), open()
        setup(ours); setup(theirs)
        for i, v in ipairs(values) do
          local a, b = run(ours.encode, v), run(theirs.encode, v)
          if a[1] ~= b[1] or a[2] ~= b[2] then
            error("encode #" .. i .. ": ours " .. tostring(a[2]) .. " / theirs " .. tostring(b[2]))
          end
          checked = checked + 1
        end
        for i, t in ipairs(texts) do
          local a, b = run(ours.decode, t), run(theirs.decode, t)
          local ok, where = same(a, b, "")
          if not ok then
            error("decode '" .. t:sub(1, 60) .. "' differs at " .. tostring(where) .. ": ours " .. tostring(a[2]) ..
                  " / theirs " .. tostring(b[2]))
          end
          checked = checked + 1
        end
      end

      local deep = {}; do local t = deep; for i = 1, 1000 do t[1] = {}; t = t[1] end end
      local cyclic = {}; cyclic[1] = cyclic
      local values = {
        true, false, 0, -0.0, 1, -1, 0.5, 0.1, 1/3, -1/3, 1e20, 1e-20, 123456789012345, 2^53, 2^63, -2^31,
        1e308, 5e-324, 3.14159265358979, 100, 1e14, 99999999999999.5,
        "", "plain", "a/b", "q\"uote", "back\\slash", "\0\1\2\31\127", "\b\f\n\r\t", "\194\160 utf8 \240\159\152\128",
        {}, {1, 2, 3}, {{}, {{}}}, {a = 1}, {[1] = 1, [2] = 2, [4] = 4}, {[1] = 1, [20] = 1}, {[3] = 1},
        {[1] = "a", [11] = "b"}, {[1] = 1, [10] = 1}, {[1.5] = 1}, {[0] = 1}, {[-1] = 1}, {x = {y = {z = {1, 2}}}},
        {1, "two", {three = 3}, false}, deep, cyclic, {[true] = 1}, print, 1/0, -1/0, 0/0, {1/0},
        string.rep("x", 5000), {string.rep("\0", 100)},
      }
      local texts = {
        "0", "-0", "1", "-1", "1.5", "1e3", "1E-3", "-1.5e+10", "0.1", "123456789012345678901234567890",
        "1.7976931348623157e308", "1e400", "-1e400", "4.9e-324",
        "0x10", "0X1f", "+1", "007", "00", "-0x10", "inf", "-inf", "Infinity", "-Infinity", "nan", "NaN", "-nan", "1.", ".5", "-",
        "true", "false", "null", "truex", "nul", "tru", "t", "f", "n",
        '""', '"abc"', '"\\"\\\\\\/\\b\\f\\n\\r\\t"', '"\\u0041\\u00e9\\u20ac"', '"\\ud83d\\ude00"', '"\\ud83d"',
        '"\\ude00"', '"\\ud83dx"', '"\\ud83d\\u0041"', '"\\u12"', '"\\uzzzz"', '"\\x"', '"abc', '"a\1b"',
        "[]", "{}", "[1,2,3]", "[1,[2,[3]]]", '{"a":1,"b":[true,false,null]}', "[null,null]", '{"a":null}',
        "[1,]", "[,1]", "[1 2]", "{1:2}", '{"a" 1}', '{"a":1,}', '{"a":1 "b":2}', '{"a"}', "[", "]", "{", "}",
        ",", ":", "", " ", "\t\n\r 1 \t", "1 2", "[1]x", "[1]\0x", "@", "#", "'a'", "[1,2", '{"a":',
        string.rep("[", 999) .. string.rep("]", 999), string.rep("[", 1000) .. string.rep("]", 1000),
        string.rep("[", 1001) .. string.rep("]", 1001), string.rep('{"a":', 1001) .. "1" .. string.rep("}", 1001),
        "\0", "a\0", "\0a",
      }
      local function defaults() end
      compare(defaults, values, texts)
      compare(function(j) j.encode_sparse_array(true) end, values, texts)
      compare(function(j) j.encode_sparse_array(false, 0) end, {{[1] = 1, [20] = 1}, {[3] = 1}}, {})
      compare(function(j) j.encode_sparse_array(false, 1, 1) end, values, {})
      compare(function(j) j.encode_max_depth(5); j.decode_max_depth(5) end, values, texts)
      compare(function(j) j.encode_number_precision(1) end, values, {})
      -- (precisions 15 and 16 are this module's own: the older build stops at 14)
      compare(function(j) j.encode_number_precision(14) end, values, {})
      compare(function(j) j.encode_number_precision(7) end, values, {})
      compare(function(j) j.encode_keep_buffer(false) end, values, {})
      compare(function(j) j.encode_invalid_numbers("null") end, values, {})
      compare(function(j) j.decode_invalid_numbers(false) end, {}, texts)
      -- option calls themselves: results and errors
      for _, call in ipairs({
        {"encode_max_depth", 0}, {"encode_max_depth", 5}, {"decode_max_depth", -1}, {"encode_number_precision", 10}, {"encode_keep_buffer", "maybe"},
        {"encode_keep_buffer", "off"}, {"encode_invalid_numbers", "null"}, {"decode_invalid_numbers", "off"},
        {"encode_sparse_array", true, -1}, {"encode_sparse_array", "on", 3, 4}, {"encode_keep_buffer", 1, 2},
      }) do
        local ours, theirs = cjson.new(), open()
        local a = run(ours[call[1]], unpack(call, 2))
        local b = run(theirs[call[1]], unpack(call, 2))
        local ok, where = same(a, b, "")
        if not ok then error(call[1] .. " differs: ours " .. tostring(a[2]) .. " / theirs " .. tostring(b[2])) end
        checked = checked + 1
      end
      assert(checked > 500, "corpus ran " .. checked .. " cases")
    )LUA"),
              "");
}

// Python's json reads every encoding as the same value.
TEST_F(Json, OutputIsValidJsonForAnIndependentReader) {
    // Reading the text with an unrelated parser catches mistakes that the module's own encoder and
    // decoder could share.
    JBTEST_REQUIRE_PYTHON("json");
    // The numbers are chosen to survive 14 significant digits, since Python compares them exactly;
    // a value such as 1/3 would fail. The nested empties show both forms: a plain empty table
    // comes back as an object, the empty_array marker as a list.
    std::string text = LuaString(R"LUA(
      return cjson.encode({
        s = "\0\1\31\127 \"q\" \\ / \b\f\n\r\t \195\169",
        n = {0, -0.0, 0.1, 1e20, 1e-300, 123456789, -2^31},
        a = {true, false, cjson.null, {}, {{}}, cjson.empty_array},
      }))LUA");
    // The text goes through a file so that Python decodes the encoder's bytes as UTF-8 itself,
    // with no shell or source quoting in between.
    jbtest::TempDir dir;
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("out.json"), text));
    std::string out;
    // The backslashes are doubled because the script passes through a C++ literal before Python
    // reads it. Python treats 0 and -0.0 as equal, so the sign of zero is not checked here. A
    // failed assertion carries the value that was read, and the collected output is added to the
    // test's message.
    ASSERT_EQ(
        jbtest::RunPythonCode("import json,sys\n"
                              "v = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                              "assert v['s'] == '\\x00\\x01\\x1f\\x7f \"q\" \\\\ / \\b\\f\\n\\r\\t \\u00e9', v['s']\n"
                              "assert v['n'] == [0, -0.0, 0.1, 1e20, 1e-300, 123456789, -2**31], v['n']\n"
                              "assert v['a'] == [True, False, None, {}, [{}], []], v['a']\n"
                              "print('ok')\n",
                              {dir.file("out.json")}, &out),
        0)
        << out;
    // The newline comes from Python's print, and the word shows that the script got past its last
    // assertion.
    EXPECT_EQ(out, "ok\n");
}

}  // namespace

// The grammar parser: tables written by a Python writer from Lark's LALR
// analysis (with a DFA built beside it) for three grammars; trees and
// callback order against Lark's parse of the same inputs; the file's
// records; and corrupt or mangled tables, which must be refused without a
// crash or a hang.
#include <cstring>
#include <random>
#include <sstream>

#include "DataUtilTestSupport.h"
#include "jb-stream/JBByteStream.h"

namespace {

// Checks the grammar parser against Lark by comparing text. Make runs a Python script that writes
// a table file and prints Lark's walk for each input; Walk parses the same input with the engine
// and prints its callbacks in the same form, so one string comparison covers tree shape, ids, line
// numbers and order. Walk uses the Lua global p, which a test must set to a parser first. Other
// tests feed spoiled tables, load during a walk, build very deep trees, and check the line
// counting of JBLexStream.
class GrammarTest : public DataUtilTest {
protected:
    // Writes the tables of `grammar` (spoiled as `corrupt` asks) and, for
    // the inputs given, Lark's walks, a block per input.
    std::vector<std::string> Make(const char* grammar, const std::string& path, const std::vector<std::string>& inputs,
                                  const char* corrupt = nullptr) {
        std::string list;
        for (const std::string& in : inputs) {
            std::string escaped;
            // The list file holds one input per line, so a newline inside an input is written as a
            // backslash and n, and an empty input as <empty>.
            for (char c : in) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
            list += (escaped.empty() ? std::string("<empty>") : escaped) + "\n";
        }
        EXPECT_TRUE(jbtest::WriteFileText(dir.file("inputs.txt"), list));
        std::vector<std::string> args = {grammar, path, "--trace", dir.file("inputs.txt")};
        if (corrupt) {
            args.push_back("--corrupt");
            args.push_back(corrupt);
        }
        std::string out;
        EXPECT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/make_grammar_tables.py", args, &out), 0) << out;
        // One block is open from the start, and each "--" closes it and opens the next. That
        // leaves an empty block after the last mark, which pop_back removes: two inputs give two
        // marks, three blocks, two results. With no inputs the result is empty.
        std::vector<std::string> blocks(1);
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line == "--") {
                blocks.emplace_back();
                continue;
            }
            blocks.back() += line + "\n";
        }
        blocks.pop_back();
        return blocks;
    }
    void SetGlobal(const char* name, const std::string& value) {
        // The length is passed explicitly, so the bytes reach Lua as they are, with no quoting or
        // escaping of newlines, quotes or zeros.
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name);
    }
    // The walk of the engine's tree for `input`, in the writer's form.
    std::string Walk(const std::string& input) {
        SetGlobal("input", input);
        // A failed parse leaves no tree, so traverse calls nothing and the list stays empty. That
        // is how "FAIL" is told from "OK", and why a failed input gives exactly "FAIL" and a
        // newline.
        return String(R"(
local out = {}
p:setCallbacks(
  function(id, line, name) out[#out + 1] = "S " .. id .. " " .. line .. " " .. name end,
  function(id) out[#out + 1] = "E " .. id end,
  function(id, line, text) out[#out + 1] = "T " .. id .. " " .. line .. " " .. text end)
p:loadString(input)
p:traverse()
out[#out + 1] = #out > 0 and "OK" or "FAIL"
return table.concat(out, "\n") .. "\n")");
    }
};

TEST_F(GrammarTest, TreesAndCallbackOrderMatchLark) {
    JBTEST_REQUIRE_PYTHON("lark");
    struct Grammar {
        const char* name;
        std::vector<std::string> inputs;
    } const grammars[] = {
        {"sums", {"1+2", "1 + 2\n+ 30", "10+=2+3", "7", "", "1+", "1 ++ 2", "1 $ 2", "  42  "}},
        {"lists", {"", "a", "a! b c!", "a\n!\nb", "!", "abc!!"}},
        {"comments",
         {"a; b;", "a; /* x; y; */ b;", "a; // rest ; c;\nb;", "a; /* one /* two */ b;", "a; // end", "a; /* open",
          "a; */ b;", "x;/**/y;", "p; /* * / ** */ q;"}},
    };
    int compared = 0;
    for (const Grammar& g : grammars) {
        const std::string path = dir.file(std::string(g.name) + ".cgt");
        const std::vector<std::string> want = Make(g.name, path, g.inputs);
        // One walk per input is required before want is indexed by the input's position.
        ASSERT_EQ(want.size(), g.inputs.size()) << g.name;
        SetGlobal("rules", path);
        ASSERT_EQ(Run("p = RUDOParser.new(); p:loadRules(rules)"), 0);
        for (size_t i = 0; i < g.inputs.size(); ++i, ++compared)
            EXPECT_EQ(Walk(g.inputs[i]), want[i]) << g.name << " input '" << g.inputs[i] << "'";
    }
    // Nine, six and nine inputs; a dropped list would otherwise go unnoticed.
    EXPECT_EQ(compared, 24);
}

TEST_F(GrammarTest, TheTableFileLoadsEveryRecord) {
    JBTEST_REQUIRE_PYTHON("lark");
    const std::string lists = dir.file("lists.cgt"), comments = dir.file("comments.cgt");
    // With no inputs given, Make is called just for the table file it writes.
    Make("lists", lists, {});
    Make("comments", comments, {});
    JBCgtTables t;
    ASSERT_TRUE(t.Load(lists.c_str()));
    EXPECT_EQ(t.Validate(), "");
    EXPECT_EQ(t.header, "Compiled Grammar Tables/v1.0");
    EXPECT_EQ(t.name, "lists");
    EXPECT_EQ(t.about, "made from Lark");
    EXPECT_TRUE(t.caseSensitive);
    ASSERT_EQ(t.symbols.size(), 9u);  // EOF, Error, three tokens, four rule heads
    EXPECT_EQ(t.symbols[0].name, "EOF");
    EXPECT_EQ(t.symbols[0].kind, JBCgtTables::END_OF_INPUT);
    EXPECT_EQ(t.symbols[t.startSymbol].name, "start");
    ASSERT_EQ(t.rules.size(), 6u);
    EXPECT_TRUE(t.rules[2].body.empty());  // list: (empty), an entry count of 4
    EXPECT_EQ(t.rules[1].body.size(), 2u);
    // Looks for a DFA state that accepts and has no way on, the smallest record such a state can
    // have.
    bool edgeless = false;
    for (const JBDfaState& d : t.dfaStates) edgeless = edgeless || (d.accepting && d.edges.empty());
    EXPECT_TRUE(edgeless);  // "!" accepted: an entry count of 5

    // A second, smaller grammar over the first keeps only the leading
    // records, each overwritten.
    JBCgtTables big;
    // The larger grammar goes in first, so the second load has surplus records to drop. Symbols or
    // states left over from it would show up in the sizes and names compared below.
    ASSERT_TRUE(big.Load(comments.c_str()));
    const size_t bigSymbols = big.symbols.size();
    ASSERT_TRUE(big.Load(lists.c_str()));
    // Guards the premise of this part: if the comments grammar were not the larger one, nothing
    // would have to shrink.
    EXPECT_LT(t.symbols.size(), bigSymbols);
    EXPECT_EQ(big.symbols.size(), t.symbols.size());
    for (size_t i = 0; i < t.symbols.size(); ++i) EXPECT_EQ(big.symbols[i].name, t.symbols[i].name);
    EXPECT_EQ(big.lalrStates.size(), t.lalrStates.size());
    EXPECT_EQ(big.Validate(), "");
}

TEST_F(GrammarTest, CorruptTablesAreRefusedWithoutACrashOrAHang) {
    JBTEST_REQUIRE_PYTHON("lark");
    struct Case {
        const char* corrupt;
        const char* grammar;
        const char* problem;  // null: loads, parses nothing wrong
    } const cases[] = {
        {"accepting-initial", "sums", "the initial DFA state accepts"},
        {"rule-target", "sums", "reduced rule out of range"},
        {"edge-target", "sums", "DFA edge out of range"},
        {"edge-set", "sums", "DFA edge out of range"},
        {"head-symbol", "lists", "rule head out of range"},
        {"goto-target", "lists", "action target out of range"},
        {"truncate", "comments", nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.corrupt) + ".cgt");
        Make(c.grammar, path, {}, c.corrupt);
        SetGlobal("rules", path);
        // A refusal is reported in the log and not raised as a script error, so the script still
        // has to return 0 and the reason is looked for in the captured text.
        BeginCapture();
        ASSERT_EQ(Run("p = RUDOParser.new(); p:loadRules(rules)"), 0);
        const std::string log = EndCapture();
        if (c.problem) {
            EXPECT_NE(log.find(std::string("Grammar tables refused: ") + c.problem), std::string::npos)
                << c.corrupt << ": " << log;
        }
        // The first three inputs suit the sums, lists and comments grammars in turn, so for each
        // spoiled table there is one that its intact grammar would parse. Getting "FAIL" for all
        // of them shows that the tables are not used.
        for (const char* input : {"1 + 2", "a! b", "a; b;", " ", "", "/* x"})
            EXPECT_EQ(Walk(input), "FAIL\n") << c.corrupt << " '" << input << "'";
    }
    // An empty table set refuses too: a parser with no rules loaded.
    ASSERT_EQ(Run("p = RUDOParser.new()"), 0);
    EXPECT_EQ(Walk("1"), "FAIL\n");
}

TEST_F(GrammarTest, MangledFilesNeverCrashOrHang) {
    JBTEST_REQUIRE_PYTHON("lark");
    const std::string path = dir.file("sums.cgt");
    Make("sums", path, {});
    const std::vector<uint8_t> good = jbtest::ReadFileBytes(path);
    ASSERT_FALSE(good.empty());
    // A fixed seed gives the same sequence of random numbers on each run, so a failing round can
    // be repeated.
    std::mt19937 rng(5);
    int loaded = 0, parsed = 0;
    BeginCapture();  // the refusals are reported; they are not the point here
    for (int round = 0; round < 600; ++round) {
        std::vector<uint8_t> bad = good;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
        // Every fifth round, 120 of the 600, also cuts the file to a random shorter length, which
        // may be zero.
        if (round % 5 == 0) bad.resize(rng() % bad.size());
        JBByteStream stream(static_cast<const void*>(bad.data()), bad.size(), bad.size());
        RUDOParser* p = new RUDOParser;
        // The parser is used here without Lua, so the test holds its own reference and releases it
        // at the end of the round.
        p->Retain();
        p->LoadRules(stream);
        loaded += p->AreTablesValid();
        // Parsing is tried whether or not the tables were accepted, since a parser with refused
        // tables must also return cleanly. The inputs mix valid sums with broken ones.
        for (const char* input : {"1+2+3", "12 += 4", "++", "1 2"}) {
            JBByteStream in(static_cast<const void*>(input), std::strlen(input), std::strlen(input));
            p->Parse(in);
            parsed += p->GetTree() != nullptr;
        }
        p->Release();
    }
    EndCapture();
    // If every mutation were refused, the parsing code would hardly be reached, so some tables
    // must load and some inputs must give a tree.
    EXPECT_GT(loaded, 0);  // some mutations leave working tables
    EXPECT_GT(parsed, 0);
}

TEST_F(GrammarTest, LoadFileAndFailures) {
    JBTEST_REQUIRE_PYTHON("lark");
    const std::string path = dir.file("sums.cgt");
    Make("sums", path, {});
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("ok.txt"), "1 +\n2"));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("bad.txt"), "1 + + 2"));
    SetGlobal("rules", path);
    SetGlobal("ok", dir.file("ok.txt"));
    SetGlobal("bad", dir.file("bad.txt"));
    SetGlobal("missing", dir.file("missing.txt"));
    BeginCapture();
    // "1 +\n2" has three terminals, hence the first 3. The counter is reset before each later
    // walk, so the second 3 proves that the old tree is still there after the missing file, and
    // the 0 that the failed parse removed it. Missing files raise no script error, or the script
    // would not reach its return.
    EXPECT_EQ(String(R"(
p = RUDOParser.new(); p:loadRules(rules)
local n = 0
p:setCallbacks(nil, nil, function(id, line, text) n = n + 1 end)
p:loadFile(ok); p:traverse(); local first = n
p:loadFile(missing); n = 0; p:traverse(); local kept = n   -- a missing file changes nothing
p:loadFile(bad); n = 0; p:traverse(); local after = n      -- a failed parse leaves no tree
p:loadRules(missing)
return first .. " " .. kept .. " " .. after)"),
              "3 3 0");
    const std::string log = EndCapture();
    EXPECT_NE(log.find("File not found: " + dir.file("missing.txt")), std::string::npos) << log;
}

// A load from a traverse callback would free the tree being walked: each is
// a script error there, the walk goes on over the whole of its tree, and
// the same load works once traverse has returned.
TEST_F(GrammarTest, LoadsInsideTraverseAreScriptErrors) {
    JBTEST_REQUIRE_PYTHON("lark");
    const std::string path = dir.file("sums.cgt");
    Make("sums", path, {});
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("two.txt"), "2+2"));
    SetGlobal("rules", path);
    SetGlobal("two", dir.file("two.txt"));
    // All three ways to load are tried, since each of them would replace something the walk
    // depends on.
    for (const char* load : {"p:loadString('2+2')", "p:loadFile(two)", "p:loadRules(rules)"}) {
        SetGlobal("load", load);
        // The load is compiled as a chunk of its own, which cannot see the local p, so the parser
        // and both paths are passed as arguments. It runs in the second start callback, when the
        // walk is under way, and pcall keeps the error there, so the count of terminals shows
        // whether the walk went on to its end.
        EXPECT_EQ(String(R"(
local p = RUDOParser.new(); p:loadRules(rules); p:loadString("1+1+1+1+1+1+1+1")
local doLoad = assert(loadstring("local p, two, rules = ... " .. load))
local k, terms, result = 0, 0, nil
p:setCallbacks(function()
  k = k + 1
  if k == 2 then result = {pcall(doLoad, p, two, rules)} end
end, nil, function() terms = terms + 1 end)
p:traverse()
local during = tostring(result[1]) .. " " .. tostring(result[2]):match("refused while traverse walks the tree") .. " " .. terms
doLoad(p, two, rules)
terms = 0; p:traverse()
return during .. " " .. terms)"),
                  // 8 numbers and 7 plus signs; afterwards "2+2" (or the same tree after loadRules)
                  std::string("false refused while traverse walks the tree 15 ") +
                      (std::strstr(load, "loadRules") ? "15" : "3"))
            << load;
    }
}

TEST_F(GrammarTest, TreesAsDeepAsTheInputIsLongAreWalkedAndFreed) {
    JBTEST_REQUIRE_PYTHON("lark");
    const std::string path = dir.file("sums.cgt");
    Make("sums", path, {});
    // A left-recursive sum of 200000 terms: a chain of 200000 reductions.
    std::string text = "1";
    // One term is there already, so 199999 additions make 200000. Code that recursed once per
    // level would need a stack that deep, both to walk the tree and to free it.
    for (int i = 0; i < 199999; ++i) text += "+1";
    SetGlobal("rules", path);
    SetGlobal("text", text);
    // Loading "1" replaces the deep tree and so frees it while the parser lives on; dropping p and
    // collecting then frees the parser itself. Reaching the return shows that both worked.
    EXPECT_EQ(String(R"(
local p = RUDOParser.new(); p:loadRules(rules)
local starts, ends, terms = 0, 0, 0
p:setCallbacks(function() starts = starts + 1 end, function() ends = ends + 1 end, function() terms = terms + 1 end)
p:loadString(text); p:traverse()
p:loadString("1"); p = nil; collectgarbage()
return starts .. " " .. ends .. " " .. terms)"),
              // start, 200000 sums, 200000 terms; 200000 numbers and 199999 plus signs
              "400001 400001 399999");
}

TEST(LexStream, CountsLinesBothWays) {
    const char text[] = "a\nb\n\nc";
    JBByteStream s(static_cast<const void*>(text), 6, 6);
    JBLexStream lex(&s);
    char buf[8];
    EXPECT_EQ(lex.ReadBytes(buf, 100).size, 6u);  // cut to what is left
    EXPECT_EQ(lex.GetLine(), 4u);
    EXPECT_EQ(lex.SetCursor(2), 0u);
    EXPECT_EQ(lex.GetLine(), 2u);
    EXPECT_EQ(lex.SetCursor(5), 0u);
    EXPECT_EQ(lex.GetLine(), 4u);
    // Offset 7 lies past the six bytes: the move is refused with a non-zero result, and cursor and
    // line stay where they were.
    EXPECT_NE(lex.SetCursor(7), 0u);
    EXPECT_EQ(lex.GetCursor(), 5u);
    EXPECT_EQ(lex.GetLine(), 4u);
    // A lexer stream over no stream reports no capabilities and refuses even a move to 0.
    JBLexStream none(nullptr);
    EXPECT_EQ(none.GetCaps(), 0u);
    EXPECT_NE(none.SetCursor(0), 0u);
}

}  // namespace

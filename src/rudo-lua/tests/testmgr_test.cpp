// The test manager: the results tree, failures climbing one level per
// close, the coroutine's stack lines, "assert", the step function, and
// "log.json" against Python's own JSON writer.
#include "RudoLuaTestFixture.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-lua/debug/RUDOTestMgr.h"

namespace {

// Moves the working directory into the test's own directory, because the manager writes "log.json"
// relative to it; Log() then reads the file from there.
class TestMgrTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RegisterCoreClasses();
        RUDORegisterLuaClass<RUDOTestMgr>();
        ASSERT_TRUE(JBFileSys::SetWorkingDirectory(dir.path().c_str()));
    }
    // Reads the file anew at each call, so a test always sees the latest write.
    std::string Log() {
        std::vector<uint8_t> bytes = jbtest::ReadFileBytes(dir.file("log.json"));
        return std::string(bytes.begin(), bytes.end());
    }
    RUDOTestMgr* Mgr() { return RUDOTestMgr::Get(); }
};

}  // namespace

// An error marks only the innermost open test. Each popTest then hands the failure to the parent,
// so it takes one close to reach child and a second to reach root. The table mid, taken before the
// first close, has to keep the earlier picture although the tests change afterwards.
TEST_F(TestMgrTest, FailuresClimbOneLevelWhenTheFailedTestCloses) {
    BeginCapture();
    ASSERT_EQ(Run("RUDOTestMgr.suite ('suite')\n"
                  "RUDOTestMgr.pushTest ('root')\n"
                  "  RUDOTestMgr.comment ('first note')\n"
                  "  RUDOTestMgr.pushTest ('child')\n"
                  "    RUDOTestMgr.pushTest ('grandchild')\n"
                  "      RUDOTestMgr.error ('went wrong')\n"
                  "      mid = RUDOTestMgr.results ()\n"
                  "    assert (RUDOTestMgr.popTest () == true)\n"
                  "  assert (RUDOTestMgr.popTest () == true)\n"
                  "  RUDOTestMgr.pushTest ('sibling')\n"
                  "  assert (RUDOTestMgr.popTest () == true)\n"
                  "last = RUDOTestMgr.popTest ()\n"
                  "r = RUDOTestMgr.results ()"),
              0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("grandchild - FAILED\nwent wrong\n\n"), std::string::npos) << log;
    // popTest tells whether a test is still open after the close, not whether the closed one
    // passed: it was true for the failed grandchild and is false here because root was the last.
    EXPECT_TRUE(Bool("return last == false"));
    // While the grandchild was open only it had failed.
    EXPECT_TRUE(
        Bool("return mid.passed == true and mid.children [1].passed == true and "
             "mid.children [1].children [1].passed == false"));
    EXPECT_TRUE(Bool("return r.name == 'root' and r.passed == false and r.comments [1] == 'first note'"));
    // A test that failed only through its child has an empty error text, while one that passed has
    // no error field at all.
    EXPECT_TRUE(Bool("local c = r.children [1] return c.name == 'child' and c.passed == false and c.error == ''"));
    EXPECT_TRUE(Bool("return r.children [1].children [1].error == 'went wrong\\n'"));
    EXPECT_TRUE(Bool("local s = r.children [2] return s.passed == true and s.error == nil and #s.children == 0"));
    EXPECT_NE(Log().find("\"name\": \"grandchild\""), std::string::npos) << Log();
}

TEST_F(TestMgrTest, ErrorWithoutACoroutineMarksTheTestFailed) {
    ASSERT_EQ(Run("RUDOTestMgr.pushTest ('t') RUDOTestMgr.error ('plain') RUDOTestMgr.popTest ()"), 0);
    EXPECT_TRUE(Bool("local r = RUDOTestMgr.results () return r.passed == false and r.error == 'plain\\n'"));
    EXPECT_NE(Log().find("\"passed\": false"), std::string::npos) << Log();
}

// co stays suspended inside inner, so its stack still holds both Lua functions when the error is
// recorded. The coroutine made from print has no Lua function to list, and its error is the
// message alone.
TEST_F(TestMgrTest, ErrorTakesTheStackLinesOfTheGivenCoroutine) {
    ASSERT_EQ(Run("local function inner () coroutine.yield () end\n"
                  "local function outer () inner () end\n"
                  "co = coroutine.create (outer) coroutine.resume (co)\n"
                  "RUDOTestMgr.pushTest ('t')\n"
                  "RUDOTestMgr.error ('msg', co)\n"
                  "RUDOTestMgr.error ('native only', coroutine.create (print))\n"
                  "first = RUDOTestMgr.results ().error\n"
                  "RUDOTestMgr.error ('msg', co)\n"
                  "again = RUDOTestMgr.results ().error"),
              0);
    lua_getfield(L, LUA_GLOBALSINDEX, "again");
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(text.rfind("msg\n - line 1 in test:inner ()\n - line 2 in test:", 0), 0u) << text;
    EXPECT_TRUE(Bool("return first == 'native only\\n'")) << "the second error replaces the first";
}

TEST_F(TestMgrTest, AssertRaisesItsMessageAndPassesWithoutArguments) {
    EXPECT_TRUE(Bool("local ok, e = pcall (RUDOTestMgr.assert, false, 'boom') return not ok and e == 'boom'"));
    EXPECT_TRUE(Bool("local ok, e = pcall (RUDOTestMgr.assert, false) return not ok and e == nil"));
    // The message need not be a string: the table arrives in pcall as the very error value.
    EXPECT_TRUE(Bool("local ok, e = pcall (RUDOTestMgr.assert, nil, { 1 }) return not ok and e [1] == 1"));
    // No argument passes although an explicit nil fails above, so the two must be told apart by
    // argument count or type "none".
    EXPECT_TRUE(Bool("return pcall (RUDOTestMgr.assert)"));
    // 0 is true in Lua, so the message 'x' is not raised.
    EXPECT_TRUE(Bool("return pcall (RUDOTestMgr.assert, 0, 'x')"));
    EXPECT_TRUE(Bool("return pcall (RUDOTestMgr.assert, true)"));
}

TEST_F(TestMgrTest, PopWithoutTestsAndANewRunReplacesTheOld) {
    EXPECT_TRUE(Bool("return RUDOTestMgr.results () == nil and RUDOTestMgr.popTest () == false"));
    // The shell's test fails for a missing file: a pop with nothing open must not have written the
    // log.
    EXPECT_FALSE(jbtest::RunCommand("test -e " + jbtest::ShellQuote(dir.file("log.json"))) == 0);
    ASSERT_EQ(Run("RUDOTestMgr.pushTest ('one') RUDOTestMgr.popTest ()"), 0);
    // The file is removed so that finding it again below proves that the pop wrote it, even with
    // no test open.
    ASSERT_EQ(std::remove(dir.file("log.json").c_str()), 0);
    EXPECT_TRUE(Bool("return RUDOTestMgr.popTest () == false"));
    EXPECT_NE(Log().find("\"one\""), std::string::npos) << "written again while a root exists";
    // A push while no test is open starts a new root, which replaces 'one' in the results and in
    // the file.
    ASSERT_EQ(Run("RUDOTestMgr.pushTest ('two') RUDOTestMgr.popTest ()"), 0);
    EXPECT_TRUE(Bool("local r = RUDOTestMgr.results () return r.name == 'two' and #r.children == 0"));
    EXPECT_EQ(Log().find("\"one\""), std::string::npos);
    // Without a name the suite takes the current path as its name; the call also drops the results
    // of the earlier run.
    ASSERT_EQ(Run("RUDOTestMgr.suite ()"), 0);
    EXPECT_TRUE(Bool("return RUDOTestMgr.results () == nil"));
    EXPECT_EQ(Mgr()->GetSuiteName(), JBFileSys::GetCurrentPath());
    // Comments and errors without an open test do nothing.
    ASSERT_EQ(Run("RUDOTestMgr.comment ('x') RUDOTestMgr.error ('y')"), 0);
    EXPECT_TRUE(Bool("return RUDOTestMgr.results () == nil"));
}

// An error in the step function must end up in the log and not leave Step, so the calls after it
// still run.
TEST_F(TestMgrTest, TheStepFunctionRunsEachStepAndItsErrorsAreReported) {
    ASSERT_EQ(Run("steps = 0 RUDOTestMgr.setStepFunc (function () steps = steps + 1 end)"), 0);
    Mgr()->Step();
    Mgr()->Step();
    EXPECT_TRUE(Bool("return steps == 2"));
    ASSERT_EQ(Run("RUDOTestMgr.setStepFunc (function () error ('step failed') end)"), 0);
    BeginCapture();
    Mgr()->Step();
    EXPECT_NE(EndCapture().find("step failed"), std::string::npos);
    ASSERT_EQ(Run("RUDOTestMgr.setStepFunc ()"), 0);
    Mgr()->Step();
    // The count stays at 2 because the counting function was replaced before the last two steps.
    EXPECT_TRUE(Bool("return steps == 2"));
    // All four steps, the failing one included, have to leave the stack balanced.
    EXPECT_EQ(lua_gettop(L), 0);
}

// The comparison is byte for byte, so key order, the indent of four, escapes and the final newline
// all have to match. The tree covers a quote, a tab, a slash, a line break and empty lists.
TEST_F(TestMgrTest, LogJsonEqualsPythonsJsonOfTheSameResults) {
    JBTEST_REQUIRE_PYTHON("json");
    ASSERT_EQ(Run("RUDOTestMgr.pushTest ('root')\n"
                  "RUDOTestMgr.comment ('a \"quoted\" note\\twith tab')\n"
                  "RUDOTestMgr.comment ('second / slash')\n"
                  "RUDOTestMgr.pushTest ('empty')\n"
                  "RUDOTestMgr.popTest ()\n"
                  "RUDOTestMgr.pushTest ('bad')\n"
                  "RUDOTestMgr.error ('line one\\nline two')\n"
                  "RUDOTestMgr.popTest ()\n"
                  "RUDOTestMgr.popTest ()"),
              0);
    // The passed test 'empty' has no 'error' key, whereas root, failed only through 'bad', has an
    // empty one.
    const char* python =
        "import json, sys\n"
        "tree = {'name': 'root', 'passed': False, 'error': '', 'comments': ['a \"quoted\" note\\twith tab',\n"
        "        'second / slash'], 'children': [\n"
        "    {'name': 'empty', 'passed': True, 'comments': [], 'children': []},\n"
        "    {'name': 'bad', 'passed': False, 'error': 'line one\\nline two\\n', 'comments': [], 'children': []}]}\n"
        "sys.stdout.write(json.dumps(tree, indent=4, sort_keys=True) + '\\n')\n";
    std::string expected;
    ASSERT_EQ(jbtest::RunPythonCode(python, {}, &expected), 0);
    EXPECT_EQ(Log(), expected);
}

// Lua's escapes are decimal: \255 is the byte 0xFF, which never occurs in UTF-8, and \200 is 0xC8,
// a lead byte with nothing following it.
TEST_F(TestMgrTest, TextThatIsNotUtf8IsLeftOutOfTheJson) {
    ASSERT_EQ(Run("RUDOTestMgr.pushTest ('bad \\255 name')\n"
                  "RUDOTestMgr.comment ('kept') RUDOTestMgr.comment ('\\200') RUDOTestMgr.popTest ()"),
              0);
    std::string log = Log();
    // The whole name entry is dropped, not just the bad byte, and the rest of the test is still
    // written.
    EXPECT_EQ(log.find("\"name\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"kept\""), std::string::npos) << log;
    EXPECT_TRUE(Bool("return #RUDOTestMgr.results ().comments == 2")) << "the results table keeps them";
}

TEST_F(TestMgrTest, WrongArgumentTypesAreReportedAndIgnored) {
    ASSERT_EQ(Run("RUDOTestMgr.pushTest ('t')"), 0);
    BeginCapture();
    // The run still returns 0: a wrong type is logged and the call skipped, without raising a Lua
    // error.
    ASSERT_EQ(Run("RUDOTestMgr.comment (5)"), 0);
    EXPECT_NE(EndCapture().find("Param type mismatch at position 1"), std::string::npos);
    EXPECT_TRUE(Bool("return #RUDOTestMgr.results ().comments == 0"));
    // The colon form is the same call.
    ASSERT_EQ(Run("RUDOTestMgr:comment ('colon')"), 0);
    // The colon passes RUDOTestMgr itself as the first argument, which has to be skipped before
    // the text is read. Being comment 1 also confirms that the 5 was not stored.
    EXPECT_TRUE(Bool("return RUDOTestMgr.results ().comments [1] == 'colon'"));
}

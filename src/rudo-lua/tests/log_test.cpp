// The log level filter, the report framing, the shared checks and the Lua
// face "RUDOLogMgr".
#include "RudoLuaTestFixture.h"

namespace {

// Its 65 characters open a framed report, so the length also serves as the offset where the
// message text begins.
const std::string kDashes = std::string(64, '-') + "\n";

// Wraps the state Lua passes in, so that the check reads this call's own arguments. The result of
// the check is dropped: what the test looks at is the report, and Lua gets no values back.
int CheckUN(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLogMgr::CheckParams(state, "UN");
    return 0;
}

}  // namespace

TEST_F(RudoLuaTest, LogFAddsNewlineOnlyWhenTheFormatLacksOne) {
    BeginCapture();
    RUDOLogMgr::LogF(nullptr, LOG_ERROR, "abc");
    RUDOLogMgr::LogF(nullptr, LOG_ERROR, "def\n");
    const char* empty = "";  // (a literal "" would draw the empty-format warning)
    RUDOLogMgr::LogF(nullptr, LOG_ERROR, empty);
    // The test looks at the format, not at the formatted text.
    RUDOLogMgr::LogF(nullptr, LOG_ERROR, "%s", "ghi\n");
    // Traced: "abc" gains a newline, "def\n" stays as it is, the empty format writes nothing, and
    // "%s" lacks a newline itself, so "ghi\n" ends up with two.
    EXPECT_EQ(EndCapture(), "abc\ndef\nghi\n\n");
}

TEST_F(RudoLuaTest, ReportWithLuaStateIsFramedAndTraced) {
    lua_register(L, "checkUN", CheckUN);
    BeginCapture();
    // newproxy gives a userdata, which satisfies "U". The second argument is absent and reads as
    // nil, so "N" fails at position 2. The call stands on the chunk's second line, hence "test:2"
    // in the trace.
    ASSERT_EQ(Run("local u = newproxy()\ncheckUN(u)"), 0);
    const std::string golden =
        kDashes +
        "Param type mismatch at position 2: expected a 'number' but got a 'nil' (checkUN, argument 2, "
        "which wants a number)\n"
        "\n"
        "stack traceback:\n"
        "\t[C] in function 'checkUN'\n"
        "\ttest:2 in main chunk\n"
        "\n";
    EXPECT_EQ(EndCapture(), golden);
}

TEST_F(RudoLuaTest, LevelFilter) {
    JBLog* log = JBLog::Current();
    BeginCapture();
    log->SetLevel(LOG_ERROR);
    // The levels run from 0 to 6. With the limit at LOG_ERROR (3) a line passes when its level is
    // at least 3, which leaves 3, 4, 5 and 6.
    for (uint32_t level = LOG_DEBUG; level <= LOG_REPORT; ++level) RUDOLogMgr::LogF(nullptr, level, "%u", level);
    log->SetLevel(LOG_NONE);
    // LOG_NONE (5) does not silence everything: levels 5 and 6 still pass. The angle brackets tell
    // this round's lines from the first one's.
    for (uint32_t level = LOG_DEBUG; level <= LOG_REPORT; ++level) RUDOLogMgr::LogF(nullptr, level, "<%u>", level);
    log->SetLevel(LOG_DEBUG);
    EXPECT_EQ(EndCapture(), "3\n4\n5\n6\n<5>\n<6>\n");
}

TEST_F(RudoLuaTest, ChecksOfIndexAndFile) {
    BeginCapture();
    // The index counts from zero but the message counts from one: index 3 of 3 is reported as 4 in
    // [1, 3]. A count of zero has no range to print, so it gets a message of its own.
    EXPECT_TRUE(RUDOLogMgr::CheckIndex(2, 3, nullptr));
    EXPECT_FALSE(RUDOLogMgr::CheckIndex(3, 3, nullptr));
    EXPECT_FALSE(RUDOLogMgr::CheckIndex(0, 0, nullptr));
    EXPECT_FALSE(RUDOLogMgr::CheckFileExists(dir.file("missing.txt").c_str(), nullptr));
    jbtest::WriteFileText(dir.file("here.txt"), "x");
    EXPECT_TRUE(RUDOLogMgr::CheckFileExists(dir.file("here.txt").c_str(), nullptr));
    EXPECT_EQ(EndCapture(),
              "Index 4 is out of acceptable range [1, 3]\n"
              "Nothing reserved\n"
              "File not found: " +
                  dir.file("missing.txt") + "\n");
}

TEST_F(RudoLuaTest, LuaLogFormsTheTagLevelAndMessage) {
    RegisterCoreClasses();
    BeginCapture();
    // A lone string takes the tag RUDO and level 1. A lone number is taken as the level, with an
    // empty message. Percent signs pass through unformatted and no newline is added, so the four
    // results run together.
    ASSERT_EQ(Run("RUDOLogMgr.log('hello')\n"
                  "RUDOLogMgr.log(2, 'net', 'down')\n"
                  "RUDOLogMgr.log(4)\n"
                  "RUDOLogMgr.log('%d %s|')\n"),
              0);
    EXPECT_EQ(EndCapture(), "[RUDO-1] hello[net-2] down[RUDO-4] [RUDO-1] %d %s|");
}

TEST_F(RudoLuaTest, LuaSetLogLevelAndConstants) {
    RegisterCoreClasses();
    BeginCapture();
    // After setLogLevel(3) the lines of level 1 and 2 are dropped. Called without an argument it
    // acts like level 5, which is why the fatal line is dropped while 5 and 6 are written.
    ASSERT_EQ(Run("assert(RUDOLogMgr.LOG_DEBUG == 0 and RUDOLogMgr.LOG_STATUS == 1 and RUDOLogMgr.LOG_WARNING == 2)\n"
                  "assert(RUDOLogMgr.LOG_ERROR == 3 and RUDOLogMgr.LOG_FATAL == 4 and RUDOLogMgr.LOG_NONE == 5)\n"
                  "assert(RUDOLogMgr.LOG_REPORT == 6 and RUDOLogMgr.isDebugBuild() == false)\n"
                  "RUDOLogMgr.setLogLevel(3)\n"
                  "RUDOLogMgr.log(1, 'a', 'status ')\n"
                  "RUDOLogMgr.log(2, 'a', 'warning ')\n"
                  "RUDOLogMgr.log(3, 'a', 'error ')\n"
                  "RUDOLogMgr.setLogLevel()\n"
                  "RUDOLogMgr.log(4, 'a', 'fatal ')\n"
                  "RUDOLogMgr.log(5, 'a', 'none ')\n"
                  "RUDOLogMgr.log(6, 'a', 'report')\n"),
              0);
    // The script left the log at a high level; put it back to the lowest one.
    JBLog::Current()->SetLevel(LOG_DEBUG);
    EXPECT_EQ(EndCapture(), "[a-3] error [a-5] none [a-6] report");
}

TEST_F(RudoLuaTest, LuaOpenFileRedirectsAndClosesQuietly) {
    RegisterCoreClasses();
    std::string path = dir.file("game.log");
    std::string bad = dir.file("no/such/dir/x.log");
    // The paths go in as globals, so no character in them needs escaping inside the script text.
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "LOGPATH");
    lua_pushstring(L, bad.c_str());
    lua_setglobal(L, "BADPATH");
    ASSERT_EQ(Run("RUDOLogMgr.openFile(LOGPATH)\n"
                  "RUDOLogMgr.log('to file')\n"
                  "RUDOLogMgr.openFile(BADPATH)\n"  // closes the first; output back on stdout
                  "RUDOLogMgr.closeFile()\n"),
              0);
    // The failed second open leaves neither a redirect nor a log file behind, and the closeFile
    // after it had nothing to close.
    EXPECT_EQ(JBLog::Current()->GetRedirectFile(), nullptr);
    EXPECT_EQ(RUDOLogMgr::Get()->GetLogFile(), nullptr);
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[RUDO-1] to file");

    // "openFile" checks its one string even with type checking off.
    BeginCapture();
    ASSERT_EQ(Run("RUDOLogMgr.setTypeCheckLuaParams(false)\nRUDOLogMgr.openFile(5)\n"), 0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("Param type mismatch at position 1: expected a 'string' but got a 'number'"), std::string::npos)
        << log;
    // The switch was still off, so the report above did not come from checking being turned on
    // again.
    EXPECT_FALSE(RUDOLogMgr::Get()->GetTypeCheckLuaParams());
}

TEST_F(RudoLuaTest, TypeCheckSwitchSkipsBindingChecks) {
    RUDOLuaState state(L);
    RUDOLogMgr* mgr = RUDOLogMgr::Affirm();
    ASSERT_NE(mgr, nullptr);
    // With an empty stack there is no value at position 1, so "N" has to fail while checking is on
    // and passes once it is off.
    lua_settop(L, 0);
    BeginCapture();
    EXPECT_FALSE(RUDOLogMgr::CheckParams(state, "N"));
    mgr->SetTypeCheckLuaParams(false);
    EXPECT_TRUE(RUDOLogMgr::CheckParams(state, "N"));
    mgr->SetTypeCheckLuaParams(true);
    std::string log = EndCapture();
    EXPECT_EQ(log.find("Param type mismatch at position 1"), kDashes.size()) << log;
}

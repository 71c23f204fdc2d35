// A script's tagged line as the log manager writes it: "[tag-level]
// message", filtered by the context log's level, the message's own percent
// signs kept as they are and a long message whole.
#include <string>

#include "RudoLuaTestFixture.h"

TEST_F(RudoLuaTest, LogTaggedFramesAndFiltersByLevel) {
    JBLog* log = JBLog::Current();
    const uint32_t kept = log->GetLevel();
    log->SetLevel(LOG_WARNING);
    const std::string longMessage(5000, 'x');
    const struct {
        uint32_t level;
        const char* tag;
        std::string message;
        std::string logged;
    } cases[] = {
        {LOG_ERROR, "RUDO", "hello\n", "[RUDO-" + std::to_string(LOG_ERROR) + "] hello\n"},
        {LOG_WARNING, "game", "100% %s %d\n", "[game-" + std::to_string(LOG_WARNING) + "] 100% %s %d\n"},
        {LOG_STATUS, "RUDO", "below the level\n", ""},
        {LOG_DEBUG, "RUDO", "below the level\n", ""},
        {LOG_FATAL, "", longMessage + "\n", "[-" + std::to_string(LOG_FATAL) + "] " + longMessage + "\n"},
    };
    for (const auto& c : cases) {
        BeginCapture();
        RUDOLogMgr::LogTagged(c.level, c.tag, c.message.c_str());
        EXPECT_EQ(EndCapture(), c.logged) << c.level << " " << c.tag;
    }
    log->SetLevel(kept);
}

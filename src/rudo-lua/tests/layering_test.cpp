// The reporter and the state wrapper stand below the object model: their
// headers must not bring it in (the object model reports through them).
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaState.h"

#ifdef RUDO_LUA_FACE_BASE
#error "the reporter or the state wrapper includes the object model"
#endif

#include <gtest/gtest.h>

#include "jb-vfs/JBVfsStdio.h"
#include "testing/JBTestSupport.h"

TEST(Layering, ReporterFramesAStateReportWithoutTheObjectModel) {
    jb_vfs_init();
    jbtest::TempDir dir;
    std::string path = dir.file("log.txt");
    JBVfsFile* file = jb_fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    JBLog::Current()->SetRedirectFile(file);
    lua_State* L = luaL_newstate();
    RUDOLuaState state(L);
    RUDOLogReporter::LogF(&state, LOG_ERROR, "plain %d", 7);
    lua_close(L);
    JBLog::Current()->SetRedirectFile(nullptr);
    jb_fclose(file);
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind(std::string(64, '-') + "\nplain 7\n\nstack traceback:", 0), 0u) << text;
}

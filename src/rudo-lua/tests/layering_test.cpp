// The reporter and the state wrapper stand below the object model: their
// headers must not bring it in (the object model reports through them).
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaState.h"

#ifdef RUDO_LUA_FACE_BASE
#error "the reporter or the state wrapper includes the object model"
#endif

#include <gtest/gtest.h>

#include "testing/JBLogCapture.h"

TEST(Layering, ReporterFramesAStateReportWithoutTheObjectModel) {
    jb_vfs_init();
    jbtest::TempDir dir;
    JBLogCapture capture;
    ASSERT_TRUE(capture.Begin(dir.file("log.txt")));
    lua_State* L = luaL_newstate();
    RUDOLuaState state(L);
    RUDOLogReporter::LogF(&state, LOG_ERROR, "plain %d", 7);
    lua_close(L);
    std::string text = capture.End();
    EXPECT_EQ(text.rfind(std::string(64, '-') + "\nplain 7\n\nstack traceback:", 0), 0u) << text;
}

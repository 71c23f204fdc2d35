// RUDOLogMgr: the Lua singleton "RUDOLogMgr" ("log", "openFile",
// "closeFile", "setLogLevel", "setTypeCheckLuaParams", "isDebugBuild" and the
// LOG_* constants, in RUDOLogMgrLua.cpp) and the owner of the log file. The
// report itself (RUDOLogMgr::LogF and the shared checks) comes from
// RUDOLogReporter (RUDOLogReport.h), which does not need the object model.
//
// The argument check a hand-written binding runs on entry is
// RUDOLogMgr::CheckParams (state, letters): it checks from index 1,
// verbosely, while type checking is switched on (the default). Methods
// written as face rows (object/RUDOLuaFace.h) get the same check from the
// face.
#pragma once

#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOLogMgr : public RUDOLogReporter, public JBContextClass<RUDOLogMgr, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOLogMgr)
    RUDOLogMgr();
    ~RUDOLogMgr() override;  // closes the log file

    using RUDOLogReporter::LogF;
    using RUDOLogReporter::LogV;

    // True when type checking is off or the arguments from 1 match the letters.
    static bool CheckParams(const RUDOLuaState& state, const char* letters) {
        if (!letters || !JBLog::Current()->GetTypeCheckLuaParams()) return true;
        return state.CheckParams(1, letters, true);
    }

    // A script's line: "[tag-level] message" at `level`, when the level
    // passes the context log's filter.
    static void LogTagged(uint32_t level, const char* tag, const char* message);
    // LogTagged with (tag, message) when both are given; a message alone
    // (`second` null) is tagged "RUDO".
    static void LogTaggedOrPlain(uint32_t level, const char* first, const char* second) {
        LogTagged(level, second ? first : "RUDO", second ? second : first);
    }

    // --- log file -------------------------------------------------------------------
    void OpenFile(const char* path);
    void CloseFile();
    JBVfsFile* GetLogFile() const { return mLogFile; }

    // The switch lives in the context's log, so that the reporter and the
    // faces read it without the log manager.
    bool GetTypeCheckLuaParams() const { return JBLog::Current()->GetTypeCheckLuaParams(); }
    void SetTypeCheckLuaParams(bool on) { JBLog::Current()->SetTypeCheckLuaParams(on); }

private:
    JBVfsFile* mLogFile = nullptr;
};

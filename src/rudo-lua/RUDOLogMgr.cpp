// RUDOLogMgr: the log file it owns.
#include "rudo-lua/RUDOLogMgr.h"

#include "jb-vfs/JBVfsStdio.h"

RUDOLogMgr::RUDOLogMgr() { JB_RTTI_INIT(RUDOLuaObject); }

RUDOLogMgr::~RUDOLogMgr() { CloseFile(); }

// --- log file --------------------------------------------------------------------------------

void RUDOLogMgr::OpenFile(const char* path) {
    CloseFile();
    if (!path) return;
    JBVfsFile* file = jb_fopen(path, "w");
    if (!file) return;
    mLogFile = file;
    JBLog::Current()->SetRedirectFile(file);
}

void RUDOLogMgr::CloseFile() {
    if (!mLogFile) return;
    jb_fclose(mLogFile);
    mLogFile = nullptr;
    JBLog* log = JBLog::Current();
    log->SetRedirectFile(nullptr);
}

// RUDOLogMgr: the log file it owns, and the lines scripts log with a tag.
#include "rudo-lua/RUDOLogMgr.h"

#include <cstdio>
#include <string>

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

void RUDOLogMgr::LogTagged(uint32_t level, const char* tag, const char* message) {
    JBLog* log = JBLog::Current();
    if (!log->IsEnabled(level)) return;
    std::string text;
    const int n = snprintf(nullptr, 0, "[%s-%d] %s", tag, (int)level, message);
    if (n > 0) {
        text.resize((size_t)n + 1);
        snprintf(&text[0], text.size(), "[%s-%d] %s", tag, (int)level, message);
        text.resize((size_t)n);
    }
    log->LogText(level, nullptr, text.c_str());
}

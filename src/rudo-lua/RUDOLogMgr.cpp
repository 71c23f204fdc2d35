// RUDOLogMgr: the log file it owns, and the lines scripts log with a tag.
#include "rudo-lua/RUDOLogMgr.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsReplaceFile.h"
#include "jb-vfs/JBVfsStdio.h"

RUDOLogMgr::RUDOLogMgr() { JB_RTTI_INIT(RUDOLuaObject); }

RUDOLogMgr::~RUDOLogMgr() { CloseFile(); }

// --- log file --------------------------------------------------------------------------------

void RUDOLogMgr::OpenFile(const char* path) {
    CloseFile();
    if (!path) return;
    // A running record, written as it goes (a new log replaces the old one
    // from its first line); a file that does not open is reported.
    errno = 0;
    JBVfsFile* file = jb_fopen(path, "w");
    if (!file) {
        jb_report_save_failure("RUDOLogMgr.openFile", JBVfsFileSystem::Get()->GetAbsoluteFilePath(path),
                               errno ? std::strerror(errno) : "it does not open");
        return;
    }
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

// JBLog and the reporter: the level filter, the report framing and the
// shared checks.
#include "rudo-lua/RUDOLogReport.h"

#include <cstring>
#include <string>

#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLuaState.h"

// --- JBLog ------------------------------------------------------------------------

JBLog::JBLog() { JB_RTTI_INIT(RTTIBase); }

JBLog::~JBLog() {}

JBLog* JBLog::Current() {
    if (JBLog* log = Get()) return log;
    // Reports made outside any context (start-up, tests) still print.
    static JBLog* fallback = new JBLog;
    return fallback;
}

namespace {
void AffirmLogHook(JBContext*) { JBLog::Affirm(); }
}  // namespace

void JBLog::InstallContextHook() { JBContextMgr::SetCreateHook(AffirmLogHook); }

void JBLog::LogV(uint32_t level, JBVfsFile* file, const char* format, va_list args) {
    if (!IsEnabled(level)) return;
    if (!file) file = mRedirectFile;
    if (file) jb_vfprintf(file, format, args);
    else jb_vprintf(format, args);
}

void JBLog::LogF(uint32_t level, JBVfsFile* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(level, file, format, args);
    va_end(args);
}

void JBLog::LogText(uint32_t level, JBVfsFile* file, const char* text) { LogF(level, file, "%s", text); }

// --- the report ----------------------------------------------------------

void RUDOLogReporter::LogV(const RUDOLuaState* state, uint32_t level, const char* format, va_list args) {
    JBLog* log = JBLog::Current();
    if (!log->IsEnabled(level)) return;
    bool framed = state && state->GetLuaState();
    if (framed) log->LogF(level, nullptr, "----------------------------------------------------------------\n");
    log->LogV(level, nullptr, format, args);
    // The test looks at the format string, not at the formatted text.
    size_t len = format ? strlen(format) : 0;
    if (len > 0 && format[len - 1] != '\n') log->LogF(level, nullptr, "\n");
    if (framed) {
        log->LogF(level, nullptr, "\n");
        state->LogStackTrace(level, nullptr, nullptr, 0);
        log->LogF(level, nullptr, "\n");
    }
}

void RUDOLogReporter::LogF(const RUDOLuaState* state, uint32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(state, level, format, args);
    va_end(args);
}

void RUDOLogReporter::LogF(lua_State* L, uint32_t level, const char* format, ...) {
    RUDOLuaState state(L);
    va_list args;
    va_start(args, format);
    LogV(L ? &state : nullptr, level, format, args);
    va_end(args);
}

void RUDOLogReporter::LogF(std::nullptr_t, uint32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(nullptr, level, format, args);
    va_end(args);
}

// --- shared checks ---------------------------------------------------------------------

bool RUDOLogReporter::CheckFileExists(const char* path, const RUDOLuaState* state) {
    if (path && JBFileSys::CheckFileExists(path)) return true;
    std::string abs = JBFileSys::GetAbsoluteFilePath(path ? path : "");
    LogF(state, LOG_ERROR, "File not found: %s\n", abs.c_str());
    return false;
}

bool RUDOLogReporter::CheckIndex(uint64_t index, uint64_t size, const RUDOLuaState* state) {
    if (size == 0) {
        LogF(state, LOG_ERROR, "Nothing reserved\n");
        return false;
    }
    if (index < size) return true;
    LogF(state, LOG_ERROR, "Index %d is out of acceptable range [%d, %d]\n", (int)(index + 1), 1, (int)size);
    return false;
}

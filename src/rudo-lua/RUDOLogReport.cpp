// JBLog and the reporter: the level filter, the report framing and the
// shared checks.
#include "rudo-lua/RUDOLogReport.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLuaState.h"

// --- JBLog ------------------------------------------------------------------------

JBLog::JBLog() { JB_RTTI_INIT(RTTIBase); }

JBLog::~JBLog() {}

JBLog* JBLog::Current() {
    // The fallback is created on first use and never deleted, so it stays usable until the process
    // ends. Its level and switches are its own: settings made on it do not carry over to a
    // context's log.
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

namespace {

// "name at main.lua:3: " and the first line of the report: the C function
// running (the method refused) and the script line that called it.
std::string DescribeRefusal(lua_State* L, const char* format, va_list args) {
    // Longer messages are cut to 511 characters here; this affects only the stored refusal, not
    // the printed report.
    char text[512];
    va_list copy;
    // Formatting consumes a va_list, and LogV still needs args to print the same report
    // afterwards, so the work is done on a copy.
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format ? format : "", copy);
    va_end(copy);
    // Keeps the first line only. Without a newline strcspn returns the length, and the write
    // merely replaces the terminator.
    text[std::strcspn(text, "\n")] = 0;
    std::string out;
    lua_Debug ar;
    // Level 0 is the function now running. Its name is used only when it is a C function and Lua
    // can tell what it was called as; otherwise the text starts with the script line.
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "nS", &ar) && ar.what && *ar.what == 'C' && ar.name) out = ar.name;
    const std::string line = RUDOLuaState(L).GetScriptLine();
    if (!line.empty()) out += (out.empty() ? "at " : " at ") + line;
    // With both parts known the result is "name at main.lua:3: text", with the line alone "at
    // main.lua:3: text", and with neither just the text.
    return out.empty() ? text : out + ": " + text;
}

}  // namespace

void RUDOLogReporter::LogV(const RUDOLuaState* state, uint32_t level, const char* format, va_list args) {
    JBLog* log = JBLog::Current();
    bool framed = state && state->GetLuaState();
    // Stands before the level test so that a report the filter drops is still remembered. Warnings
    // and reports without a state leave the previous refusal in place.
    if (framed && (level == LOG_ERROR || level == LOG_FATAL))
        log->SetLastRefusal(DescribeRefusal(state->GetLuaState(), format, args));
    if (!log->IsEnabled(level)) return;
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
    // A null L has to become a null state pointer, which selects the plain report without dashes
    // and traceback.
    LogV(L ? &state : nullptr, level, format, args);
    va_end(args);
}

// A literal nullptr would convert equally well to either pointer type, so this overload is what
// keeps such calls from being ambiguous.
void RUDOLogReporter::LogF(std::nullptr_t, uint32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(nullptr, level, format, args);
    va_end(args);
}

// --- shared checks ---------------------------------------------------------------------

bool RUDOLogReporter::CheckFileExists(const char* path, const RUDOLuaState* state) {
    // A null path counts as a missing file and is reported with the absolute form of the empty
    // path.
    if (path && JBFileSys::CheckFileExists(path)) return true;
    std::string abs = JBFileSys::GetAbsoluteFilePath(path ? path : "");
    LogF(state, LOG_ERROR, "File not found: %s\n", abs.c_str());
    return false;
}

bool RUDOLogReporter::CheckIndex(uint64_t index, uint64_t size, const RUDOLuaState* state) {
    // Tested first because the range message would otherwise read [1, 0].
    if (size == 0) {
        LogF(state, LOG_ERROR, "Nothing reserved\n");
        return false;
    }
    if (index < size) return true;
    // Shown 1-based, as scripts count: index 5 with size 5 reads "Index 6 is out of acceptable
    // range [1, 5]".
    LogF(state, LOG_ERROR, "Index %d is out of acceptable range [%d, %d]\n", (int)(index + 1), 1, (int)size);
    return false;
}

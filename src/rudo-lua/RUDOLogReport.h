// The log and the engine-wide error reporter, free of the object model:
// the state wrapper, the runtime and every engine class report through it.
//
// JBLog is the plain per-context log object: a level filter, an optional
// redirect file in front of the stdio layer, and the switch that turns the
// argument checks of Lua methods on and off. RUDOLogReporter is the report:
// every subsystem reports through RUDOLogMgr::LogF (RUDOLogMgr derives from
// the reporter; code below the object model calls RUDOLogReporter::LogF)
// with a level, a printf format and, when the report concerns a running
// script, the Lua state. With a state the report reads:
//
//     ----------------------------------------------------------------   (64 dashes)
//     <message>                         (a newline added when the format lacks one)
//                                       (empty line)
//     stack traceback:
//             <frames>
//                                       (newline)
//
// LogF needs only the context's JBLog (or, with no context, a process-wide
// fallback log at level 0).
//
// JBLog::InstallContextHook makes every new context affirm its JBLog first;
// the host calls it once before creating contexts.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "jb-core/JBContext.h"

struct lua_State;
class RUDOLuaState;
struct JBVfsFile;

enum : uint32_t {
    LOG_DEBUG = 0,
    LOG_STATUS = 1,
    LOG_WARNING = 2,
    LOG_ERROR = 3,
    LOG_FATAL = 4,
    LOG_NONE = 5,
    LOG_REPORT = 6,
};

class JBLog : public JBContextClass<JBLog, RTTIBase> {
public:
    JBLog();
    ~JBLog() override;
    JB_RTTI_TYPENAME(JBLog)

    // The current context's log, or the process-wide fallback when there is
    // none: never null.
    static JBLog* Current();
    // Makes JBContextMgr::Create affirm a JBLog in every new context.
    static void InstallContextHook();

    // Printed when level >= the log's level: to `file`, else to the redirect
    // file, else to standard output (jb_vprintf). No newline is added.
    void LogF(uint32_t level, JBVfsFile* file, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void LogV(uint32_t level, JBVfsFile* file, const char* format, va_list args);
    // The text itself, never used as a format.
    void LogText(uint32_t level, JBVfsFile* file, const char* text);

    bool IsEnabled(uint32_t level) const { return level >= mLevel; }
    void SetLevel(uint32_t level) { mLevel = level; }
    uint32_t GetLevel() const { return mLevel; }
    void SetRedirectFile(JBVfsFile* file) { mRedirectFile = file; }
    JBVfsFile* GetRedirectFile() const { return mRedirectFile; }
    // Whether Lua methods check their argument types (on by default).
    bool GetTypeCheckLuaParams() const { return mTypeCheckLuaParams; }
    void SetTypeCheckLuaParams(bool on) { mTypeCheckLuaParams = on; }
    // The last error reported about a running script's call, whether printed
    // or not: "name at main.lua:3: <first line of the report>" (empty when
    // there was none), so that a failure that follows a refused call, one
    // line later on the nil it returned, can name the cause.
    const std::string& GetLastRefusal() const { return mLastRefusal; }
    void SetLastRefusal(std::string text) { mLastRefusal = std::move(text); }

private:
    std::string mLastRefusal;
    uint32_t mLevel = 0;
    JBVfsFile* mRedirectFile = nullptr;
    bool mTypeCheckLuaParams = true;
};

class RUDOLogReporter {
public:
    // --- the report ------------------------------------------------------------
    static void LogF(const RUDOLuaState* state, uint32_t level, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static void LogV(const RUDOLuaState* state, uint32_t level, const char* format, va_list args);
    // Convenience forms with a lua_State (null for none), and with no state.
    static void LogF(lua_State* L, uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    static void LogF(std::nullptr_t, uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // --- shared checks (all report at LOG_ERROR with the state) -------------------
    // "File not found: %s\n" with the absolute path when there is no file.
    static bool CheckFileExists(const char* path, const RUDOLuaState* state);
    // 0-based index: "Nothing reserved\n" for size 0; else
    // "Index %d is out of acceptable range [%d, %d]\n" with index + 1, 1, size.
    static bool CheckIndex(uint64_t index, uint64_t size, const RUDOLuaState* state);
};

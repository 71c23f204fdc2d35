// The log and the engine-wide error reporter.
//
// JBLog is the plain per-context log object: a level filter and an optional
// redirect file in front of the stdio layer. RUDOLogMgr is the reporter on
// top of it: every subsystem reports through the static RUDOLogMgr::LogF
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
// fallback log at level 0), never the RUDOLogMgr object itself. The argument
// check every binding runs on entry is RUDOLogMgr::CheckParams (state,
// letters): it checks from index 1, verbosely, while type checking is
// switched on (the default).
//
// RUDOLogMgr is also the Lua singleton "RUDOLogMgr" ("log", "openFile",
// "closeFile", "setLogLevel", "setTypeCheckLuaParams", "isDebugBuild" and the
// LOG_* constants); FillClassTable adds these to the class table on top of
// the stack.
//
// JBLog::InstallContextHook makes every new context affirm its JBLog first;
// the host calls it once before creating contexts.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaObject.h"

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

private:
    uint32_t mLevel = 0;
    JBVfsFile* mRedirectFile = nullptr;
};

class RUDOLogMgr : public JBContextClass<RUDOLogMgr, RUDOLuaObject> {
public:
    RUDOLogMgr();
    ~RUDOLogMgr() override;  // closes the log file
    JB_RTTI_TYPENAME(RUDOLogMgr)
    static uint32_t GetTypeID();
    RUDOLuaClass* GetClassObject() override;

    // --- the report ------------------------------------------------------------
    static void LogF(const RUDOLuaState* state, uint32_t level, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static void LogV(const RUDOLuaState* state, uint32_t level, const char* format, va_list args);
    // Convenience forms with a lua_State (null for none), and with no state.
    static void LogF(lua_State* L, uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    static void LogF(std::nullptr_t, uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // --- shared checks (all report at LOG_ERROR with the state) -------------------
    // True when type checking is off or the arguments from 1 match the letters.
    static bool CheckParams(const RUDOLuaState& state, const char* letters);
    // "File not found: %s\n" with the absolute path when there is no file.
    static bool CheckFileExists(const char* path, const RUDOLuaState* state);
    // 0-based index: "Nothing reserved\n" for size 0; else
    // "Index %d is out of acceptable range [%d, %d]\n" with index + 1, 1, size.
    static bool CheckIndex(uint64_t index, uint64_t size, const RUDOLuaState* state);

    // --- log file -------------------------------------------------------------------
    void OpenFile(const char* path);
    void CloseFile();
    JBVfsFile* GetLogFile() const { return mLogFile; }

    bool GetTypeCheckLuaParams() const { return mTypeCheckLuaParams; }
    void SetTypeCheckLuaParams(bool on) { mTypeCheckLuaParams = on; }

    // --- Lua face ------------------------------------------------------------------------
    // Adds the functions and the seven LOG_* constants to the table on top.
    void FillClassTable(RUDOLuaState& state) override;
    // Lua class functions.
    static int _log(lua_State* L);
    static int _openFile(lua_State* L);
    static int _closeFile(lua_State* L);
    static int _setLogLevel(lua_State* L);
    static int _setTypeCheckLuaParams(lua_State* L);
    static int _isDebugBuild(lua_State* L);

private:
    JBVfsFile* mLogFile = nullptr;
    bool mTypeCheckLuaParams = true;
};

// Every binding runs this on entry: kept inline so that the unchecked case is
// a singleton lookup and a flag test.
inline bool RUDOLogMgr::CheckParams(const RUDOLuaState& state, const char* letters) {
    RUDOLogMgr* mgr = Get();
    bool on = mgr ? mgr->mTypeCheckLuaParams : true;
    if (!on || !letters) return true;
    return state.CheckParams(1, letters, true);
}

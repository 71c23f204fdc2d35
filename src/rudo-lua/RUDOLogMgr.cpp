// JBLog and RUDOLogMgr: the level filter, the report framing, the shared
// checks and the Lua face "RUDOLogMgr".
#include "rudo-lua/RUDOLogMgr.h"

#include <cstring>
#include <string>

#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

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

// --- RUDOLogMgr: the report ----------------------------------------------------------

RUDOLogMgr::RUDOLogMgr() { JB_RTTI_INIT(RUDOLuaObject); }

RUDOLuaClass* RUDOLogMgr::GetClassObject() { return RUDOLuaSingletonClass<RUDOLogMgr>::Get(); }

uint32_t RUDOLogMgr::GetTypeID() { return JBLuaTypeID<RUDOLogMgr>::Get(); }

RUDOLogMgr::~RUDOLogMgr() { CloseFile(); }

void RUDOLogMgr::LogV(const RUDOLuaState* state, uint32_t level, const char* format, va_list args) {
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

void RUDOLogMgr::LogF(const RUDOLuaState* state, uint32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(state, level, format, args);
    va_end(args);
}

void RUDOLogMgr::LogF(lua_State* L, uint32_t level, const char* format, ...) {
    RUDOLuaState state(L);
    va_list args;
    va_start(args, format);
    LogV(L ? &state : nullptr, level, format, args);
    va_end(args);
}

void RUDOLogMgr::LogF(std::nullptr_t, uint32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(nullptr, level, format, args);
    va_end(args);
}

// --- shared checks ---------------------------------------------------------------------

bool RUDOLogMgr::CheckFileExists(const char* path, const RUDOLuaState* state) {
    if (path && JBFileSys::CheckFileExists(path)) return true;
    std::string abs = JBFileSys::GetAbsoluteFilePath(path ? path : "");
    LogF(state, LOG_ERROR, "File not found: %s\n", abs.c_str());
    return false;
}

bool RUDOLogMgr::CheckIndex(uint64_t index, uint64_t size, const RUDOLuaState* state) {
    if (size == 0) {
        LogF(state, LOG_ERROR, "Nothing reserved\n");
        return false;
    }
    if (index < size) return true;
    LogF(state, LOG_ERROR, "Index %d is out of acceptable range [%d, %d]\n", (int)(index + 1), 1, (int)size);
    return false;
}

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

// --- Lua face ------------------------------------------------------------------------------------

void RUDOLogMgr::FillClassTable(RUDOLuaState& state) {
    RUDOLuaObject::FillClassTable(state);
    static const struct {
        const char* name;
        uint32_t value;
    } kLevels[] = {
        {"LOG_DEBUG", LOG_DEBUG}, {"LOG_STATUS", LOG_STATUS}, {"LOG_WARNING", LOG_WARNING}, {"LOG_ERROR", LOG_ERROR},
        {"LOG_FATAL", LOG_FATAL}, {"LOG_NONE", LOG_NONE},     {"LOG_REPORT", LOG_REPORT},
    };
    for (const auto& level : kLevels) state.SetField(-1, level.name, level.value);
    static const luaL_Reg kFunctions[] = {
        {"log", _log},
        {"openFile", _openFile},
        {"closeFile", _closeFile},
        {"setLogLevel", _setLogLevel},
        {"setTypeCheckLuaParams", _setTypeCheckLuaParams},
        {"isDebugBuild", _isDebugBuild},
    };
    for (const auto& fn : kFunctions) state.SetField(-1, fn.name, fn.func);
}

// log ([level,] [tag,] message)
int RUDOLogMgr::_log(lua_State* L) {
    RUDOLuaState state(L);
    uint32_t level = LOG_STATUS;
    int first = 1;
    if (state.IsType(1, LUA_TNUMBER)) {
        level = state.GetValue<unsigned int>(1, LOG_STATUS);
        first = 2;
    }
    const char* a = state.GetValue<const char*>(first, "");
    const char* b = state.GetValue<const char*>(first + 1, nullptr);
    const char* tag = b ? a : "RUDO";
    const char* message = b ? b : a;
    JBLog* log = JBLog::Current();
    if (!log->IsEnabled(level)) return 0;
    std::string text;
    int n = snprintf(nullptr, 0, "[%s-%d] %s", tag, (int)level, message);
    if (n > 0) {
        text.resize((size_t)n + 1);
        snprintf(&text[0], text.size(), "[%s-%d] %s", tag, (int)level, message);
        text.resize((size_t)n);
    }
    log->LogF(level, nullptr, "%s", text.c_str());
    return 0;
}

int RUDOLogMgr::_openFile(lua_State* L) {
    RUDOLuaState state(L);
    // Checked even when type checking is off.
    if (!state.CheckParams(1, "S", true)) return 0;
    if (RUDOLogMgr* mgr = Affirm()) mgr->OpenFile(state.GetValue<const char*>(1, nullptr));
    return 0;
}

int RUDOLogMgr::_closeFile(lua_State* L) {
    if (RUDOLogMgr* mgr = Get()) mgr->CloseFile();
    return 0;
}

int RUDOLogMgr::_setLogLevel(lua_State* L) {
    RUDOLuaState state(L);
    JBLog::Current()->SetLevel(state.GetValue<unsigned int>(1, LOG_NONE));
    return 0;
}

int RUDOLogMgr::_setTypeCheckLuaParams(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOLogMgr* mgr = Affirm()) mgr->SetTypeCheckLuaParams(state.GetValue<bool>(1, false));
    return 0;
}

int RUDOLogMgr::_isDebugBuild(lua_State* L) {
    lua_pushboolean(L, 0);
    return 1;
}

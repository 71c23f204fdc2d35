// The script face of "RUDOLogMgr": the LOG_* levels and the log functions.
#include <cstdio>
#include <string>

#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOLogMgr) {
    face.Constants({
        {"LOG_DEBUG", LOG_DEBUG},
        {"LOG_STATUS", LOG_STATUS},
        {"LOG_WARNING", LOG_WARNING},
        {"LOG_ERROR", LOG_ERROR},
        {"LOG_FATAL", LOG_FATAL},
        {"LOG_NONE", LOG_NONE},
        {"LOG_REPORT", LOG_REPORT},
    });
    face.Functions({
        // log ([level,] [tag,] message)
        {"log", "",
         [](RUDOLuaCall& call) {
             uint32_t level = LOG_STATUS;
             int first = call.Position();
             if (call.IsType(first, LUA_TNUMBER)) {
                 level = call.GetValue<unsigned int>(first, LOG_STATUS);
                 ++first;
             }
             const char* a = call.GetValue<const char*>(first, "");
             const char* b = call.GetValue<const char*>(first + 1, nullptr);
             const char* tag = b ? a : "RUDO";
             const char* message = b ? b : a;
             JBLog* log = JBLog::Current();
             if (!log->IsEnabled(level)) return;
             std::string text;
             int n = snprintf(nullptr, 0, "[%s-%d] %s", tag, (int)level, message);
             if (n > 0) {
                 text.resize((size_t)n + 1);
                 snprintf(&text[0], text.size(), "[%s-%d] %s", tag, (int)level, message);
                 text.resize((size_t)n);
             }
             log->LogText(level, nullptr, text.c_str());
         }},
        {"openFile", "",
         [](RUDOLuaCall& call) {
             // Checked even when type checking is off.
             if (!call.CheckParams(call.Position(), "S", true)) return;
             if (RUDOLogMgr* mgr = RUDOLogMgr::Affirm()) mgr->OpenFile(call.Next<const char*>(nullptr));
         }},
        {"closeFile", "",
         [](RUDOLuaCall&) {
             if (RUDOLogMgr* mgr = RUDOLogMgr::Get()) mgr->CloseFile();
         }},
        {"setLogLevel", "", [](RUDOLuaCall& call) { JBLog::Current()->SetLevel(call.Next<unsigned int>(LOG_NONE)); }},
        {"setTypeCheckLuaParams", "",
         [](RUDOLuaCall& call) { JBLog::Current()->SetTypeCheckLuaParams(call.Next(false)); }},
        {"isDebugBuild", "", [](RUDOLuaCall& call) { call.Return(false); }},
    });
}

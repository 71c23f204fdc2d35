// The script face of "RUDOLogMgr": the LOG_* levels and the log functions.
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// RUDOLogMgr.openFile("game.log")   -- log lines from now on go to this file instead of the console
/// RUDOLogMgr.log(RUDOLogMgr.LOG_WARNING, "SAVE", "slot 1 is from an older version")
/// RUDOLogMgr.closeFile()            -- back to the console
RUDO_LUA_FACE(RUDOLogMgr) {
    face.Constants({
        /// Log level: everything, debug lines included.
        {"LOG_DEBUG", LOG_DEBUG},
        /// Log level: status lines and above (the level of `log` without one).
        {"LOG_STATUS", LOG_STATUS},
        /// Log level: warnings and above.
        {"LOG_WARNING", LOG_WARNING},
        /// Log level: errors and above (the engine's refused-argument reports are errors).
        {"LOG_ERROR", LOG_ERROR},
        /// Log level: fatal errors only.
        {"LOG_FATAL", LOG_FATAL},
        /// Log level: nothing is logged.
        {"LOG_NONE", LOG_NONE},
        /// Log level of reports a script asks for (leak and histogram reports); they show at any level but LOG_NONE.
        {"LOG_REPORT", LOG_REPORT},
    });
    face.Functions({
        // log ([level,] [tag,] message)
        /// (level: number = LOG_STATUS, tag: string = "RUDO", message: string) -> nothing
        /// Class function: logs "[tag-level] message" when the level passes the one set by `setLogLevel`; with one string it is the message, with two the tag and the message.
        {"log", "",
         [](RUDOLuaCall& call) {
             uint32_t level = LOG_STATUS;
             int first = call.Position();
             if (call.IsType(first, LUA_TNUMBER)) {
                 level = call.GetValue<unsigned int>(first, LOG_STATUS);
                 ++first;
             }
             const char* a = call.GetValue<const char*>(first, "");
             RUDOLogMgr::LogTaggedOrPlain(level, a, call.GetValue<const char*>(first + 1, nullptr));
         }},
        /// (path: string) -> nothing
        /// Class function: writes every log line from now on into this file instead of the console, until `closeFile` (a non-string is reported whatever the type checking says).
        {"openFile", "",
         [](RUDOLuaCall& call) {
             // Checked even when type checking is off.
             if (!call.CheckParams(call.Position(), "S", true)) return;
             if (RUDOLogMgr* mgr = RUDOLogMgr::Affirm()) mgr->OpenFile(call.Next<const char*>(nullptr));
         }},
        /// () -> nothing
        /// Class function: closes the file `openFile` opened; lines go to the console only.
        {"closeFile", "",
         [](RUDOLuaCall&) {
             if (RUDOLogMgr* mgr = RUDOLogMgr::Get()) mgr->CloseFile();
         }},
        /// (level: number = LOG_NONE) -> nothing
        /// Class function: logs only lines of this LOG_ level and above from now on; without a level nothing more is logged.
        {"setLogLevel", "", [](RUDOLuaCall& call) { JBLog::Current()->SetLevel(call.Next<unsigned int>(LOG_NONE)); }},
        /// (on: boolean = false) -> nothing
        /// Class function: turns the checking of methods' argument types on or off. On (as a game starts), a wrong or missing argument the row's letters name is reported and the call does nothing; off, it reads as the value the row falls back to.
        {"setTypeCheckLuaParams", "",
         [](RUDOLuaCall& call) { JBLog::Current()->SetTypeCheckLuaParams(call.Next(false)); }},
        /// () -> debug: boolean
        /// Class function: whether the engine is a debug build; always false.
        {"isDebugBuild", "", [](RUDOLuaCall& call) { call.Return(false); }},
    });
}

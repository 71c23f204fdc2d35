// The script face of "RUDOTrace".
#include "rudo-lua/debug/RUDOTrace.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// RUDOTrace.start()         -- scripts run much slower while it traces
/// for i = 1, 100 do KESPHelper.wrapDir(i * 10) end
/// RUDOTrace.reportTrace()   -- logs the functions by time spent, slowest first
RUDO_LUA_FACE(RUDOTrace) {
    face.Methods({
        /// () -> nothing
        /// Starts tracing every call, return and line of every coroutine, counting calls and time per function (scripts run much slower while it runs).
        {"start", "", [](RUDOTrace& self, RUDOLuaCall&) { self.Start(); }},
        /// (on: boolean = true) -> nothing
        /// Whether tracing also prints each event as it happens.
        {"setVerbose", "", [](RUDOTrace& self, RUDOLuaCall& call) { self.SetVerbose(call.Next(true)); }},
        /// () -> nothing
        /// Logs the traced functions by time spent, slowest first, with their call counts.
        {"reportTrace", "", [](RUDOTrace& self, RUDOLuaCall&) { self.ReportTrace(); }},
        /// () -> nothing
        /// Does nothing.
        {"run", "", [](RUDOTrace&, RUDOLuaCall&) {}},
    });
}

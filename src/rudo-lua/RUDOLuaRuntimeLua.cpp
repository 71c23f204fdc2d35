// The script face of the runtime: the constants and class functions of the
// global "RUDOLuaRuntime". Arguments are read with defaults and never raise;
// "getRef" takes any value, so its arguments are read where they stand.
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

RUDOLuaRuntime* Runtime() { return RUDOLuaRuntime::GetActive(); }

}  // namespace

/// RUDOLuaRuntime.setTrackingFlags(RUDOLuaRuntime.TRACK_OBJECTS)   -- records the engine objects made from now on
/// local counts = RUDOLuaRuntime.getHistogram()                      -- {className = count} of those still alive
/// RUDOLuaRuntime.setTrackingFlags(0)                                -- stops tracking
RUDO_LUA_FACE(RUDOLuaRuntime) {
    face.Constants({
        /// Tracking flag for `setTrackingFlags`: record every engine object made, for histograms and leak reports.
        {"TRACK_OBJECTS", RUDOLuaRuntime::TRACK_OBJECTS},
        /// Tracking flag: record also the script stack where each object was made (slower; leak reports then show it).
        {"TRACK_OBJECTS_STACK_TRACE", RUDOLuaRuntime::TRACK_OBJECTS_STACK_TRACE},
    });
    face.Functions({
        // clearRef (id): gives an id back; ids not in use are ignored.
        /// (id: number = 0) -> nothing
        /// Class function: gives back an id that `getRef` handed out; ids not in use are ignored.
        {"clearRef", "",
         [](RUDOLuaCall& call) {
             int id = call.Next(0);
             if (RUDOLuaRuntime* rt = Runtime())
                 if (id != RUDO_LUA_NOREF) rt->ClearRef(id);
         }},
        // debugCall (..., f): f () under the engine's error handler.
        /// (f: function) -> nothing
        /// Class function: calls f (the last argument) with no arguments under the engine's error handler: an error is reported with its traceback instead of stopping the calling script.
        {"debugCall", "",
         [](RUDOLuaCall& call) {
             int top = call.GetTop();
             if (top < 1) return;
             lua_pushvalue(call, top);
             call.DebugCall(0, 0);
             call.SetTop(top);
         }},
        // deref (id) -> value or nil
        /// (id: number = 0) -> value: any
        /// Class function: the value `getRef` gave this id to; nil for a weak id whose value has been collected or an id not in use.
        {"deref", "",
         [](RUDOLuaCall& call) {
             int id = call.Next(0);
             if (RUDOLuaRuntime* rt = Runtime()) rt->PushRef(call, id);
             else call.PushNil();
             call.Returned(1);
         }},
        /// () -> nothing
        /// Class function: does nothing.
        {"dump", "", [](RUDOLuaCall&) {}},
        /// () -> nothing
        /// Class function: does nothing.
        {"dumpStack", "", [](RUDOLuaCall&) {}},
        // forceGC ([limit])
        /// (limit: number = 0) -> nothing
        /// Class function: runs full garbage collections until one frees nothing more (at most `limit` rounds, 0 for no limit), releasing engine objects no script holds; prints a line per round. Blocks while it runs.
        {"forceGC", "",
         [](RUDOLuaCall& call) {
             if (RUDOLuaRuntime* rt = Runtime()) rt->ForceGarbageCollection(call.Next(0u));
         }},
        // getHistogram ([group]) -> { className = count }
        /// (group: string = all) -> counts: table
        /// Class function: {className = count} of the tracked live engine objects (only those made since `setTrackingFlags` turned tracking on).
        {"getHistogram", "",
         [](RUDOLuaCall& call) {
             const char* group = call.Next<const char*>(nullptr);
             if (RUDOLuaRuntime* rt = Runtime()) rt->PushHistogram(call, group);
             else lua_newtable(call);
             call.Returned(1);
         }},
        // getRef (value [, weak]) -> id (-2 for nil; weak ids are negative)
        /// (value: any, weak: boolean = false) -> id: number
        /// Class function: an id (a number) that keeps the value alive until `clearRef`, for native code and tables keyed by number; a weak id (negative) does not keep it alive. Call it with a dot: the value is argument 1.
        {"getRef", "",
         [](RUDOLuaCall& call) {
             bool weak = call.GetValue<bool>(2, false);
             RUDOLuaRuntime* rt = Runtime();
             int id = rt ? rt->MakeRef(call, 1, weak) : RUDO_LUA_NOREF;
             call.Return(id);
         }},
        // reportGC (..., on)
        /// (on: boolean = false) -> nothing
        /// Class function: turns printing a line for each engine object the collector frees on or off (the last argument is read).
        {"reportGC", "",
         [](RUDOLuaCall& call) {
             if (RUDOLuaRuntime* rt = Runtime()) rt->SetGCReportEnabled(call.GetValue<bool>(call.GetTop(), false));
         }},
        // reportHistogram ([fileName [, group]])
        /// (file: string = the log, group: string = all) -> nothing
        /// Class function: writes the counts of tracked live objects per class (with shares of the total) to the file, or the log.
        {"reportHistogram", "",
         [](RUDOLuaCall& call) {
             const char* file = call.Next<const char*>(nullptr);
             const char* group = call.Next<const char*>(nullptr);
             if (RUDOLuaRuntime* rt = Runtime()) rt->ReportHistogram(file, group);
         }},
        // reportLeaks ([fileName [, group [, withPaths]]])
        /// (file: string = the log, group: string = all, withPaths: boolean = false) -> nothing
        /// Class function: collects garbage, then writes every tracked object still alive (with the stack that made it when TRACK_OBJECTS_STACK_TRACE is on) to the file or the log; withPaths also says which tables and fields still reach each one.
        {"reportLeaks", "",
         [](RUDOLuaCall& call) {
             const char* file = call.Next<const char*>(nullptr);
             const char* group = call.Next<const char*>(nullptr);
             bool withPaths = call.Next(false);
             RUDOLuaRuntime* rt = Runtime();
             if (!rt) return;
             if (withPaths) rt->ReportLeakReferences(file, group);
             else rt->ReportLeaks(file, group);
         }},
        // reportRefCount ([group])
        /// (group: string = all) -> nothing
        /// Class function: logs the native reference counts of the tracked live objects.
        {"reportRefCount", "",
         [](RUDOLuaCall& call) {
             if (RUDOLuaRuntime* rt = Runtime()) rt->ReportRefCounts(call.Next<const char*>(nullptr));
         }},
        // setDeferDeletion ([batch]); 0 releases everything queued at once.
        /// (batch: number = 0) -> nothing
        /// Class function: frees engine objects the collector let go of at most `batch` a step, spreading the cost of big releases; 0 frees all of them at once, now and from then on.
        {"setDeferDeletion", "",
         [](RUDOLuaCall& call) {
             RUDOLuaRuntime* rt = Runtime();
             if (!rt) return;
             uint32_t batch = call.Next(0u);
             rt->SetDeferredBatch(batch);
             if (batch == 0) rt->DrainDeferredReleases(0);
         }},
        // setTrackingFlags (..., flags); 0 also drops every tracking record.
        /// (flags: number = 0) -> nothing
        /// Class function: sets the TRACK_ flags (added) for objects made from now on; 0 stops tracking and drops every record (the last argument is read).
        {"setTrackingFlags", "",
         [](RUDOLuaCall& call) {
             if (RUDOLuaRuntime* rt = Runtime()) rt->SetTrackingFlags(call.GetValue<unsigned int>(call.GetTop(), 0));
         }},
        /// (message: any) -> text: string
        /// Class function: the engine's error handler: the message with the script's stack lines, as errors are reported (or what the game's own error function does with it); pass it to xpcall.
        {"traceback", "",
         [](RUDOLuaCall& call) {
             // The handler reads its arguments from 1 wherever the call put them.
             call.Returned(RUDOLuaRuntime::Traceback(call));
         }},
    });
}

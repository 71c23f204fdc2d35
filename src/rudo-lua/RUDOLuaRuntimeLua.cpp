// The script face of the runtime: the constants and class functions of the
// global "RUDOLuaRuntime". Arguments are read with defaults and never raise;
// "getRef" takes any value, so its arguments are read where they stand.
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

RUDOLuaRuntime* Runtime() { return RUDOLuaRuntime::GetActive(); }

}  // namespace

RUDO_LUA_FACE(RUDOLuaRuntime) {
    face.Constants({
        {"TRACK_OBJECTS", RUDOLuaRuntime::TRACK_OBJECTS},
        {"TRACK_OBJECTS_STACK_TRACE", RUDOLuaRuntime::TRACK_OBJECTS_STACK_TRACE},
    });
    face.Functions({
        // clearRef (id): gives an id back; ids not in use are ignored.
        {"clearRef", "",
         [](RUDOLuaCall& call) {
             int id = call.Next(0);
             if (RUDOLuaRuntime* rt = Runtime())
                 if (id != RUDO_LUA_NOREF) rt->ClearRef(id);
         }},
        // debugCall (..., f): f () under the engine's error handler.
        {"debugCall", "",
         [](RUDOLuaCall& call) {
             int top = call.GetTop();
             if (top < 1) return;
             lua_pushvalue(call, top);
             call.DebugCall(0, 0);
             call.SetTop(top);
         }},
        // deref (id) -> value or nil
        {"deref", "",
         [](RUDOLuaCall& call) {
             int id = call.Next(0);
             if (RUDOLuaRuntime* rt = Runtime()) rt->PushRef(call, id);
             else call.PushNil();
             call.Returned(1);
         }},
        {"dump", "", [](RUDOLuaCall&) {}},
        {"dumpStack", "", [](RUDOLuaCall&) {}},
        // forceGC ([limit])
        {"forceGC", "",
         [](RUDOLuaCall& call) {
             if (RUDOLuaRuntime* rt = Runtime()) rt->ForceGarbageCollection(call.Next(0u));
         }},
        // getHistogram ([group]) -> { className = count }
        {"getHistogram", "",
         [](RUDOLuaCall& call) {
             const char* group = call.Next<const char*>(nullptr);
             if (RUDOLuaRuntime* rt = Runtime()) rt->PushHistogram(call, group);
             else lua_newtable(call);
             call.Returned(1);
         }},
        // getRef (value [, weak]) -> id (-2 for nil; weak ids are negative)
        {"getRef", "",
         [](RUDOLuaCall& call) {
             bool weak = call.GetValue<bool>(2, false);
             RUDOLuaRuntime* rt = Runtime();
             int id = rt ? rt->MakeRef(call, 1, weak) : RUDO_LUA_NOREF;
             call.Return(id);
         }},
        // reportGC (..., on)
        {"reportGC", "",
         [](RUDOLuaCall& call) {
             if (RUDOLuaRuntime* rt = Runtime()) rt->SetGCReportEnabled(call.GetValue<bool>(call.GetTop(), false));
         }},
        // reportHistogram ([fileName [, group]])
        {"reportHistogram", "",
         [](RUDOLuaCall& call) {
             const char* file = call.Next<const char*>(nullptr);
             const char* group = call.Next<const char*>(nullptr);
             if (RUDOLuaRuntime* rt = Runtime()) rt->ReportHistogram(file, group);
         }},
        // reportLeaks ([fileName [, group [, withPaths]]])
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
        {"reportRefCount", "",
         [](RUDOLuaCall& call) {
             if (RUDOLuaRuntime* rt = Runtime()) rt->ReportRefCounts(call.Next<const char*>(nullptr));
         }},
        // setDeferDeletion ([batch]); 0 releases everything queued at once.
        {"setDeferDeletion", "",
         [](RUDOLuaCall& call) {
             RUDOLuaRuntime* rt = Runtime();
             if (!rt) return;
             uint32_t batch = call.Next(0u);
             rt->SetDeferredBatch(batch);
             if (batch == 0) rt->DrainDeferredReleases(0);
         }},
        // setTrackingFlags (..., flags); 0 also drops every tracking record.
        {"setTrackingFlags", "",
         [](RUDOLuaCall& call) {
             if (RUDOLuaRuntime* rt = Runtime()) rt->SetTrackingFlags(call.GetValue<unsigned int>(call.GetTop(), 0));
         }},
        {"traceback", "",
         [](RUDOLuaCall& call) {
             // The handler reads its arguments from 1 wherever the call put them.
             call.Returned(RUDOLuaRuntime::Traceback(call));
         }},
    });
}

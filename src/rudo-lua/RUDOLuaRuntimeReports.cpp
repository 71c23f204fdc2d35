#include "rudo-lua/RUDOLuaRuntime.h"
bool RUDOLuaRuntime::PassesGroup(const TrackingRecord& record, const char* group) const {
    return !group || record.group == group;
}
void RUDOLuaRuntime::BuildHistogram(Histogram&, const char*) const {}
void RUDOLuaRuntime::PushHistogram(RUDOLuaState& state, const char*) const { lua_newtable(state); }
void RUDOLuaRuntime::ReportHistogram(const char*, const char*) {}
void RUDOLuaRuntime::ReportLeaks(const char*, const char*) {}
void RUDOLuaRuntime::ReportLeakReferences(const char*, const char*) {}
void RUDOLuaRuntime::ReportRefCounts(const char*) const {}
